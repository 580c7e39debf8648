#include "LanguageAnalysers.h"

namespace Analysis {

Result analysePerl(const std::string&, bool)
{
    return {};
}

} // namespace Analysis
