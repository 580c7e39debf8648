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
    Jsp::Pieces inPage, inCode;
    std::string code = Jsp::extractCode(text, fromDecoding, &inPage);
    if (code.empty())
        return result;
    if (code.size() > kMaxCode)
        code.resize(kMaxCode);
    const std::vector<Jsp::Token> tokens = Jsp::fold(Jsp::lex(Jsp::decodeUnicodeEscapes(code, &inCode)));
    result.normalised = Jsp::render(tokens);
    result.findings = Jsp::trace(tokens);
    // the findings' places are in the code as lexed: back to the page
    for (Finding& f : result.findings) {
        if (f.offset == std::string::npos)
            continue;
        const size_t start = inCode.map(f.offset), end = inCode.map(f.offset + f.length);
        const size_t pageStart = start == std::string::npos ? start : inPage.map(start);
        const size_t pageEnd = end == std::string::npos ? end : inPage.map(end);
        f.offset = pageStart < text.size() ? pageStart : std::string::npos;
        f.length = pageEnd != std::string::npos && pageEnd > pageStart ? pageEnd - pageStart : 0;
    }
    return result;
}

} // namespace Analysis
