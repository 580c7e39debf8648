#include "JspCode.h"

#include "TextBytes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace Analysis::Jsp {

namespace {

// A folded constant longer than this is left as it was: names and short
// commands are what we are after, payloads are the decoder's business.
constexpr size_t kMaxConstant = 4096;
// A base64 argument longer than this is not decoded, so only short encoded names and commands are
// expanded.
constexpr size_t kMaxBase64 = 512;
// Parentheses followed into a constant, so deep nesting stays cheap.
constexpr int kMaxDepth = 8;

using TextBytes::appendUtf8;
using TextBytes::hexValue;

bool startsWith(const std::string& s, size_t at, const char* with)
{
    // std::string::compare clamps the count at the end of s, so a match that would run past the
    // end simply fails; at itself must not pass s.size(), or compare throws.
    return s.compare(at, std::strlen(with), with) == 0;
}

// JSPX bodies are XML text: entities and CDATA sections. base: where s starts in the page, for
// from (whose offsets count from the start of the code, at is where this text goes in it).
std::string xmlText(const std::string& s, size_t base = 0, size_t at = 0, Pieces* from = nullptr)
{
    std::string out;
    out.reserve(s.size());
    // Records that the code offset at + out.size() comes from page offset base + i; without a
    // Pieces it does nothing, so the text is decoded the same either way.
    auto mark = [&](size_t i) {
        if (from)
            from->mark(at + out.size(), base + i);
    };
    // The head of the text maps onto its own start before anything is decoded.
    mark(0);
    for (size_t i = 0; i < s.size();) {
        // CDATA content is copied verbatim; marks at the content's start and just after "]]>" keep
        // offsets on both sides of the dropped markers right.
        if (startsWith(s, i, "<![CDATA[")) {
            size_t end = s.find("]]>", i + 9);
            // An unclosed section runs to the end of the text; i then lands past s.size(), which
            // ends the loop.
            if (end == std::string::npos)
                end = s.size();
            mark(i + 9);
            out.append(s, i + 9, end - i - 9);
            i = end + 3;
            mark(i);
            continue;
        }
        // Only the five predefined XML entities and numeric references are decoded; any other '&'
        // falls through and is copied as an ordinary character.
        if (s[i] == '&') {
            static const struct
            {
                const char* name;
                char c;
            } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool done = false;
            for (const auto& e : kEntities) {
                if (startsWith(s, i, e.name)) {
                    out += e.c;
                    i += std::strlen(e.name);
                    // Each entity shrinks the text, so the mark realigns what follows: in "&lt;b"
                    // the 'b' at input 4 lands at output 1.
                    mark(i);
                    done = true;
                    break;
                }
            }
            if (!done && startsWith(s, i, "&#")) {
                size_t j = i + 2;
                const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
                j += hex ? 1 : 0;
                unsigned cp = 0;
                size_t digits = 0;
                // At most seven digits are read; "&#x41;" gives cp 0x41 and appends "A", then i
                // moves past the ';'.
                for (; j < s.size() && digits < 7; ++j, ++digits) {
                    const int v = hex ? hexValue(s[j]) : (s[j] >= '0' && s[j] <= '9' ? s[j] - '0' : -1);
                    if (v < 0)
                        break;
                    cp = cp * (hex ? 16 : 10) + unsigned(v);
                }
                // Without a ';' right after the digits, or for a value beyond the Unicode range,
                // the reference is left as text and its '&' is copied below.
                if (digits > 0 && j < s.size() && s[j] == ';' && cp < 0x110000) {
                    appendUtf8(out, cp);
                    i = j + 1;
                    mark(i);
                    done = true;
                }
            }
            if (done)
                continue;
        }
        out += s[i++];
    }
    return out;
}

} // namespace

// Scans the page from each '<' in turn and appends every piece of code, each ending in a newline,
// to one string; text outside JSP markup is ignored.
std::string extractCode(const std::string& page, bool fromDecoding, Pieces* from)
{
    std::string code;
    bool found = false;
    // body: the code as the page holds it at pos, or already taken out of its markup
    auto add = [&](const std::string& body, char kind, size_t pos, bool marked) {
        found = true;
        // An expression is wrapped as out.print(...); so its value reads as a call: "<%= name %>"
        // adds "out.print( name );\n".
        if (kind == '=')
            code += "out.print(";
        if (from && !marked)
            from->mark(code.size(), pos);
        code += body;
        if (from && !marked)
            from->mark(code.size(), pos + body.size()); // what follows stands after the body
        if (kind == '=')
            code += ");";
        code += "\n";
    };
    size_t i = 0;
    while (i < page.size()) {
        const size_t at = page.find('<', i);
        if (at == std::string::npos)
            break;
        // A JSP comment is dropped whole; an unclosed one swallows the rest of the page.
        if (startsWith(page, at, "<%--")) {
            const size_t end = page.find("--%>", at + 4);
            i = end == std::string::npos ? page.size() : end + 4;
            continue;
        }
        if (startsWith(page, at, "<%")) {
            size_t begin = at + 2;
            size_t end = page.find("%>", begin);
            if (end == std::string::npos)
                end = page.size();
            // The character after "<%" picks the kind: '@' directive, '=' expression, '!'
            // declaration; for a scriptlet it is the first code character, which add only compares
            // with '='.
            const char kind = begin < page.size() ? page[begin] : 0;
            if (kind == '@') {
                found = true; // a directive: a page, but no code
            } else {
                // The marker is skipped so the body, and its mark, start at the code itself.
                if (kind == '=' || kind == '!')
                    ++begin;
                add(page.substr(begin, end - begin), kind, begin, false);
            }
            // For an unclosed "<%", end is page.size() and i passes the end, which stops the scan.
            i = end + 2;
            continue;
        }
        // <jsp:scriptlet> and the like; JSPX may bind the JSP namespace to
        // any prefix, so the prefix is not checked.
        size_t colon = at + 1;
        // The prefix is a bounded run of letters, digits, '_', '-' and '.', so a long run of such
        // characters is not taken as a prefix.
        while (colon < page.size() && colon - at < 64 &&
               (std::isalnum(static_cast<unsigned char>(page[colon])) || page[colon] == '_' ||
                page[colon] == '-' || page[colon] == '.'))
            ++colon;
        if (colon > at + 1 && colon < page.size() && page[colon] == ':') {
            const std::string prefix = page.substr(at + 1, colon - at - 1);
            static const struct
            {
                const char* name;
                char kind;
            } kElements[] = {{"scriptlet", 0}, {"declaration", '!'}, {"expression", '='}};
            bool matched = false;
            for (const auto& e : kElements) {
                const size_t nameEnd = colon + 1 + std::strlen(e.name);
                // The element name must be followed by '>' or whitespace, so a longer name that
                // merely begins with "scriptlet" does not match.
                if (!startsWith(page, colon + 1, e.name) || nameEnd >= page.size() ||
                    !(page[nameEnd] == '>' || std::isspace(static_cast<unsigned char>(page[nameEnd]))))
                    continue;
                // open is the end of the start tag, so any attributes are skipped; an unfinished
                // start tag stops the search and the scan moves one past the '<'.
                const size_t open = page.find('>', nameEnd);
                if (open == std::string::npos)
                    break;
                matched = true;
                // A self-closing element holds no code and is passed over.
                if (page[open - 1] == '/') { // an empty element
                    i = open + 1;
                    break;
                }
                // The closing tag is sought with the same prefix; without one the body runs to the
                // end of the page.
                const std::string close = "</" + prefix + ":" + e.name;
                size_t end = page.find(close, open + 1);
                if (end == std::string::npos)
                    end = page.size();
                // Where the body will land in code, after the out.print( wrapper for an
                // expression, so xmlText's marks point at the body rather than the wrapper.
                const size_t at = code.size() + (e.kind == '=' ? std::strlen("out.print(") : 0);
                add(xmlText(page.substr(open + 1, end - open - 1), open + 1, at, from), e.kind, open + 1,
                    true);
                // The scan resumes at the closing tag's '<', which matches nothing and is then
                // stepped over.
                i = end;
                break;
            }
            if (matched)
                continue;
            // Another jsp: element, such as an include, still makes the text count as a page;
            // other prefixes do not.
            if (prefix == "jsp")
                found = true; // some other JSP element
        }
        i = at + 1;
    }
    // Decoded text with no JSP markup at all is taken as code as it stands, with a mapping that is
    // the identity from offset 0.
    if (!found && fromDecoding) {
        if (from) {
            *from = Pieces();
            from->mark(0, 0);
        }
        return page;
    }
    return code;
}

std::string decodeUnicodeEscapes(const std::string& code, Pieces* from)
{
    std::string out;
    out.reserve(code.size());
    if (from)
        from->mark(0, 0);
    size_t backslashes = 0; // run of backslashes just before i
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '\\' && backslashes % 2 == 0 && i + 1 < code.size() && code[i + 1] == 'u') {
            size_t j = i + 1;
            while (j < code.size() && code[j] == 'u')
                ++j;
            // With fewer than four characters after the u's the backslash is copied as it is.
            if (j + 4 <= code.size()) {
                unsigned cp = 0;
                bool ok = true;
                for (size_t k = 0; k < 4; ++k) {
                    const int v = hexValue(code[j + k]);
                    ok = ok && v >= 0;
                    // A non-hex digit adds 0 but clears ok, so a malformed escape is never used.
                    cp = cp * 16 + unsigned(v < 0 ? 0 : v);
                }
                if (ok) {
                    // A surrogate pair written as two escapes is one character.
                    if (cp >= 0xD800 && cp < 0xDC00 && j + 10 <= code.size() && code[j + 4] == '\\' &&
                        code[j + 5] == 'u') {
                        unsigned low = 0;
                        bool lowOk = true;
                        for (size_t k = 0; k < 4; ++k) {
                            const int v = hexValue(code[j + 6 + k]);
                            lowOk = lowOk && v >= 0;
                            low = low * 16 + unsigned(v < 0 ? 0 : v);
                        }
                        if (lowOk && low >= 0xDC00 && low < 0xE000) {
                            // Marks before and after the escape map the decoded character to the
                            // escape's start and what follows to the place just after it.
                            if (from)
                                from->mark(out.size(), i);
                            appendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
                            i = j + 10;
                            backslashes = 0;
                            if (from)
                                from->mark(out.size(), i);
                            continue;
                        }
                    }
                    if (from)
                        from->mark(out.size(), i);
                    // Any other value, a lone surrogate included, is passed to appendUtf8 as it
                    // stands.
                    appendUtf8(out, cp);
                    i = j + 4;
                    backslashes = 0;
                    if (from)
                        from->mark(out.size(), i);
                    continue;
                }
            }
        }
        // Tracks the run of backslashes so the parity test above sees escaped backslashes.
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
        ++i;
    }
    return out;
}

// Splits code into tokens holding kind, text, position and length in code; whitespace and comments
// produce no tokens.
std::vector<Token> lex(const std::string& code)
{
    std::vector<Token> tokens;
    const size_t n = code.size();
    // Bytes 0x80 and above count as identifier characters, so UTF-8 names stay whole.
    auto isIdentChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; };
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && code[i + 1] == '/') {
            while (i < n && code[i] != '\n')
                ++i;
            continue;
        }
        // An unclosed block comment runs to the end of the code.
        if (c == '/' && i + 1 < n && code[i + 1] == '*') {
            const size_t end = code.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        // A string or char literal keeps its decoded value in text while pos and len cover the raw
        // literal with its quotes.
        if (c == '"' || c == '\'') {
            Token t;
            t.kind = c == '"' ? Token::String : Token::Char;
            size_t j = i + 1;
            // A literal ends at its quote or at a line break, so an unterminated one stops at the
            // end of its line.
            while (j < n && code[j] != char(c) && code[j] != '\n') {
                if (code[j] == '\\' && j + 1 < n) {
                    const char e = code[j + 1];
                    j += 2;
                    switch (e) {
                    case 'n':
                        t.text += '\n';
                        break;
                    case 't':
                        t.text += '\t';
                        break;
                    case 'r':
                        t.text += '\r';
                        break;
                    case 'b':
                        t.text += '\b';
                        break;
                    case 'f':
                        t.text += '\f';
                        break;
                    default:
                        // Up to two more octal digits are taken while the value stays below 256:
                        // "\101" gives 'A', and "\400" reads as \40 followed by '0'.
                        if (e >= '0' && e <= '7') { // octal, up to three digits below 0400
                            unsigned v = unsigned(e - '0');
                            for (int k = 0; k < 2 && j < n && code[j] >= '0' && code[j] <= '7' &&
                                            v * 8 + unsigned(code[j] - '0') < 256;
                                 ++k)
                                v = v * 8 + unsigned(code[j++] - '0');
                            appendUtf8(t.text, v);
                        } else {
                            // Any other escaped character, such as a quote or backslash, stands
                            // for itself.
                            t.text += e;
                        }
                    }
                    continue;
                }
                t.text += code[j++];
            }
            t.pos = i;
            // The closing quote is counted in len only when it is present.
            i = j < n && code[j] == char(c) ? j + 1 : j;
            t.len = i - t.pos;
            tokens.push_back(std::move(t));
            continue;
        }
        // A number is a run of letters, digits, dots and underscores starting with a digit, so
        // 0x1F, 1.5f and 1_000 each make one token; a sign is a separate token.
        if (std::isdigit(c)) {
            size_t j = i;
            while (j < n &&
                   (std::isalnum(static_cast<unsigned char>(code[j])) || code[j] == '.' || code[j] == '_'))
                ++j;
            tokens.push_back({Token::Number, code.substr(i, j - i), i, j - i});
            i = j;
            continue;
        }
        if (isIdentChar(c)) {
            size_t j = i;
            while (j < n && isIdentChar(static_cast<unsigned char>(code[j])))
                ++j;
            tokens.push_back({Token::Ident, code.substr(i, j - i), i, j - i});
            i = j;
            continue;
        }
        // Two-character operators are tried first; everything else becomes a one-character Punct,
        // so ">>" makes two ">" tokens.
        static const char* const kTwo[] = {"==", "!=", "<=", ">=", "&&", "||",
                                           "++", "--", "+=", "-=", "->", "::"};
        bool two = false;
        for (const char* op : kTwo) {
            if (startsWith(code, i, op)) {
                tokens.push_back({Token::Punct, op, i, 2});
                i += 2;
                two = true;
                break;
            }
        }
        if (!two)
            tokens.push_back({Token::Punct, std::string(1, char(c)), i, 1}), ++i;
    }
    return tokens;
}

namespace {

// The request methods whose result requestInput treats as request input.
const char* const kSourceMethods[] = {"getParameter", "getHeader", "getQueryString", "getParameterValues"};

// Accepts the standard and the URL-safe alphabet by mapping '-' and '_' to '+' and '/', and stops
// at the first '='; any other character, whitespace included, fails. "aGVsbG8=" gives "hello".
bool base64Decode(const std::string& in, std::string& out)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    unsigned acc = 0;
    int bits = 0;
    size_t used = 0;
    for (char c : in) {
        if (c == '=')
            break;
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        const size_t v = kAlphabet.find(c);
        if (v == std::string::npos)
            return false;
        // acc keeps shifting left; bits lost off the top are never needed, since each byte is read
        // from the lowest bits + 8 bits.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        ++used;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    // Fewer than four symbols before any '=' count as failure.
    return used >= 4;
}

bool printable(const std::string& s)
{
    if (s.empty())
        return false;
    // Empty text and control bytes other than newline, CR and tab are refused; bytes 0x80 and
    // above pass, so UTF-8 text is printable.
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F)
            return false;
    return true;
}

// Folds constants over a token vector it holds by reference, which must outlive it; the first walk
// fills m_constants, m_arrays and m_inputs, the second uses them, so a use that comes before its
// assignment is folded too.
class Folder
{
public:
    explicit Folder(const std::vector<Token>& in) : m_in(in), m_n(in.size())
    {
        // Variables assigned more than once (or changed in place) are not
        // constants: only a name written once is followed.
        for (size_t i = 0; i + 1 < m_n; ++i) {
            // A name followed by =, +=, -=, ++, --, [ or : counts as written, as does one after ++
            // or --; for String a = "x"; a += "y"; a counts 2 and is never folded. "==" is a
            // separate token, so comparisons are not writes.
            if (m_in[i].kind != Token::Ident)
                continue;
            const Token& next = m_in[i + 1];
            if (next.kind == Token::Punct &&
                (next.text == "=" || next.text == "+=" || next.text == "-=" || next.text == "++" ||
                 next.text == "--" || next.text == "[" || next.text == ":"))
                ++m_writes[m_in[i].text];
            if (i > 0 && (m_in[i - 1].is(Token::Punct, "++") || m_in[i - 1].is(Token::Punct, "--")))
                ++m_writes[m_in[i].text];
        }
    }

    std::vector<Token> run()
    {
        // The first walk learns the constants, the second writes the result.
        walk(false);
        return walk(true);
    }

private:
    // Both helpers check bounds, so any lookahead past the last token simply fails.
    bool punct(size_t i, const char* t) const { return i < m_n && m_in[i].is(Token::Punct, t); }
    bool ident(size_t i, const char* t) const { return i < m_n && m_in[i].is(Token::Ident, t); }
    // Exactly one write is needed; a name never written here, such as a parameter, is not
    // followed.
    bool writtenOnce(const std::string& name) const
    {
        const auto it = m_writes.find(name);
        return it != m_writes.end() && it->second == 1;
    }
    bool isUse(size_t i) const
    {
        // A read: not a member after '.', not an assignment target and not a call; in x.foo(a)
        // neither foo is a use nor is x when followed by '('.
        return !(i > 0 && punct(i - 1, ".")) && !punct(i + 1, "=") && !punct(i + 1, "(");
    }

    // Skips a package prefix such as java.util. or sun.misc.
    size_t skipPackage(size_t i) const
    {
        // Skips each lowercase identifier followed by '.', so java.util.Base64 leads to Base64; a
        // lowercase variable before '.' is skipped in the same way.
        while (i + 1 < m_n && m_in[i].kind == Token::Ident && punct(i + 1, ".") &&
               std::islower(static_cast<unsigned char>(m_in[i].text[0])))
            i += 2;
        return i;
    }

    // "(" [ "(" type ")" ] then the tokens up to the matching ")" must be a
    // single constant atom.
    std::optional<std::string> parenthesisedBytes(size_t& i) const
    {
        // Used after new String and String.valueOf; the charset argument must itself fold but is
        // ignored, the bytes are taken as they are: new String(new byte[]{104, 105}, "UTF-8")
        // gives "hi".
        if (!punct(i, "("))
            return std::nullopt;
        size_t j = i + 1;
        auto b = bytes(j);
        if (!b)
            return std::nullopt;
        if (punct(j, ",")) { // a charset name
            ++j;
            auto cs = atom(j);
            if (!cs)
                return std::nullopt;
        }
        if (!punct(j, ")"))
            return std::nullopt;
        i = j + 1;
        return b;
    }

    // An array initialiser of numbers or chars: { 106, 97, 'v' }.
    std::optional<std::string> arrayLiteral(size_t& i) const
    {
        if (!punct(i, "{"))
            return std::nullopt;
        std::string out;
        size_t j = i + 1;
        while (j < m_n && !punct(j, "}")) {
            // A one-word cast such as (byte) before an element is passed over.
            if (punct(j, "(") && j + 2 < m_n && m_in[j + 1].kind == Token::Ident && punct(j + 2, ")"))
                j += 3; // (byte) cast
            bool negative = false;
            if (punct(j, "-"))
                negative = true, ++j;
            if (j >= m_n)
                return std::nullopt;
            const Token& t = m_in[j];
            if (t.kind == Token::Char) {
                out += t.text;
            } else if (t.kind == Token::Number) {
                // Base 0 lets strtol read 0x41 and the octal 0101 as well as 65; a suffix such as
                // L stops the parse without error.
                long v = std::strtol(t.text.c_str(), nullptr, 0);
                if (negative)
                    v = -v;
                // Only the low byte is kept: -1 gives 0xFF and 200 gives 0xC8; a char element adds
                // its decoded text, which can be several bytes.
                out += char(v & 0xFF);
            } else {
                return std::nullopt;
            }
            ++j;
            if (punct(j, ","))
                ++j;
            else if (!punct(j, "}"))
                return std::nullopt;
            // A trailing comma is accepted; the size check gives up on an initialiser as soon as
            // it passes kMaxConstant.
            if (out.size() > kMaxConstant)
                return std::nullopt;
        }
        if (j >= m_n)
            return std::nullopt;
        i = j + 1;
        return out;
    }

    // Something that yields constant bytes.
    std::optional<std::string> bytes(size_t& i) const
    {
        // On success i moves past the expression; on failure it is left where it was.
        size_t j = i;
        if (ident(j, "new")) {
            size_t k = skipPackage(j + 1);
            // new byte[], char[] or int[] with an initialiser; a package prefix on the type is
            // skipped.
            if ((ident(k, "byte") || ident(k, "char") || ident(k, "int")) && punct(k + 1, "[") &&
                punct(k + 2, "]")) {
                k += 3;
                auto a = arrayLiteral(k);
                if (a)
                    i = k;
                return a;
            }
            if (ident(k, "BASE64Decoder") && punct(k + 1, "(") && punct(k + 2, ")") && punct(k + 3, ".") &&
                ident(k + 4, "decodeBuffer")) {
                k += 5;
                return base64Call(k, i);
            }
            return std::nullopt;
        }
        // A bare initialiser, as in byte[] b = {104, 105};.
        if (punct(j, "{"))
            return arrayLiteral(i);
        // A name recorded as an array stands for its bytes, unless it is indexed or followed by
        // '.'.
        if (m_in[j].kind == Token::Ident && !punct(j + 1, ".")) {
            const auto it = m_arrays.find(m_in[j].text);
            if (it != m_arrays.end() && isUse(j) && !punct(j + 1, "[")) {
                i = j + 1;
                return it->second;
            }
        }
        // Base64 decoders of the JDK and the usual libraries.
        size_t k = skipPackage(j);
        // The JDK's getDecoder(), getMimeDecoder() and getUrlDecoder() forms, and a static
        // Base64.decode or decodeBase64 taking the text directly.
        if (ident(k, "Base64") && punct(k + 1, ".")) {
            if ((ident(k + 2, "getDecoder") || ident(k + 2, "getMimeDecoder") ||
                 ident(k + 2, "getUrlDecoder")) &&
                punct(k + 3, "(") && punct(k + 4, ")") && punct(k + 5, ".") && ident(k + 6, "decode")) {
                k += 7;
                return base64Call(k, i);
            }
            if (ident(k + 2, "decodeBase64") || ident(k + 2, "decode")) {
                k += 3;
                return base64Call(k, i);
            }
        }
        if (ident(k, "DatatypeConverter") && punct(k + 1, ".") && ident(k + 2, "parseBase64Binary")) {
            k += 3;
            return base64Call(k, i);
        }
        // "text".getBytes()
        size_t a = j;
        // "text".getBytes(), with or without a charset, gives the string's own bytes unchanged.
        auto s = atom(a);
        if (s && punct(a, ".") && ident(a + 1, "getBytes") && punct(a + 2, "(")) {
            size_t b = a + 3;
            if (!punct(b, ")")) {
                auto cs = atom(b);
                if (!cs)
                    return std::nullopt;
            }
            if (!punct(b, ")"))
                return std::nullopt;
            i = b + 1;
            return s;
        }
        return std::nullopt;
    }

    // k points just past the decoder's name; i, the caller's start, moves only when the argument
    // is one folded atom within kMaxBase64 that decodes to printable text.
    std::optional<std::string> base64Call(size_t k, size_t& i) const
    {
        if (!punct(k, "("))
            return std::nullopt;
        ++k;
        auto s = atom(k);
        if (!s || !punct(k, ")") || s->size() > kMaxBase64)
            return std::nullopt;
        std::string decoded;
        if (!base64Decode(*s, decoded) || !printable(decoded))
            return std::nullopt;
        i = k + 1;
        return decoded;
    }

    // One constant operand, with the string methods that keep it constant.
    std::optional<std::string> atom(size_t& i) const
    {
        // m_depth is mutable so the const parsers can bound their mutual recursion; past kMaxDepth
        // nested atoms the fold gives up instead of recursing further.
        if (i >= m_n || m_depth >= kMaxDepth)
            return std::nullopt;
        ++m_depth;
        auto value = atomAt(i);
        --m_depth;
        return value;
    }

    // One operand: a string literal, a known constant, new String(...), a reversed StringBuilder,
    // String.valueOf(...), a (char) number or a parenthesised chain, followed by any string
    // methods that keep it constant.
    std::optional<std::string> atomAt(size_t& i) const
    {
        std::optional<std::string> value;
        size_t j = i;
        const Token& t = m_in[j];
        if (t.kind == Token::String) {
            value = t.text;
            ++j;
        } else if (t.kind == Token::Ident && isUse(j) && !punct(j + 1, "[")) {
            const auto it = m_constants.find(t.text);
            if (it == m_constants.end()) {
                // A name with no recorded constant may still start a constructor that folds.
                if (t.text == "new" && j + 1 < m_n) {
                    size_t k = skipPackage(j + 1);
                    if (ident(k, "String")) {
                        ++k;
                        value = parenthesisedBytes(k);
                        if (value)
                            j = k;
                    } else if ((ident(k, "StringBuilder") || ident(k, "StringBuffer")) && punct(k + 1, "(")) {
                        // new StringBuilder("...").reverse().toString()
                        size_t a = k + 2;
                        auto inner = atom(a);
                        if (inner && punct(a, ")") && punct(a + 1, ".") && ident(a + 2, "reverse") &&
                            punct(a + 3, "(") && punct(a + 4, ")")) {
                            // Reversal is byte by byte: "cba" gives "abc"; the toString() that
                            // usually follows is taken by the method loop below.
                            value = std::string(inner->rbegin(), inner->rend());
                            j = a + 5;
                        }
                    }
                } else if (t.text == "String" && punct(j + 1, ".") &&
                           (ident(j + 2, "valueOf") || ident(j + 2, "copyValueOf"))) {
                    // String.valueOf and copyValueOf of constant bytes fold like new String.
                    size_t k = j + 3;
                    value = parenthesisedBytes(k);
                    if (value)
                        j = k;
                }
            } else {
                value = it->second;
                ++j;
            }
        } else if (punct(j, "(") && ident(j + 1, "char") && punct(j + 2, ")") && j + 3 < m_n &&
                   m_in[j + 3].kind == Token::Number) {
            // (char) 101
            value = std::string();
            // The low 16 bits of the number are encoded as UTF-8: (char) 101 gives "e".
            appendUtf8(*value, unsigned(std::strtol(m_in[j + 3].text.c_str(), nullptr, 0)) & 0xFFFF);
            j += 4;
        } else if (punct(j, "(") && (j == 0 ||
                                     (m_in[j - 1].kind == Token::Punct && m_in[j - 1].text != ")" &&
                                      m_in[j - 1].text != "]") ||
                                     m_in[j - 1].is(Token::Ident, "return"))) {
            // a parenthesised constant concatenation
            size_t k = j + 1;
            // Only a '(' that cannot open a call's arguments or follow a cast is read as grouping:
            // at the start, after return, or after an operator other than ')' or ']'.
            auto inner = chain(k);
            if (inner && punct(k, ")")) {
                value = inner;
                j = k + 1;
            }
        }
        if (!value)
            return std::nullopt;
        // Methods that keep a constant constant.
        while (punct(j, ".") && j + 1 < m_n) {
            // Each recognised method changes value and moves j on; an unrecognised or unfoldable
            // call ends the loop with the value so far and j on the '.'.
            const std::string& m = m_in[j + 1].text;
            if ((m == "toLowerCase" || m == "toUpperCase" || m == "trim" || m == "toString" ||
                 m == "intern") &&
                punct(j + 2, "(") && punct(j + 3, ")")) {
                // Case is changed byte by byte in the C locale, so only ASCII letters change.
                if (m == "toLowerCase" || m == "toUpperCase")
                    for (char& c : *value)
                        c = char(m == "toLowerCase" ? std::tolower(static_cast<unsigned char>(c))
                                                    : std::toupper(static_cast<unsigned char>(c)));
                j += 4;
                continue;
            }
            if ((m == "replace" || m == "replaceAll") && punct(j + 2, "(")) {
                size_t k = j + 3;
                auto from = atom(k);
                if (!from || !punct(k, ","))
                    break;
                ++k;
                auto to = atom(k);
                // An empty search string is refused, as the replacement loop below could never
                // advance past it.
                if (!to || !punct(k, ")") || from->empty())
                    break;
                // replaceAll is folded only when the pattern has no regex metacharacters, so
                // matching it as plain text gives the same result.
                if (m == "replaceAll" && from->find_first_of("\\^$.|?*+()[]{}") != std::string::npos)
                    break;
                std::string r;
                // Every non-overlapping occurrence is replaced from left to right:
                // "axbx".replace("x", "") gives "ab".
                for (size_t p = 0; p < value->size();) {
                    if (value->compare(p, from->size(), *from) == 0) {
                        r += *to;
                        p += from->size();
                    } else {
                        r += (*value)[p++];
                    }
                }
                *value = r;
                j = k + 1;
                continue;
            }
            // concat takes a whole chain as its argument, so concat("a" + "b") folds too.
            if (m == "concat" && punct(j + 2, "(")) {
                size_t k = j + 3;
                auto more = chain(k);
                if (!more || !punct(k, ")"))
                    break;
                *value += *more;
                j = k + 1;
                continue;
            }
            break;
        }
        // A value that grew past kMaxConstant fails the whole atom.
        if (value->size() > kMaxConstant)
            return std::nullopt;
        i = j;
        return value;
    }

    // atom ( "+" atom )*, where chars join strings as text.
    std::optional<std::string> chain(size_t& i) const
    {
        // atom ( "+" atom )*, where chars join strings as text.
        size_t j = i;
        std::string value;
        bool any = false;
        for (;;) {
            size_t k = j;
            std::optional<std::string> part;
            // atom does not take char literals, so a chain reads them here and appends their
            // decoded text.
            if (k < m_n && m_in[k].kind == Token::Char) {
                part = m_in[k].text;
                ++k;
            } else {
                part = atom(k);
            }
            if (!part)
                break;
            value += *part;
            any = true;
            j = k;
            // The chain stops once the value passes kMaxConstant, leaving the rest to the walk.
            if (!punct(j, "+") || value.size() > kMaxConstant)
                break;
            // the next operand must be constant too, or the chain ends before "+"
            size_t peek = j + 1;
            // For "a" + x + "b" with x unknown the chain ends after "a" with j on the '+', so + x
            // + "b" is walked as it is.
            std::optional<std::string> next;
            if (peek < m_n && m_in[peek].kind == Token::Char)
                next = m_in[peek].text;
            else
                next = atom(peek);
            if (!next)
                break;
            ++j;
        }
        if (!any)
            return std::nullopt;
        i = j;
        return value;
    }

    // A single request input, possibly trimmed: followed into later uses.
    bool requestInput(size_t from, size_t to) const
    {
        // The span from..to must be exactly request.getX() or request.getX("name") with optional
        // .trim() or .toString() calls, and hold at least six tokens, as in request . getParameter
        // ( "id" ).
        if (to - from < 6 || !ident(from, "request") || !punct(from + 1, ".") || from + 2 >= m_n)
            return false;
        bool known = false;
        for (const char* m : kSourceMethods)
            known = known || m_in[from + 2].text == m;
        if (!known || !punct(from + 3, "("))
            return false;
        size_t j = from + 4;
        if (j < m_n && m_in[j].kind == Token::String)
            ++j;
        if (!punct(j, ")"))
            return false;
        ++j;
        while (j + 3 < m_n && punct(j, ".") && (ident(j + 1, "trim") || ident(j + 1, "toString")) &&
               punct(j + 2, "(") && punct(j + 3, ")"))
            j += 4;
        return j == to;
    }

    // With emit false only the maps are filled; with emit true the output tokens are built from
    // the same walk.
    std::vector<Token> walk(bool emit)
    {
        std::vector<Token> out;
        if (emit)
            out.reserve(m_n);
        size_t i = 0;
        while (i < m_n) {
            // name = <constant> ; records the constant (or array, or input)
            if (!emit && m_in[i].kind == Token::Ident && punct(i + 1, "=") && writtenOnce(m_in[i].text)) {
                // For a once-written name, a chain ending at ';' or ',' becomes a constant;
                // failing that, bytes become an array; failing that, a request call within the
                // next sixteen tokens becomes an input.
                size_t j = i + 2;
                const size_t before = j;
                auto c = chain(j);
                if (c && (punct(j, ";") || punct(j, ","))) {
                    m_constants[m_in[i].text] = *c;
                } else {
                    j = before;
                    auto b = bytes(j);
                    if (b && (punct(j, ";") || punct(j, ","))) {
                        m_arrays[m_in[i].text] = *b;
                    } else {
                        size_t end = before;
                        // Right-hand sides longer than sixteen tokens are never recorded as
                        // inputs.
                        while (end < m_n && end - before < 16 && !punct(end, ";"))
                            ++end;
                        if (requestInput(before, end))
                            m_inputs[m_in[i].text] = {before, end};
                    }
                }
                // Only the name and '=' are consumed, so the right side is still walked on its
                // own.
                i += 2;
                continue;
            }
            // An assignment target is kept as it is, so a name is never replaced by its own value.
            if (m_in[i].kind == Token::Ident && punct(i + 1, "=")) {
                if (emit) {
                    out.push_back(m_in[i]);
                    out.push_back(m_in[i + 1]);
                }
                i += 2;
                continue;
            }
            // a constant expression becomes one literal
            size_t j = i;
            // Any chain that consumes tokens becomes one String token: String c = "ca" + "t";
            // comes out as c = "cat";, and every later read of c as "cat".
            auto c = chain(j);
            if (c && j > i) {
                if (emit)
                    out.push_back({Token::String, *c});
                i = j;
                continue;
            }
            if (emit && m_in[i].kind == Token::Ident && isUse(i)) {
                const auto it = m_inputs.find(m_in[i].text);
                if (it != m_inputs.end() && writtenOnce(m_in[i].text) && !punct(i + 1, "[")) {
                    // Each read of a recorded input is replaced by the request call's tokens:
                    // after String c = request.getParameter("c"); the call exec(c) comes out as
                    // exec(request.getParameter("c")).
                    out.insert(out.end(), m_in.begin() + long(it->second.first),
                               m_in.begin() + long(it->second.second));
                    ++i;
                    continue;
                }
            }
            if (emit)
                out.push_back(m_in[i]);
            ++i;
        }
        return out;
    }

    // The tokens being folded, owned by the caller.
    const std::vector<Token>& m_in;
    const size_t m_n;
    // How many times each name is written, counted once in the constructor.
    std::unordered_map<std::string, int> m_writes;
    // Folded text per constant name, and decoded bytes per array name.
    std::unordered_map<std::string, std::string> m_constants, m_arrays;
    // The token range [first, second) of the request call assigned to each input name.
    std::unordered_map<std::string, std::pair<size_t, size_t>> m_inputs;
    // Current nesting of atom calls, checked against kMaxDepth.
    mutable int m_depth = 0;
};

} // namespace

// A fresh Folder per call, so nothing learned from one token list carries over to another.
std::vector<Token> fold(const std::vector<Token>& tokens)
{
    return Folder(tokens).run();
}

// Prints all tokens as one scriptlet: literals are re-quoted with Java escapes, a space goes only
// between two adjacent words, and a newline follows each ';', '{' and '}'; int x = 1 ; renders as
// "int x=1;".
std::string render(const std::vector<Token>& tokens)
{
    std::string out = "<%\n";
    bool lastWord = false;
    for (const Token& t : tokens) {
        const bool word = t.kind == Token::Ident || t.kind == Token::Number;
        if (word && lastWord)
            out += ' ';
        switch (t.kind) {
        case Token::String:
        case Token::Char: {
            const char q = t.kind == Token::String ? '"' : '\'';
            out += q;
            for (unsigned char c : t.text) {
                if (c == '\\' || c == q) {
                    out += '\\';
                    out += char(c);
                } else if (c == '\n') {
                    out += "\\n";
                } else if (c == '\r') {
                    out += "\\r";
                } else if (c == '\t') {
                    out += "\\t";
                } else if (c < 0x20 || c == 0x7F) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += char(c);
                }
            }
            out += q;
            break;
        }
        default:
            out += t.text;
        }
        if (t.kind == Token::Punct && (t.text == ";" || t.text == "{" || t.text == "}"))
            out += '\n';
        lastWord = word;
    }
    out += "\n%>\n";
    return out;
}

} // namespace Analysis::Jsp
