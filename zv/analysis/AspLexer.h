#pragma once

#include <string>
#include <unordered_set>
#include <vector>

// Splits an ASP or ASP.NET page into tokens of its server-side code:
// VBScript, JScript, C# or VB.NET inside <% %>, <script runat="server">,
// XSLT script blocks and the code after a WebHandler or WebService
// directive. Comments are dropped, string literals decoded, and statement
// ends made explicit, so the folding and flow steps need not care about
// the dialect's surface. Linear in the size of the text.
namespace Analysis {

enum class AspDialect
{
    VBScript, // VBScript and VB.NET
    JScript,  // JScript and JScript.NET: eval runs code
    CSharp,
};

struct AspToken
{
    enum Kind
    {
        Ident,
        Str,
        Num,
        Punct,
        End, // end of a statement (newline or ':' in VB, ';' '{' '}' in C-like code)
    };
    Kind kind = Punct;
    std::string text; // identifier as written, decoded string value, punctuation, number
    std::string low;  // identifiers and punctuation lower-cased
    AspDialect dialect = AspDialect::VBScript;
    long long number = 0;
    int folds = 0; // how many calls the folding undid to make this literal (Chr, StrReverse, ...)
    // Where the token stands in the lexed text (npos: made by the folding or read from a literal),
    // for the evidence of a finding.
    size_t pos = std::string::npos;
    size_t len = 0;
    bool is(const char* p) const { return kind != Str && low == p; }
};

struct AspSource
{
    std::vector<AspToken> tokens;
    // ids of server controls (runat="server"), whose Text or Value is input
    std::unordered_set<std::string> controls;
};

class AspLexer
{
public:
    // dotNet: an ASP.NET page, whose default language is C#.
    AspLexer(bool dotNet, bool bareCode) : m_dotNet(dotNet), m_bareCode(bareCode) {}

    // A whole page: markup with code regions.
    void page(const std::string& text, AspSource& into);
    // Code without markup (a decoded payload or the text given to Execute).
    void code(const std::string& text, AspDialect dialect, AspSource& into);

    // Text as bytes: UTF-16 (with or without its mark) becomes 8-bit text.
    static std::string narrowed(const std::string& text);

private:
    size_t lexCode(const std::string& s, size_t i, AspDialect d, const char* terminator, AspSource& into);
    void push(AspSource& into, AspToken::Kind kind, std::string text, AspDialect d);

    bool m_dotNet;
    bool m_bareCode;
};

std::string lowerAscii(std::string s);

} // namespace Analysis
