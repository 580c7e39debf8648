#include "LanguageAnalysers.h"

namespace Analysis {

Result analyseColdFusion(const std::string&, bool)
{
    return {};
}

} // namespace Analysis
