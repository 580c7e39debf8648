/*
 * Splits PHP source text into a flat token list, skipping whitespace, comments and the inline HTML
 * around open and close tags. One Lexer moves a single cursor i over the text: run alternates
 * html(), which skips to the next opening tag, with code(), which tokenizes until "?>" or the end.
 * Strings that interpolate variables store their literal and variable pieces in out.parts, and the
 * token keeps that entry's index. Casts, "<?=" and "?>" are turned into fixed token texts. Output
 * stops at maxTokens, and truncated records that text was left over.
 */
#include "PhpTokenizer.h"

#include "TextBytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace Php {

namespace {

// Byte classes by table: the <cctype> calls were a fifth of the lexer.
enum : std::uint8_t
{
    NameStart = 1,
    NameChar = 2,
    Blank = 4,
};

// Letters, underscore and every byte from 0x80 up are name starts, so UTF-8 names lex as names.
// Digits are name characters only. Blank covers space and tab through carriage return.
const std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> c{};
    for (int b = 0; b < 256; ++b) {
        const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b >= 0x80;
        c[b] = std::uint8_t((letter ? NameStart | NameChar : 0) | (b >= '0' && b <= '9' ? NameChar : 0) |
                            (b == ' ' || (b >= '\t' && b <= '\r') ? Blank : 0));
    }
    return c;
}();

bool isNameStart(unsigned char c)
{
    return kClass[c] & NameStart;
}

bool isNameChar(unsigned char c)
{
    return kClass[c] & NameChar;
}

using TextBytes::appendUtf8;
using TextBytes::hexValue;

// Operators longest first, so ".=" wins over ".".
const char* const kOps[] = {"<<=", ">>=", "**=", "...", "<=>", "===", "!==", "?\?=", "?->", "::", "->", "=>",
                            "==",  "!=",  "<>",  "<=",  ">=",  "&&",  "||",  "??",   ".=",  "+=", "-=", "*=",
                            "/=",  "%=",  "^=",  "|=",  "&=",  "++",  "--",  "<<",   ">>",  "**"};

// Cast names matched case-insensitively inside parentheses by cast(). Aliases such as "integer"
// are kept as written and are not mapped to "int".
const char* const kCasts[] = {"int",  "integer", "bool",  "boolean", "float", "double",
                              "real", "string",  "array", "object",  "unset", "binary"};

class Lexer
{
public:
    // Keeps a reference to text, so the text must outlive the Lexer.
    Lexer(const std::string& text, size_t maxTokens) : s(text), n(text.size()), m_max(maxTokens) {}

    Tokens run(bool codeFirst)
    {
        // Guesses one token per six bytes plus 16, capped at the limit. A 600-byte text reserves
        // 116.
        out.list.reserve(std::min(m_max, n / 6 + 16));
        // Unless the caller says the text is already code, it starts as HTML.
        if (!codeFirst)
            html();
        // code() returns false after "?>", so html() then skips to the next tag.
        while (i < n && !full()) {
            if (!code())
                html();
        }
        // Reaching the cap exactly at the end of the text does not count as truncated.
        out.truncated = full() && i < n;
        return std::move(out);
    }

private:
    bool full() const { return out.list.size() >= m_max; }

    // Skips inline HTML up to the next opening tag.
    void html()
    {
        while (i < n) {
            const void* p = std::memchr(s.data() + i, '<', n - i);
            if (!p) {
                i = n;
                return;
            }
            i = size_t(static_cast<const char*>(p) - s.data());
            if (i + 1 < n && s[i + 1] == '?') {
                // "<?php" is matched in any case and consumes five bytes.
                if (i + 5 <= n && strncasecmp(s.data() + i + 2, "php", 3) == 0) {
                    i += 5;
                } else if (i + 2 < n && s[i + 2] == '=') {
                    i += 3;
                    // "<?=" becomes an Ident token "echo" spanning the three tag bytes.
                    push(TokKind::Ident, i - 3, 3, "echo"); // <?= prints what follows
                } else {
                    // A short "<?" tag consumes two bytes.
                    i += 2;
                }
                return;
            }
            // A '<' that starts no tag is still HTML.
            ++i;
        }
    }

    // parts -1 means the token has no entry in out.parts. pos and len are narrowed to 32 bits.
    void push(TokKind kind, size_t pos, size_t len, std::string text, int parts = -1)
    {
        Token t;
        t.kind = kind;
        t.pos = std::uint32_t(pos);
        t.len = std::uint32_t(len);
        t.text = std::move(text);
        t.parts = parts;
        out.list.push_back(std::move(t));
    }

    // Reads code until ?> (returns false) or the end (true).
    bool code()
    {
        while (i < n && !full()) {
            const unsigned char c = s[i];
            if (kClass[c] & Blank) {
                ++i;
                continue;
            }
            const size_t start = i;
            if (c == '?' && i + 1 < n && s[i + 1] == '>') {
                i += 2;
                // The close tag is emitted as ";" so it ends a statement like a semicolon does.
                push(TokKind::End, start, 2, ";");
                return false;
            }
            // i + 4 < n ensures all five bytes of "<?php" exist before comparing.
            if (c == '<' && i + 4 < n && s[i + 1] == '?' && strncasecmp(s.data() + i + 2, "php", 3) == 0) {
                i += 5; // an opening tag inside code (a decoded layer)
                continue;
            }
            if (c == '#' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
                lineComment();
                continue;
            }
            if (c == '/' && i + 1 < n && s[i + 1] == '*') {
                // An unterminated block comment consumes the rest of the text.
                const char* e = static_cast<const char*>(memmem(s.data() + i + 2, n - i - 2, "*/", 2));
                i = e ? size_t(e - s.data()) + 2 : n;
                continue;
            }
            // The Var text omits the '$'. A '$' not followed by a name start falls through to a
            // one-byte Op.
            if (c == '$' && i + 1 < n && isNameStart(s[i + 1])) {
                size_t j = i + 1;
                while (j < n && isNameChar(s[j]))
                    ++j;
                push(TokKind::Var, start, j - start, s.substr(i + 1, j - i - 1));
                i = j;
                continue;
            }
            // Backslashes join namespace parts into one Ident. Only a leading backslash is
            // dropped, so "\strlen" gives "strlen" while "Foo\bar" stays whole. pos and len still
            // cover the dropped byte.
            if (isNameStart(c) || c == '\\') {
                size_t j = i;
                while (j < n && (isNameChar(s[j]) || s[j] == '\\'))
                    ++j;
                std::string name = s.substr(i, j - i);
                if (name[0] == '\\') // a fully qualified global name
                    name.erase(0, 1);
                i = j;
                push(TokKind::Ident, start, j - start, std::move(name));
                continue;
            }
            // Greedy over letters, digits, '.' and '_', so "0x1F", "1_000" and "1.5e3" are each
            // one raw Num. "1e-3" splits at the '-'.
            if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)s[i + 1]))) {
                size_t j = i;
                while (j < n && (std::isalnum((unsigned char)s[j]) || s[j] == '.' || s[j] == '_'))
                    ++j;
                push(TokKind::Num, start, j - start, s.substr(i, j - i));
                i = j;
                continue;
            }
            if (c == '\'') {
                singleQuoted();
                continue;
            }
            if (c == '"' || c == '`') {
                doubleQuoted(char(c));
                continue;
            }
            // When heredoc() rejects the text, "<<<" falls through to operator matching and yields
            // "<<" then "<".
            if (c == '<' && i + 3 < n && s.compare(i, 3, "<<<") == 0 && heredoc())
                continue;
            // When cast() rejects, '(' starts no operator and becomes a one-byte Op.
            if (c == '(' && cast())
                continue;
            // Most punctuation ( ) ; , starts no longer operator: one lookup instead of the list.
            static const auto kOpStart = [] {
                std::array<bool, 256> starts{};
                for (const char* op : kOps)
                    starts[(unsigned char)op[0]] = true;
                return starts;
            }();
            for (const char* op : kOps) {
                // kOpStart[c] does not change in this loop, so a byte that starts no operator
                // exits on the first pass.
                if (!kOpStart[c])
                    break;
                if (op[0] != char(c))
                    continue;
                const size_t len = std::strlen(op);
                // len <= n - i keeps memcmp inside the text. Because the list is longest first,
                // "<=>" is tried before "<=".
                if (len <= n - i && std::memcmp(s.data() + i, op, len) == 0) {
                    push(TokKind::Op, start, len, op);
                    i += len;
                    goto next;
                }
            }
            // Any other byte becomes a one-byte Op, e.g. "(", ";" or a lone ".".
            push(TokKind::Op, start, 1, std::string(1, char(c)));
            ++i;
        next:;
        }
        return true;
    }

    // Stops on the newline without consuming it.
    void lineComment()
    {
        while (i < n && s[i] != '\n') {
            if (s[i] == '?' && i + 1 < n && s[i + 1] == '>')
                return; // ?> ends a line comment too
            ++i;
        }
    }

    // Accepts spaces or tabs around the name, so "( INT )" becomes the Op "(int)" spanning from
    // '(' to ')'. On rejection i is left unchanged.
    bool cast()
    {
        size_t j = i + 1;
        while (j < n && (s[j] == ' ' || s[j] == '\t'))
            ++j;
        size_t k = j;
        while (k < n && std::isalpha((unsigned char)s[k]))
            ++k;
        size_t e = k;
        while (e < n && (s[e] == ' ' || s[e] == '\t'))
            ++e;
        // Requires a non-empty alphabetic name and a ')' after the trailing blanks.
        if (k == j || e >= n || s[e] != ')')
            return false;
        for (const char* name : kCasts) {
            if (k - j == std::strlen(name) && strncasecmp(s.data() + j, name, k - j) == 0) {
                std::string text = "(" + std::string(name) + ")";
                for (char& ch : text)
                    ch = char(std::tolower((unsigned char)ch));
                push(TokKind::Op, i, e + 1 - i, text);
                i = e + 1;
                return true;
            }
        }
        return false;
    }

    void singleQuoted()
    {
        const size_t start = i++;
        std::string value;
        while (i < n && s[i] != '\'') {
            if (s[i] == '\\' && i + 1 < n && (s[i + 1] == '\'' || s[i + 1] == '\\')) {
                value += s[i + 1];
                i += 2;
                continue;
            }
            value += s[i++];
        }
        if (i < n)
            ++i;
        push(TokKind::Str, start, i - start, std::move(value));
    }

    // Decodes one escape of a double-quoted string at s[i] == '\\'.
    void escape(std::string& value)
    {
        // A backslash at the very end is treated as an escaped backslash.
        const char e = i + 1 < n ? s[i + 1] : '\\';
        i += 2;
        switch (e) {
        case 'n':
            value += '\n';
            return;
        case 't':
            value += '\t';
            return;
        case 'r':
            value += '\r';
            return;
        case 'v':
            value += '\v';
            return;
        case 'f':
            value += '\f';
            return;
        case 'e':
            value += '\x1b';
            return;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            // Takes up to three octal digits in all: "\101" gives 'A', and "\777" (511) is masked
            // to 255.
            int v = e - '0';
            for (int k = 0; k < 2 && i < n && s[i] >= '0' && s[i] <= '7'; ++k)
                v = v * 8 + (s[i++] - '0');
            value += char(v & 0xFF);
            return;
        }
        case 'x':
            // One or two hex digits: "\x41" gives 'A'. "\xg" falls through and is kept as the two
            // literal bytes "\x".
            if (i < n && hexValue(s[i]) >= 0) {
                int v = hexValue(s[i++]);
                if (i < n && hexValue(s[i]) >= 0)
                    v = v * 16 + hexValue(s[i++]);
                value += char(v);
                return;
            }
            break;
        case 'u':
            if (i < n && s[i] == '{') {
                size_t j = i + 1;
                unsigned long cp = 0;
                // With i on '{', j - i < 8 allows at most seven hex digits.
                while (j < n && hexValue(s[j]) >= 0 && j - i < 8)
                    cp = cp * 16 + unsigned(hexValue(s[j++]));
                if (j < n && s[j] == '}' && cp <= 0x10FFFF) {
                    appendUtf8(value, cp);
                    i = j + 1;
                    return;
                }
            }
            break;
        case '\\':
        case '$':
        case '"':
        case '`':
            // '"' and '`' are unescaped in every interpolated body, whichever delimiter it has.
            value += e;
            return;
        default:
            break;
        }
        // Unknown escapes keep both bytes, so "\q" stays "\q".
        value += '\\';
        value += e;
    }

    // The body of a double-quoted string, a heredoc or a backtick command up
    // to `close` (or the end marker found by `atEnd`), with "$var" and
    // "{$var}" kept as parts.
    template <typename AtEnd>
    void interpolated(std::string& value, std::vector<StrPart>& parts, bool& hasVars, AtEnd atEnd)
    {
        // escape() consumes the delimiter after a backslash, so "\"" does not end the string.
        while (i < n && !atEnd()) {
            const char c = s[i];
            if (c == '\\') {
                escape(value);
                continue;
            }
            const bool braced = c == '{' && i + 2 < n && s[i + 1] == '$' && isNameStart(s[i + 2]);
            if ((c == '$' && i + 1 < n && isNameStart(s[i + 1])) || braced) {
                size_t j = i + (braced ? 2 : 1);
                const size_t nameStart = j;
                while (j < n && isNameChar(s[j]))
                    ++j;
                // Parts start with a literal, possibly empty. "a$b c" gives {false,"a"},
                // {true,"b"}, and finishString later adds {false," c"}.
                if (!value.empty() || parts.empty())
                    parts.push_back({false, value});
                parts.push_back({true, s.substr(nameStart, j - nameStart)});
                value.clear();
                hasVars = true;
                // "$a[0]", "$a->b" and "{$a['x']}" make the piece unknown
                // but keep the variable, so taint still flows.
                if (braced && j < n && s[j] == '}') {
                    // "{$a}" closes cleanly, with the '}' consumed.
                    ++j;
                } else if (braced) {
                    // For a longer braced expression, the name is marked with "[]". The scan then
                    // skips to the matching brace, counting nesting, and gives up 4096 bytes after
                    // the '{'.
                    parts.back().text += "[]";
                    int depth = 1;
                    while (j < n && depth > 0 && j - i < 4096) {
                        if (s[j] == '{')
                            ++depth;
                        else if (s[j] == '}')
                            --depth;
                        ++j;
                    }
                } else if (j < n && (s[j] == '[' || (s[j] == '-' && j + 1 < n && s[j + 1] == '>'))) {
                    // Unbraced "$a[" or "$a->" marks the name, but the index or property text
                    // stays in the next literal.
                    parts.back().text += "[]";
                }
                i = j;
                continue;
            }
            value += c;
            ++i;
        }
    }

    void doubleQuoted(char quote)
    {
        const size_t start = i++;
        std::string value;
        std::vector<StrPart> parts;
        bool hasVars = false;
        // interpolated() checks i < n before calling this, so s[i] stays in range.
        interpolated(value, parts, hasVars, [&] { return s[i] == quote; });
        if (i < n)
            ++i;
        finishString(quote == '`' ? TokKind::Backtick : TokKind::Str, start, value, parts, hasVars);
    }

    void finishString(TokKind kind, size_t start, std::string& value, std::vector<StrPart>& parts,
                      bool hasVars)
    {
        // With variables, the token text is empty and the token carries the index of its parts in
        // out.parts.
        int index = -1;
        if (hasVars) {
            if (!value.empty())
                parts.push_back({false, value});
            index = int(out.parts.size());
            out.parts.push_back(std::move(parts));
            value.clear();
        }
        // len runs from the opening delimiter to i, past the closing delimiter when one was found.
        push(kind, start, i - start, std::move(value), index);
    }

    bool heredoc()
    {
        // Accepts <<<ID, <<<"ID" and <<<'ID'; the single-quoted form is copied without escapes or
        // interpolation.
        size_t j = i + 3;
        while (j < n && (s[j] == ' ' || s[j] == '\t'))
            ++j;
        char quote = 0;
        if (j < n && (s[j] == '\'' || s[j] == '"'))
            quote = s[j++];
        const size_t nameStart = j;
        while (j < n && isNameChar(s[j]))
            ++j;
        if (j == nameStart)
            return false;
        const std::string id = s.substr(nameStart, j - nameStart);
        if (quote && (j >= n || s[j] != quote))
            return false;
        if (quote)
            ++j;
        // The identifier must be followed directly by a line break. Any rejection returns false
        // before i moves.
        if (j >= n || (s[j] != '\n' && s[j] != '\r'))
            return false;
        const size_t start = i;
        i = j + 1;
        // A CRLF after the identifier is consumed as one line break.
        if (s[j] == '\r' && i < n && s[i] == '\n')
            ++i;
        // The closing name starts a line, perhaps indented, and is not
        // followed by a name character.
        auto atEnd = [&] {
            if (i != 0 && s[i - 1] != '\n')
                return false;
            size_t k = i;
            while (k < n && (s[k] == ' ' || s[k] == '\t'))
                ++k;
            // "  EOT;" ends the body, but "EOTX" does not, because a name character follows.
            return s.compare(k, id.size(), id) == 0 && (k + id.size() >= n || !isNameChar(s[k + id.size()]));
        };
        std::string value;
        std::vector<StrPart> parts;
        bool hasVars = false;
        if (quote == '\'') {
            while (i < n && !atEnd())
                value += s[i++];
        } else {
            interpolated(value, parts, hasVars, atEnd);
        }
        // The line break before the closing marker is not part of the value.
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        // Skips the closing marker's indentation and identifier. Text after it, such as ";", is
        // lexed as code.
        while (i < n && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        i = std::min(n, i + id.size());
        // Heredocs always give Str tokens, interpolated or not.
        finishString(TokKind::Str, start, value, parts, hasVars);
        return true;
    }

    const std::string& s;
    const size_t n;
    const size_t m_max;
    // The single cursor shared by every scanning method.
    size_t i = 0;
    Tokens out;
};

} // namespace

// codeFirst starts inside PHP code with no opening tag needed, e.g. for text decoded from a
// string.
Tokens tokenize(const std::string& text, bool codeFirst, size_t maxTokens)
{
    return Lexer(text, maxTokens).run(codeFirst);
}

} // namespace Php
