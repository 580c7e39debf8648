/*
 * Splits ASP and ASP.NET pages into a flat list of tokens stored in an AspSource. page walks the
 * markup and finds each code island: <% %> blocks, directives, server-side script tags and
 * msxsl:script. It chooses a dialect from language attributes and passes each island to lexCode.
 * lexCode appends Ident, Num, Str, Punct and End tokens, each stamped with its source position and
 * length. End tokens act as statement separators, and push collapses runs of them into one;
 * narrowed turns UTF-16LE text into UTF-8, and the ids of server controls found in tags go into
 * controls.
 */
#include "AspLexer.h"

#include "TextBytes.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace Analysis {

// Lowers byte by byte; the unsigned char cast keeps bytes of 0x80 and above from reaching tolower
// as negative values.
std::string lowerAscii(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

namespace {

using uchar = unsigned char;

bool startsNoCase(const std::string& s, size_t i, const char* w)
{
    const size_t n = std::strlen(w);
    // The length check keeps strncasecmp inside the string, so a word running past the end never
    // matches.
    return i + n <= s.size() && strncasecmp(s.data() + i, w, n) == 0;
}

bool identStart(unsigned char c)
{
    // Bytes of 0x80 and above count as letters, so a UTF-8 encoded name stays in one Ident token.
    return std::isalpha(c) || c == '_' || c >= 0x80;
}

bool identChar(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c >= 0x80;
}

// The position of a case-insensitive needle from i, or npos.
size_t findNoCase(const std::string& s, const char* needle, size_t i)
{
    const size_t n = std::strlen(needle);
    // The lowered first character is a cheap filter before the full strncasecmp; needle must not
    // be empty.
    const char first = char(std::tolower(static_cast<unsigned char>(needle[0])));
    for (; i + n <= s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) == first &&
            strncasecmp(s.data() + i, needle, n) == 0)
            return i;
    return std::string::npos;
}

// The value of attribute name inside a tag or directive, lower-cased.
std::string attribute(const std::string& tag, const char* name)
{
    size_t at = 0;
    const size_t n = std::strlen(name);
    // The boundary test rejects a match inside a longer name, such as "xlanguage" when looking for
    // "language". at is moved past each match before any continue, so the search always advances.
    // A name that is not followed by '=' is skipped, and the search goes on.
    while ((at = findNoCase(tag, name, at)) != std::string::npos) {
        const bool boundary = at == 0 || !identChar(static_cast<unsigned char>(tag[at - 1]));
        size_t i = at + n;
        at = i;
        if (!boundary)
            continue;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        // An unquoted value stops at whitespace, '>' or '%', so "<%@ Language=VBScript%>" gives
        // "vbscript". A quoted value runs to the matching quote, or to the end of the tag if that
        // quote never comes.
        const char quote = i < tag.size() && (tag[i] == '"' || tag[i] == '\'') ? tag[i] : 0;
        if (quote)
            ++i;
        size_t end = i;
        while (end < tag.size() && (quote ? tag[end] != quote
                                          : !std::isspace(static_cast<unsigned char>(tag[end])) &&
                                                tag[end] != '>' && tag[end] != '%'))
            ++end;
        return lowerAscii(tag.substr(i, end - i));
    }
    return {};
}

bool dialectOf(const std::string& language, AspDialect& d)
{
    if (language.empty())
        return false;
    // Expects lower-case input, as attribute returns it. The order matters: "javascript" contains
    // 'c' but not "js", so it must be tested before the single-letter 'c' test that catches "c#"
    // and "csharp". When the result is false, d is left unchanged.
    if (language.find("vb") != std::string::npos)
        d = AspDialect::VBScript;
    else if (language.find("js") != std::string::npos || language.find("jscript") != std::string::npos ||
             language.find("javascript") != std::string::npos)
        d = AspDialect::JScript;
    else if (language.find('c') != std::string::npos)
        d = AspDialect::CSharp;
    else
        return false;
    return true;
}

using TextBytes::appendUtf8;
using TextBytes::hexValue;

// A "/" starts a regular expression where no value precedes it.
bool regexMayStart(const AspSource& into)
{
    // An empty list or a statement end means nothing precedes the '/'. Of the identifiers, only
    // the keywords return, typeof and in allow a regex; any other name is a value, so its '/' is
    // division. Str and Num tokens also mean division.
    if (into.tokens.empty())
        return true;
    const AspToken& t = into.tokens.back();
    if (t.kind == AspToken::End)
        return true;
    if (t.kind == AspToken::Ident)
        return t.low == "return" || t.low == "typeof" || t.low == "in";
    if (t.kind != AspToken::Punct)
        return false;
    return t.text != ")" && t.text != "]" && t.text != "}";
}

} // namespace

std::string AspLexer::narrowed(const std::string& text)
{
    size_t start = 0;
    bool utf16 = false;
    // An FF FE byte order mark marks UTF-16LE, and the two mark bytes are skipped.
    if (text.size() >= 2 && uchar(text[0]) == 0xFF && uchar(text[1]) == 0xFE) {
        start = 2;
        utf16 = true;
    } else if (text.size() >= 8) {
        // without a mark: every odd byte of the head is zero
        size_t zeros = 0, n = std::min<size_t>(text.size() & ~size_t(1), 256);
        // Samples at most the first 256 bytes, rounded down to an even count, and counts the zero
        // bytes at odd positions.
        for (size_t i = 1; i < n; i += 2)
            zeros += text[i] == 0;
        // Needs at least 90 percent zeros: with n = 256 there are 128 odd bytes, and zeros*10 >=
        // 1152 needs 116 of them. Text under 8 bytes with no mark is returned unchanged.
        utf16 = zeros * 10 >= (n / 2) * 9;
    }
    if (!utf16)
        return text;
    std::string out;
    out.reserve(text.size() / 2);
    // Each 16-bit unit goes to appendUtf8 on its own, and a trailing odd byte is dropped.
    for (size_t i = start; i + 1 < text.size(); i += 2) {
        const unsigned cp = uchar(text[i]) | (unsigned(uchar(text[i + 1])) << 8);
        appendUtf8(out, cp);
    }
    return out;
}

void AspLexer::push(AspSource& into, AspToken::Kind kind, std::string text, AspDialect d)
{
    // An End is never the first token and never follows another End, so empty statements leave no
    // trace.
    if (kind == AspToken::End && (into.tokens.empty() || into.tokens.back().kind == AspToken::End))
        return;
    AspToken t;
    t.kind = kind;
    t.dialect = d;
    // A "0x" prefix, also made for VBScript &H numbers, is parsed as hex, and anything else as
    // decimal; strtoll saturates on overflow. "0x" with no digits yields 0.
    if (kind == AspToken::Num)
        t.number = text.compare(0, 2, "0x") == 0 ? std::strtoll(text.c_str() + 2, nullptr, 16)
                                                 : std::strtoll(text.c_str(), nullptr, 10);
    // low stays empty for strings, so string values keep their case; every other token gets a
    // lower-cased copy for matching.
    if (kind != AspToken::Str)
        t.low = lowerAscii(text);
    t.text = std::move(text);
    into.tokens.push_back(std::move(t));
}

// Lexes code from i up to the terminator (or the end); returns the position
// after the terminator.
size_t AspLexer::lexCode(const std::string& s, size_t i, AspDialect d, const char* terminator,
                         AspSource& into)
{
    const bool vb = d == AspDialect::VBScript;
    const size_t termLen = terminator ? std::strlen(terminator) : 0;
    auto atTerminator = [&](size_t at) { return terminator && startsNoCase(s, at, terminator); };
    auto lineEnd = [&](size_t at) {
        while (at < s.size() && s[at] != '\n' && s[at] != '\r' && !atTerminator(at))
            ++at;
        return at;
    };
    // Separates this island from the tokens of an earlier one. This End is pushed before stampFrom
    // is taken, so it is not stamped.
    push(into, AspToken::End, ";", d);
    // Each token gets the place of the text it was lexed from, once the loop has passed it.
    size_t stampFrom = into.tokens.size(), stampAt = i;
    // Runs at the top of every loop pass. Tokens pushed in the previous pass get that pass's start
    // as pos and the characters consumed as len.
    auto stamp = [&] {
        for (size_t k = stampFrom; k < into.tokens.size(); ++k) {
            into.tokens[k].pos = stampAt;
            into.tokens[k].len = i - stampAt;
        }
        stampFrom = into.tokens.size();
        stampAt = i;
    };
    std::vector<bool> braces; // for each open brace: a block (or a value)
    while (i < s.size()) {
        stamp();
        // Checked before anything else and without regard to case, so "</SCRIPT" also ends a
        // script block.
        if (atTerminator(i)) {
            push(into, AspToken::End, ";", d);
            return i + termLen;
        }
        const unsigned char c = uchar(s[i]);
        // Only VBScript ends a statement at a newline; the other dialects rely on ';' and braces.
        if (c == '\n') {
            if (vb)
                push(into, AspToken::End, ";", d);
            ++i;
            continue;
        }
        // NUL bytes are skipped like whitespace.
        if (std::isspace(c) || c == 0) {
            ++i;
            continue;
        }
        if (vb && c == '\'') {
            // lineEnd stops before the newline, so the newline still yields an End in VBScript. It
            // also stops at the terminator, so a "%>" after a comment still closes the block.
            i = lineEnd(i);
            continue;
        }
        if (!vb && c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            i = lineEnd(i);
            continue;
        }
        if (!vb && c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            // An unterminated block comment consumes the rest of the input, including any
            // terminator.
            i = end == std::string::npos ? s.size() : end + 2;
            continue;
        }
        // The scan stops at a newline and skips the character after a backslash. A '/' inside a
        // [class] does not end the literal. If no closing '/' is found on the line, the character
        // falls through to become a plain "/" Punct token.
        if (d == AspDialect::JScript && c == '/' && regexMayStart(into)) {
            // a regular expression literal: its quotes are not strings
            size_t j = i + 1;
            bool inClass = false;
            while (j < s.size() && s[j] != '\n' && (inClass || s[j] != '/')) {
                if (s[j] == '\\')
                    ++j;
                else if (s[j] == '[')
                    inClass = true;
                else if (s[j] == ']')
                    inClass = false;
                ++j;
            }
            if (j < s.size() && s[j] == '/') {
                // The body is discarded; for x = /a"b/ the tokens are x, =, and "/re/", with no
                // Str.
                push(into, AspToken::Punct, "/re/", d);
                i = j + 1;
                continue;
            }
        }
        if (vb && c == '_') {
            // line continuation: "_" then the end of the line
            size_t j = i + 1;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t' || s[j] == '\r'))
                ++j;
            // Only spaces, tabs and CR may sit between the '_' and the newline; the newline is
            // then consumed, so no End is emitted. Otherwise '_' is lexed as the start of an
            // identifier.
            if (j >= s.size() || s[j] == '\n') {
                i = j + 1;
                continue;
            }
        }
        // VBScript uses only double quotes. The other dialects accept ' and ", C#-style verbatim
        // @"..." strings, and $"..." strings, which are read like ordinary escaped strings.
        if (c == '"' || (!vb && c == '\'') ||
            (!vb && (c == '@' || c == '$') && i + 1 < s.size() && s[i + 1] == '"')) {
            const bool verbatim = c == '@';
            if (c == '@' || c == '$')
                ++i;
            const char quote = s[i++];
            std::string value;
            // The terminator ends even an open string, so "%>" inside a literal closes the block.
            while (i < s.size() && !atTerminator(i)) {
                const char ch = s[i];
                if (ch == quote) {
                    // A doubled quote stands for one quote in VBScript and in verbatim strings.
                    if ((vb || verbatim) && i + 1 < s.size() && s[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (vb && ch == '\n')
                    break; // VBScript strings end with the line
                if (!vb && !verbatim && ch == '\\' && i + 1 < s.size()) {
                    const char e = s[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n':
                        value += '\n';
                        break;
                    case 't':
                        value += '\t';
                        break;
                    case 'r':
                        value += '\r';
                        break;
                    case '0':
                        value += '\0';
                        break;
                    case 'x':
                    case 'u': {
                        unsigned long cp = 0;
                        int digits = 0;
                        const int most = e == 'u' ? 4 : 2;
                        while (digits < most && i < s.size() && hexValue(s[i]) >= 0) {
                            cp = cp * 16 + unsigned(hexValue(s[i++]));
                            ++digits;
                        }
                        appendUtf8(value, cp);
                        break;
                    }
                    default:
                        value += e;
                    }
                    continue;
                }
                value += ch;
                ++i;
            }
            push(into, AspToken::Str, std::move(value), d);
            continue;
        }
        // VBScript &H hex may end with an '&', which is consumed. Only the integer digits go into
        // the number text.
        if (std::isdigit(c) || (vb && c == '&' && i + 1 < s.size() && (s[i + 1] == 'h' || s[i + 1] == 'H'))) {
            size_t j = i;
            std::string number;
            if (c == '&') {
                j += 2;
                number = "0x";
                while (j < s.size() && hexValue(s[j]) >= 0)
                    number += s[j++];
                if (j < s.size() && s[j] == '&')
                    ++j;
            } else if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                j += 2;
                number = "0x";
                while (j < s.size() && hexValue(s[j]) >= 0)
                    number += s[j++];
            } else {
                while (j < s.size() && std::isdigit(uchar(s[j])))
                    number += s[j++];
            }
            // '.' is not an identifier character, so 1.5 lexes as 1, '.', 5, while letters such as
            // the e5 in 1e5 are swallowed here.
            while (j < s.size() && identChar(uchar(s[j]))) // suffixes and decimals
                ++j;
            push(into, AspToken::Num, number, d);
            i = j;
            continue;
        }
        if (identStart(c)) {
            size_t j = i;
            while (j < s.size() && identChar(uchar(s[j])))
                ++j;
            std::string word = s.substr(i, j - i);
            const std::string low = lowerAscii(word);
            i = j;
            // Rem is a comment only at the start of a statement; elsewhere it stays an identifier.
            if (vb && low == "rem" && (into.tokens.empty() || into.tokens.back().kind == AspToken::End)) {
                i = lineEnd(i);
                continue;
            }
            push(into, AspToken::Ident, std::move(word), d);
            // "If a = b Then x = c": the assignment is a statement of its own
            if (vb && (low == "then" || low == "else"))
                push(into, AspToken::End, ";", d);
            continue;
        }
        // A colon separates VBScript statements on one line.
        if (vb && c == ':') {
            push(into, AspToken::End, ";", d);
            ++i;
            continue;
        }
        if (!vb && (c == ';' || c == '{' || c == '}')) {
            // "new T[] { a, b }" and "x = { ... }" are values, not blocks
            bool block = true;
            // A '{' after ], =, ',' or ( opens a value, and all others open a block. Each '}' pops
            // the kind of its matching '{'; a '}' with no match counts as a block. For a = {x:1};
            // no End follows the '}', but the ';' adds one.
            if (c == '{') {
                const AspToken* prev = into.tokens.empty() ? nullptr : &into.tokens.back();
                block = !(prev && prev->kind == AspToken::Punct &&
                          (prev->text == "]" || prev->text == "=" || prev->text == "," || prev->text == "("));
                braces.push_back(block);
            } else if (c == '}' && !braces.empty()) {
                block = braces.back();
                braces.pop_back();
            }
            // The ';' itself is never stored, only the End it produces.
            if (c != ';')
                push(into, AspToken::Punct, std::string(1, char(c)), d);
            if (block)
                push(into, AspToken::End, ";", d);
            ++i;
            continue;
        }
        // Two-character operators are matched first; anything else becomes a one-character Punct
        // token.
        static const char* const kPairs[] = {
            "==", "!=", "<=", ">=", "<>", "+=", "&=", "&&", "||", "=>", "-="};
        std::string p(1, char(c));
        for (const char* pair : kPairs)
            if (s.compare(i, 2, pair) == 0) {
                p = pair;
                break;
            }
        // For "===" the extra '=' is skipped, so the "==" token covers all three characters.
        if (p == "==" && i + 2 < s.size() && s[i + 2] == '=')
            ++i; // JScript ===
        i += p.size();
        push(into, AspToken::Punct, p, d);
    }
    // Stamps the tokens of the last pass. With no terminator found, the whole rest of s counts as
    // code.
    stamp();
    push(into, AspToken::End, ";", d);
    return s.size();
}

void AspLexer::code(const std::string& text, AspDialect dialect, AspSource& into)
{
    // Lexes the whole text as one island with no terminator.
    lexCode(text, 0, dialect, nullptr, into);
}

void AspLexer::page(const std::string& s, AspSource& into)
{
    // The page dialect defaults to C# for .NET and to VBScript otherwise; a language directive
    // changes it for the blocks that follow.
    AspDialect pageDialect = m_dotNet ? AspDialect::CSharp : AspDialect::VBScript;
    bool sawCode = false;
    size_t i = 0;
    while (i < s.size()) {
        const size_t lt = s.find('<', i);
        if (lt == std::string::npos)
            break;
        i = lt;
        // Server-side comments are skipped whole, and an unterminated one swallows the rest of the
        // page.
        if (s.compare(i, 4, "<%--") == 0) {
            const size_t end = s.find("--%>", i + 4);
            i = end == std::string::npos ? s.size() : end + 4;
            continue;
        }
        if (s.compare(i, 2, "<%") == 0) {
            size_t j = i + 2;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t'))
                ++j;
            if (j < s.size() && s[j] == '@') {
                const size_t end = s.find("%>", j);
                // With no closing "%>", the directive text is capped at 512 bytes and scanning
                // ends.
                const std::string directive = s.substr(j, end == std::string::npos ? 512 : end - j);
                dialectOf(attribute(directive, "language"), pageDialect);
                i = end == std::string::npos ? s.size() : end + 2;
                // For a handler or service, lexing starts right after the directive and runs with
                // no terminator.
                if (findNoCase(directive, "webhandler", 0) != std::string::npos ||
                    findNoCase(directive, "webservice", 0) != std::string::npos) {
                    // a handler or service: the rest of the file is code
                    sawCode = true;
                    i = lexCode(s, i, pageDialect, nullptr, into);
                }
                continue;
            }
            j = i + 2;
            // The =, :, # or $ after "<%" marks an expression block; it is skipped so that only
            // the expression is lexed.
            if (j < s.size() && (s[j] == '=' || s[j] == ':' || s[j] == '#' || s[j] == '$'))
                ++j;
            sawCode = true;
            i = lexCode(s, j, pageDialect, "%>", into);
            continue;
        }
        const bool xslt = startsNoCase(s, i, "<msxsl:script");
        // A '<' found before any '>' means the first '<' did not open a tag, and scanning resumes
        // at the second one.
        const size_t close = s.find_first_of("<>", i + 1);
        if (close == std::string::npos)
            break;
        if (s[close] == '<') {
            i = close; // not a tag: a '<' in text or binary data
            continue;
        }
        // Anything over 4096 bytes is not treated as a tag, and scanning moves on by one
        // character.
        if (close - i > 4096) {
            ++i; // not a tag
            continue;
        }
        const std::string tag = s.substr(i, close - i + 1);
        // attribute lowers the value, so runat="Server" also matches.
        const bool server = attribute(tag, "runat") == "server";
        if (startsNoCase(s, i, "<script") && server) {
            AspDialect d = pageDialect;
            dialectOf(attribute(tag, "language"), d);
            sawCode = true;
            // The tag's language attribute overrides the page dialect. Lexing resumes after
            // "</script", leaving its '>' to the markup scan.
            i = lexCode(s, close + 1, d, "</script", into);
            continue;
        }
        if (xslt) {
            // An msxsl:script block defaults to JScript and needs no runat attribute.
            AspDialect d = AspDialect::JScript;
            dialectOf(attribute(tag, "language"), d);
            sawCode = true;
            i = lexCode(s, close + 1, d, "</msxsl:script", into);
            continue;
        }
        if (server) {
            const std::string id = attribute(tag, "id");
            // Other server tags only record their lower-cased id in controls.
            if (!id.empty())
                into.controls.insert(id);
        }
        i = close + 1;
    }
    // A decoded layer or a bare code file has no markup around its code.
    if (!sawCode && m_bareCode)
        lexCode(s, 0, pageDialect, nullptr, into);
}

} // namespace Analysis
