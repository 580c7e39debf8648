#include "JspCode.h"
#include "JspFlow.h"
#include "LanguageAnalysers.h"

namespace Analysis {

Result analyseJsp(const std::string& text, bool fromDecoding)
{
    Result result;
    const std::string code = Jsp::extractCode(text, fromDecoding);
    if (code.empty())
        return result;
    const std::vector<Jsp::Token> tokens = Jsp::fold(Jsp::lex(Jsp::decodeUnicodeEscapes(code)));
    result.normalised = Jsp::render(tokens);
    result.findings = Jsp::trace(tokens);
    return result;
}

} // namespace Analysis
