#include "LanguageAnalysers.h"

namespace Analysis {

Result analysePhp(const std::string&, bool)
{
    return {};
}

} // namespace Analysis
