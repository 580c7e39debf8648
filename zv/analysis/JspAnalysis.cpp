#include "JspCode.h"
#include "JspFlow.h"
#include "LanguageAnalysers.h"

namespace Analysis {

namespace {

// Pages carry far less code than this; a larger one is analysed by its head
// (the rules still read all of it), which keeps every worker's memory small.
constexpr size_t kMaxCode = 1024 * 1024;

} // namespace

Result analyseJsp(const std::string& text, bool fromDecoding)
{
    Result result;
    std::string code = Jsp::extractCode(text, fromDecoding);
    if (code.empty())
        return result;
    if (code.size() > kMaxCode)
        code.resize(kMaxCode);
    const std::vector<Jsp::Token> tokens = Jsp::fold(Jsp::lex(Jsp::decodeUnicodeEscapes(code)));
    result.normalised = Jsp::render(tokens);
    result.findings = Jsp::trace(tokens);
    return result;
}

} // namespace Analysis
