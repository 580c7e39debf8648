/*
 * Builds a code-only copy of Perl source in one left-to-right pass over its bytes. Each kept byte
 * goes to PerlText.text, with a letter in PerlText.kind saying what it belongs to; comments, POD
 * blocks and everything from __END__ or __DATA__ on are dropped. The private Lexer holds the read
 * position, the output and any pending here-document, and run() sends each byte to a helper that
 * copies a whole literal, pattern or here-document body under its kind. Whenever bytes are
 * skipped, resume() records the output length against the source position, so sourceOffset can map
 * a text offset back. normalisePerl lexes the source, then joins concatenated literals in the
 * text.
 */
#include "PerlLexer.h"

#include "Decoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Analysis {

namespace {

// Bytes that can continue a Perl name. The cast to unsigned char keeps bytes above 0x7F from
// reaching isalnum as negative values.
bool isWord(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Only the four bracket pairs have a different closer; every other delimiter closes itself.
// delimited() relies on this to tell nesting literals such as q(a(b)c) from flat ones such as
// q/a/.
char closerOf(char open)
{
    switch (open) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case '<':
        return '>';
    default:
        return open;
    }
}

// Keeps a reference to the source, so the string must outlive run(); one Lexer serves a single
// run, since run() moves its output out.
class Lexer
{
public:
    explicit Lexer(const std::string& s) : m_s(s) {}

    // The checks run in a fixed order: line-start constructs, newline (which may open a pending
    // here-document body), comment, quotes, here-document marker, slash, word, $#, and finally a
    // plain code byte. Every branch consumes at least one byte, so the loop always ends.
    PerlText run()
    {
        m_out.text.reserve(m_s.size());
        m_out.kind.reserve(m_s.size());
        while (m_i < m_s.size()) {
            // When lineStart consumes, the loop restarts without reading a byte, so the line it
            // stopped at is checked for POD or __END__ again.
            if (atLineStart() && lineStart())
                continue;
            const char c = m_s[m_i];
            if (c == '\n') {
                emit(c, 'c');
                ++m_i;
                // A here-document body starts on the line after its marker, so it is copied right
                // after that line's newline is emitted and before anything else is read.
                if (!m_heredoc.empty())
                    hereDocument();
                continue;
            }
            // The comment's bytes are skipped up to the newline but the newline stays; the next
            // turn emits it as code, and resume() records the gap.
            if (c == '#' && commentStarts()) {
                while (m_i < m_s.size() && m_s[m_i] != '\n')
                    ++m_i;
                resume();
                continue;
            }
            // A quote glued to a word character is taken as part of a name (the old package
            // separator, as in Foo'bar), not as a string opener.
            if (c == '\'' && !(m_i > 0 && isWord(m_s[m_i - 1]))) {
                delimited(m_i, '\'', 'q', 1);
                continue;
            }
            if (c == '"') {
                delimited(m_i, '"', 'i', 1);
                continue;
            }
            if (c == '`') {
                delimited(m_i, '`', 'x', 1);
                continue;
            }
            // hereDocumentStarts emits the marker itself when it succeeds; otherwise the '<' falls
            // through to the checks below and is copied as code.
            if (c == '<' && hereDocumentStarts())
                continue;
            if (c == '/' && regexStarts()) {
                delimited(m_i, '/', 'r', 1);
                continue;
            }
            // A letter right after a word byte, a sigil, '&', '-' or '>' continues a name, a
            // variable ($s), a call, a file test (-s) or an arrow member (->y), so it cannot start
            // q//, s/// or tr///.
            if (std::isalpha(static_cast<unsigned char>(c)) &&
                !(m_i > 0 && (isWord(m_s[m_i - 1]) || m_s[m_i - 1] == '$' || m_s[m_i - 1] == '@' ||
                              m_s[m_i - 1] == '%' || m_s[m_i - 1] == '&' || m_s[m_i - 1] == '-' ||
                              m_s[m_i - 1] == '>'))) {
                // When quoteLike fails, the letters fall through to the copy below.
                if (quoteLike())
                    continue;
                // Copy the whole word: its letters can start nothing else.
                while (m_i < m_s.size() && isWord(m_s[m_i]))
                    emit(m_s[m_i++], 'c');
                continue;
            }
            // In $#array both bytes are copied here, so the '#' never reaches the comment check on
            // the next turn.
            if (c == '$' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '#') {
                emit(m_s[m_i++], 'c'); // $#array is no comment
                emit(m_s[m_i++], 'c');
                continue;
            }
            emit(c, 'c');
            ++m_i;
        }
        return std::move(m_out);
    }

private:
    // Records that output offset text.size() corresponds to source offset m_i; it is called right
    // after bytes were skipped, so later offsets shift by the skipped length.
    void resume() { m_out.resumes.mark(m_out.text.size(), m_i); }

    void emit(char c, char kind)
    {
        m_out.text += c;
        m_out.kind += kind;
    }

    // True at offset 0 and right after every newline.
    bool atLineStart() const { return m_i == 0 || m_s[m_i - 1] == '\n'; }

    // POD blocks and the end of the code; returns true when it consumed.
    bool lineStart()
    {
        // POD starts with '=' and a letter at a line start. Whole lines are skipped up to and
        // including one that starts with =cut, or to the end. For "=head1 X\nfoo\n=cut\ncode" the
        // lexer resumes at "code".
        if (m_s[m_i] == '=' && m_i + 1 < m_s.size() &&
            std::isalpha(static_cast<unsigned char>(m_s[m_i + 1]))) {
            size_t at = m_i;
            for (;;) {
                const size_t eol = m_s.find('\n', at);
                const bool cut = m_s.compare(at, 4, "=cut") == 0;
                at = eol == std::string::npos ? m_s.size() : eol + 1;
                if (cut || at >= m_s.size())
                    break;
            }
            m_i = at;
            resume();
            return true;
        }
        // Everything after these markers is data: the position jumps to the end with no resume
        // mark, since no text follows.
        if (m_s.compare(m_i, 7, "__END__") == 0 || m_s.compare(m_i, 8, "__DATA__") == 0) {
            m_i = m_s.size();
            return true;
        }
        return false;
    }

    // Reads the output rather than the source, so removed comments and POD do not count; with no
    // output yet it answers ';', so a slash at the very start opens a pattern.
    char previousNonSpace() const
    {
        size_t k = m_out.text.size();
        while (k > 0 && std::isspace(static_cast<unsigned char>(m_out.text[k - 1])))
            --k;
        return k == 0 ? ';' : m_out.text[k - 1];
    }

    // The word ending just before trailing whitespace in the output; empty when the last non-space
    // byte is not a word byte.
    std::string previousWord() const
    {
        size_t k = m_out.text.size();
        while (k > 0 && std::isspace(static_cast<unsigned char>(m_out.text[k - 1])))
            --k;
        size_t e = k;
        while (k > 0 && isWord(m_out.text[k - 1]))
            --k;
        return m_out.text.substr(k, e - k);
    }

    // A '#' counts as a comment only at the start, after whitespace or after this punctuation;
    // glued to anything else, such as a word or a sigil, it is copied as code.
    bool commentStarts() const
    {
        if (m_i == 0)
            return true;
        const char p = m_s[m_i - 1];
        return std::isspace(static_cast<unsigned char>(p)) || p == ';' || p == '{' || p == '}' || p == '(' ||
               p == ')' || p == ',';
    }

    // A slash starts a pattern where an operand is expected, a division
    // where an operand has just ended.
    bool regexStarts() const
    {
        // For "$x = /a/" the previous byte is '=', so a pattern starts; for "$a / 2" it is 'a',
        // and since "a" is not one of the listed words the slash is a division.
        const char p = previousNonSpace();
        if (std::strchr("(,{};=!~&|?:[", p))
            return true;
        static const char* const kWords[] = {"split", "grep",   "if",    "unless", "and", "or",
                                             "not",   "return", "while", "until",  "when"};
        const std::string w = previousWord();
        for (const char* k : kWords)
            if (w == k)
                return true;
        return false;
    }

    // Copies a literal opened at `at` by `open` (parts: 1, or 2 for s/// and
    // tr///) and marks it with kind.
    void delimited(size_t at, char open, char kind, int parts)
    {
        // Bytes between the read position and the opening delimiter keep the literal's kind too:
        // for "qq (" the operator name and the space are marked 'i' along with the bracket.
        while (m_i < at)
            emit(m_s[m_i++], kind);
        for (int part = 0; part < parts; ++part) {
            // For bracketed forms such as s{a}{b}, the second part has its own opener after
            // optional whitespace. For s/a/b/ the closing '/' of the first part also opens the
            // second, so no extra opening byte is emitted for it.
            if (part > 0 && open != closerOf(open)) {
                // s{...}{...}: the second part has its own brackets.
                while (m_i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_i])))
                    emit(m_s[m_i++], kind);
                // An operator cut off at the end of the input keeps what was copied and stops.
                if (m_i >= m_s.size())
                    return;
                open = m_s[m_i];
            }
            const char close = closerOf(open);
            if (part == 0 || open != close)
                emit(m_s[m_i++], kind); // the opening delimiter
            // depth counts nested bracket pairs; with a self-closing delimiter the first unescaped
            // closer ends the part.
            int depth = 1;
            while (m_i < m_s.size()) {
                const char c = m_s[m_i];
                // A backslash and the byte after it are copied together, so \/ or \) never close
                // the literal.
                if (c == '\\' && m_i + 1 < m_s.size()) {
                    emit(m_s[m_i++], kind);
                    emit(m_s[m_i++], kind);
                    continue;
                }
                emit(c, kind);
                ++m_i;
                // With brackets, a closer only ends the part once it balances the opener: q(a(b)c)
                // ends at the final ')'.
                if (c == close && open != close && --depth == 0)
                    break;
                if (c == open && open != close)
                    ++depth;
                else if (c == close && open == close)
                    break;
            }
        }
        // Modifiers (s///eg) stay with the literal.
        while (m_i < m_s.size() && std::isalpha(static_cast<unsigned char>(m_s[m_i])) && kind == 'r')
            emit(m_s[m_i++], kind);
    }

    // q qq qw qr qx m s tr y followed by a delimiter.
    bool quoteLike()
    {
        // The whole word at the read position is taken, and only an exact operator name matches,
        // so "qqx" or "sub" fail and are copied as a plain word.
        size_t e = m_i;
        while (e < m_s.size() && isWord(m_s[e]))
            ++e;
        const std::string word = m_s.substr(m_i, e - m_i);
        int parts = 0;
        char kind = 'q';
        if (word == "q" || word == "qw")
            parts = 1, kind = 'q';
        else if (word == "qq")
            parts = 1, kind = 'i';
        else if (word == "qx")
            parts = 1, kind = 'x';
        else if (word == "m" || word == "qr")
            parts = 1, kind = 'r';
        else if (word == "s")
            parts = 2, kind = 'r';
        else if (word == "tr" || word == "y")
            parts = 2, kind = 'q';
        else
            return false;
        // Only spaces and tabs may stand between the operator and its delimiter; a newline is
        // rejected by the whitespace test below.
        size_t d = e;
        while (d < m_s.size() && (m_s[d] == ' ' || m_s[d] == '\t'))
            ++d;
        if (d >= m_s.size())
            return false;
        // e.g. "s => 1" finds '=' and fails, "y;" finds ';' and fails, while "s{a}{b}" finds '{'
        // and succeeds.
        const char open = m_s[d];
        // Not a delimiter: a hash key (s => 1), an assignment, a call's end.
        if (isWord(open) || std::isspace(static_cast<unsigned char>(open)) || open == '=' || open == ',' ||
            open == ';' || open == ')' || open == ']' || open == '}' || open == '>' ||
            (open == '#' && d > e) || (open == '-' && m_s.compare(d, 2, "->") == 0))
            return false;
        // Copying starts at the operator word itself, so the word and the delimiter get the
        // literal's kind.
        delimited(d, open, kind, parts);
        return true;
    }

    // <<"TAG", <<'TAG', <<TAG, <<~TAG: the body starts on the next line.
    bool hereDocumentStarts()
    {
        // "<<~" marks an indented form; an optional quote follows before the tag.
        if (m_s.compare(m_i, 2, "<<") != 0)
            return false;
        size_t k = m_i + 2;
        if (k < m_s.size() && m_s[k] == '~')
            ++k;
        char quote = 0;
        if (k < m_s.size() && (m_s[k] == '"' || m_s[k] == '\''))
            quote = m_s[k++];
        const size_t start = k;
        while (k < m_s.size() && isWord(m_s[k]))
            ++k;
        // A missing tag, or an unquoted tag that starts with neither an upper-case letter nor '_',
        // means a shift: in "$a << $b" a space follows "<<", and in "$x<<count" the tag is
        // lower-case.
        if (k == start ||
            (!quote && !std::isupper(static_cast<unsigned char>(m_s[start])) && m_s[start] != '_'))
            return false;
        // Setting the tag makes the next newline in run() copy the body.
        m_heredoc = m_s.substr(start, k - start);
        // The byte right after "<<" is '~' only for the indented form.
        m_heredocIndented = m_s[m_i + 2] == '~';
        // Only a single-quoted tag gives a body that does not interpolate.
        m_heredocKind = quote == '\'' ? 'q' : 'i';
        if (quote && k < m_s.size() && m_s[k] == quote)
            ++k;
        // The marker itself, up to and including a closing quote, stays code; the body is copied
        // later.
        while (m_i < k)
            emit(m_s[m_i++], 'c');
        return true;
    }

    // Reads the body line by line from the read position. A trailing \r is dropped and, for <<~,
    // the leading blanks too, before the line is compared with the tag. The terminator line and
    // its newline are marked code, body lines get the here-document's kind. Without a terminator
    // the body runs to the end of the input.
    void hereDocument()
    {
        while (m_i < m_s.size()) {
            size_t eol = m_s.find('\n', m_i);
            if (eol == std::string::npos)
                eol = m_s.size();
            std::string line = m_s.substr(m_i, eol - m_i);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (m_heredocIndented)
                line.erase(0, line.find_first_not_of(" \t") == std::string::npos
                                  ? line.size()
                                  : line.find_first_not_of(" \t"));
            const bool end = line == m_heredoc;
            while (m_i < eol)
                emit(m_s[m_i++], end ? 'c' : m_heredocKind);
            if (m_i < m_s.size())
                emit(m_s[m_i++], end ? 'c' : m_heredocKind);
            if (end)
                break;
        }
        // Cleared so that the next newline does not start another body.
        m_heredoc.clear();
    }

    // The source being lexed; borrowed, not owned.
    const std::string& m_s;
    size_t m_i = 0;
    PerlText m_out;
    // The tag of the pending here-document; empty when none is pending.
    std::string m_heredoc;
    bool m_heredocIndented = false;
    char m_heredocKind = 'i';
};

} // namespace

// Translates an offset in text back to the source through the marks resume() recorded.
size_t PerlText::sourceOffset(size_t at) const
{
    return resumes.map(at, at);
}

PerlText lexPerl(const std::string& source)
{
    return Lexer(source).run();
}

std::string normalisePerl(const std::string& source)
{
    // Only text is passed on: the kind letters from lexing are discarded here.
    return Decoder::joinConcatenation(lexPerl(source).text);
}

} // namespace Analysis
