#include "LanguageAnalysers.h"

namespace Analysis {

Result analyseJsp(const std::string&, bool)
{
    return {};
}

} // namespace Analysis
