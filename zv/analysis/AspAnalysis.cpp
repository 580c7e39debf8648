#include "LanguageAnalysers.h"

namespace Analysis {

Result analyseAsp(const std::string&, bool, bool)
{
    return {};
}

} // namespace Analysis
