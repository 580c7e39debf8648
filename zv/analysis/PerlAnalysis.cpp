#include "LanguageAnalysers.h"
#include "PerlLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <vector>

// Follows what a Perl CGI receives from the request (param(), the query
// string, the posted body, HTTP headers) or a socket delivers, over plain
// assignments, loops and subroutine arguments, to the calls that run
// commands, evaluate code, include files or write and delete them.
namespace Analysis {

namespace {

enum Taint : unsigned
{
    Clean = 0,
    Web = 1, // the request
    Net = 2, // a socket the script opened
};

bool isWord(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The taint that reached one kind of sink, and the first call each kind of taint reached it at.
struct Sink
{
    unsigned taint = Clean;
    Place at[3]; // by Web, Net

    void add(unsigned t, size_t from, size_t to)
    {
        for (unsigned bit : {Web, Net})
            if ((t & bit) && !(taint & bit))
                at[bit] = {from, to - from};
        taint |= t;
    }
    const Place& where(unsigned bit) const { return at[bit]; }
};

struct Statement
{
    size_t begin = 0, end = 0;
    std::string sub; // the subroutine it belongs to, empty at file level
};

class PerlFlow
{
public:
    explicit PerlFlow(const std::string& source) : m_t(lexPerl(source)), s(m_t.text), k(m_t.kind)
    {
        m_cgi = s.find("CONTENT_LENGTH") != std::string::npos ||
                s.find("REQUEST_METHOD") != std::string::npos || s.find("use CGI") != std::string::npos;
    }

    Result run()
    {
        split();
        collectNames();
        // In a large program a guess over many assignments goes wrong too
        // often: there the sinks trust only variables set from the request
        // directly. Webshells are small.
        constexpr size_t kLargeProgram = 1500;
        for (int pass = 0; pass < 3; ++pass) {
            m_sinks = pass == 2;
            m_narrow = m_sinks && m_statements.size() > kLargeProgram;
            for (const Statement& st : m_statements)
                visit(st);
        }
        return findings();
    }

private:
    // Statements end at ';' and at block braces; hash subscripts and
    // anonymous hashes do not end them.
    void split()
    {
        std::vector<bool> blocks;
        std::vector<std::pair<std::string, size_t>> subs; // name and block depth
        size_t start = 0;
        auto close = [&](size_t at) {
            if (at > start)
                m_statements.push_back({start, at, subs.empty() ? std::string() : subs.back().first});
            start = at + 1;
        };
        for (size_t i = 0; i < s.size(); ++i) {
            if (k[i] != 'c')
                continue;
            const char c = s[i];
            if (c == ';') {
                close(i);
            } else if (c == '{') {
                const bool block = isBlockBrace(i);
                blocks.push_back(block);
                if (block) {
                    const std::string name = subName(start, i);
                    close(i);
                    if (!name.empty())
                        subs.emplace_back(name, blocks.size());
                }
            } else if (c == '}') {
                const bool block = blocks.empty() || blocks.back();
                if (block)
                    close(i);
                if (!subs.empty() && subs.back().second == blocks.size())
                    subs.pop_back();
                if (!blocks.empty())
                    blocks.pop_back();
            }
        }
        close(s.size());
    }

    bool isBlockBrace(size_t i) const
    {
        if (i == 0)
            return true;
        const char adjacent = s[i - 1];
        if (adjacent == '}' || adjacent == ']' || adjacent == '$' || adjacent == '@' || adjacent == '%')
            return false;
        if (adjacent == '>' && i >= 2 && s[i - 2] == '-')
            return false;
        if (isWord(adjacent)) {
            size_t w = i - 1;
            while (w > 0 && (isWord(s[w - 1]) || s[w - 1] == ':'))
                --w;
            if (w > 0 && (s[w - 1] == '$' || s[w - 1] == '@' || s[w - 1] == '%'))
                return false;
        }
        size_t p = i;
        while (p > 0 && std::isspace(static_cast<unsigned char>(s[p - 1])))
            --p;
        if (p == 0)
            return true;
        const char prev = s[p - 1];
        // An anonymous hash: = { ... }, ( { ... }, , { ... }, => { ... }.
        if (prev == ',' || prev == '(' || prev == '[' || (prev == '=' && !(p >= 2 && s[p - 2] == '=')) ||
            (prev == '>' && p >= 2 && s[p - 2] == '='))
            return false;
        if (p >= 6 && s.compare(p - 6, 6, "return") == 0)
            return false;
        return true;
    }

    std::string subName(size_t b, size_t e) const
    {
        const size_t at = findWord(b, e, "sub");
        if (at == std::string::npos)
            return {};
        size_t n = at + 3;
        while (n < e && std::isspace(static_cast<unsigned char>(s[n])))
            ++n;
        size_t m = n;
        while (m < e && (isWord(s[m]) || s[m] == ':'))
            ++m;
        return s.substr(n, m - n);
    }

    // Position of word in code between b and e, or npos.
    size_t findWord(size_t b, size_t e, const char* word) const
    {
        const size_t n = std::strlen(word);
        for (size_t i = b; i + n <= e; ++i) {
            if (k[i] != 'c' || s.compare(i, n, word) != 0)
                continue;
            if ((i > 0 && (isWord(s[i - 1]) || s[i - 1] == '$' || s[i - 1] == '@' || s[i - 1] == '%')) ||
                (i + n < s.size() && isWord(s[i + n])))
                continue;
            return i;
        }
        return std::string::npos;
    }

    // c within [b, e), or npos.
    size_t findIn(size_t b, size_t e, char c) const
    {
        if (b >= e)
            return std::string::npos;
        const void* at = std::memchr(s.data() + b, c, e - b);
        return at ? size_t(static_cast<const char*>(at) - s.data()) : std::string::npos;
    }

    // Sockets and subroutine names, wherever they are defined.
    void collectNames()
    {
        for (const Statement& st : m_statements) {
            const std::string name = subName(st.begin, st.end);
            if (!name.empty())
                m_subs.insert(name);
            for (const char* call : {"socket", "accept"}) {
                const size_t at = findWord(st.begin, st.end, call);
                if (at != std::string::npos) {
                    const std::string handle = firstArgument(at + std::strlen(call), st.end);
                    if (!handle.empty())
                        m_sockets.insert(handle);
                }
            }
            const std::string stmt = s.substr(st.begin, st.end - st.begin);
            if (stmt.find("IO::Socket") != std::string::npos || stmt.find("->accept") != std::string::npos) {
                const size_t eq = assignment(st.begin, st.end);
                if (eq != std::string::npos) {
                    const std::vector<std::string> lhs = assigned(st.begin, eq);
                    m_sockets.insert(lhs.begin(), lhs.end());
                }
            }
        }
    }

    // The handle or variable named first after a call: socket(SOCK, ...),
    // read(STDIN, ...), accept($c, ...).
    std::string firstArgument(size_t from, size_t e) const
    {
        size_t i = from;
        while (i < e && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '('))
            ++i;
        if (s.compare(i, 2, "my") == 0 && i + 2 < e && !isWord(s[i + 2]))
            i += 2;
        while (i < e &&
               (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '$' || s[i] == '*' || s[i] == '\\'))
            ++i;
        size_t j = i;
        while (j < e && (isWord(s[j]) || s[j] == ':'))
            ++j;
        return s.substr(i, j - i);
    }

    // The '=' of an assignment (also .= ||= and the like), or npos.
    size_t assignment(size_t b, size_t e) const
    {
        for (size_t i = b; i < e; ++i) {
            if (k[i] != 'c' || s[i] != '=')
                continue;
            const char next = i + 1 < s.size() ? s[i + 1] : ' ';
            const char prev = i > 0 ? s[i - 1] : ' ';
            if (next == '=' || next == '~' || next == '>')
                return std::string::npos; // a comparison or a pair list comes first
            if (prev == '=' || prev == '!' || prev == '<' || prev == '>')
                return std::string::npos;
            return i;
        }
        return std::string::npos;
    }

    // Whether an assignment's left side is a hash or array element.
    bool element(size_t b, size_t e) const
    {
        for (size_t i = b; i < e; ++i) {
            if (s[i] != '$')
                continue;
            size_t len = 0;
            variableAt(i, len);
            size_t n = i + len;
            while (n < e && s[n] == ' ')
                ++n;
            return n < e && (s[n] == '{' || s[n] == '[' || s.compare(n, 2, "->") == 0);
        }
        return false;
    }

    // The variables an assignment's left side names: all of a (list), else
    // the first one ($FORM{$key} = ... taints FORM only).
    std::vector<std::string> assigned(size_t b, size_t e) const
    {
        std::vector<std::string> names;
        const bool list = std::memchr(s.data() + b, '(', e - b) != nullptr;
        for (size_t i = b; i < e; ++i) {
            if (s[i] != '$' && s[i] != '@' && s[i] != '%')
                continue;
            size_t len = 0;
            const std::string name = variableAt(i, len);
            if (name.empty())
                continue;
            names.push_back(name);
            if (!list)
                break;
            i += len - 1;
        }
        return names;
    }

    // The name of the variable whose sigil is at i ($x, @x, %x, ${x}, $x{..}
    // and $x[..] all name x); len is what it spans.
    std::string variableAt(size_t i, size_t& len) const
    {
        size_t j = i + 1;
        if (j < s.size() && s[j] == '#')
            ++j;
        const bool braced = j < s.size() && s[j] == '{';
        if (braced)
            ++j;
        if (j < s.size() && s[j] == '$' && !braced)
            ++j; // $$ref
        size_t n = j;
        while (n < s.size() && (isWord(s[n]) || (s[n] == ':' && n + 1 < s.size() && s[n + 1] == ':'))) {
            if (s[n] == ':')
                ++n;
            ++n;
        }
        if (n == j) {
            len = 1;
            return {};
        }
        len = n - i + (braced && n < s.size() && s[n] == '}' ? 1 : 0);
        std::string name = s.substr(j, n - j);
        if (name.compare(0, 6, "main::") == 0)
            name.erase(0, 6);
        return name;
    }

    bool wordAt(size_t i, const char* word) const
    {
        const size_t n = std::strlen(word);
        return s.compare(i, n, word) == 0 && !(i > 0 && isWord(s[i - 1])) &&
               !(i + n < s.size() && isWord(s[i + n]));
    }

    bool followedByParen(size_t i) const
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        return i < s.size() && s[i] == '(';
    }

    // What request or socket data the code between b and e carries.
    // direct: only sources themselves, not variables that hold them.
    unsigned taintOf(size_t b, size_t e, const std::string& sub, bool direct = false) const
    {
        unsigned t = Clean;
        for (size_t i = b; i < e && t != (Web | Net); ++i) {
            const char kind = k[i];
            if (kind == 'q' || kind == 'r')
                continue;
            const char c = s[i];
            if (c == '$' || c == '@' || (c == '%' && kind == 'c')) {
                size_t len = 0;
                const std::string name = variableAt(i, len);
                if (name == "ENV") {
                    t |= environmentTaint(i + len);
                } else if (!name.empty() && !direct) {
                    const auto it = m_tainted.find(name);
                    if (it != m_tainted.end() && (!m_narrow || m_direct.count(name)))
                        t |= it->second;
                    if (name == "_" && (c == '@' || (i + len < e && s[i + len] == '[')) &&
                        m_taintedSubs.count(sub))
                        t |= m_taintedSubs.at(sub);
                }
                if (len > 1)
                    i += len - 1;
                continue;
            }
            if (kind != 'c')
                continue;
            if (c == '<' && i + 1 < e) {
                size_t j = i + 1;
                if (s[j] == '$')
                    ++j;
                size_t n = j;
                while (n < e && isWord(s[n]))
                    ++n;
                if (n > j && n < e && s[n] == '>') {
                    const std::string handle = s.substr(j, n - j);
                    if (handle == "STDIN" && m_cgi)
                        t |= Web;
                    else if (m_sockets.count(handle))
                        t |= Net;
                    else if (m_tainted.count(handle))
                        t |= m_tainted.at(handle);
                }
                continue;
            }
            if (!std::isalpha(static_cast<unsigned char>(c)) || (i > 0 && isWord(s[i - 1])))
                continue;
            for (const char* source : {"param", "url_param", "multi_param", "Vars", "upload", "cookie",
                                       "raw_cookie", "query_string", "path_info", "ReadParse"}) {
                if (wordAt(i, source) && (followedByParen(i + std::strlen(source)) ||
                                          (i >= 2 && s.compare(i - 2, 2, "->") == 0))) {
                    t |= Web;
                    break;
                }
            }
            if (wordAt(i, "recv") && i >= 2 && s.compare(i - 2, 2, "->") == 0)
                t |= Net;
            if (!sub.empty() && m_taintedSubs.count(sub) && wordAt(i, "shift"))
                t |= m_taintedSubs.at(sub);
            size_t n = i;
            while (n < e && isWord(s[n]))
                ++n;
            const std::string word = s.substr(i, n - i);
            const auto r = m_returnsTaint.find(word);
            if (r != m_returnsTaint.end() && (followedByParen(n) || (i > 0 && s[i - 1] == '&')))
                t |= r->second;
            // The script's own subroutines clean what they are given (or we
            // cannot tell): their arguments do not pass into the result.
            if (m_subs.count(word) && followedByParen(n)) {
                size_t p = s.find('(', n);
                int depth = 0;
                for (; p < e; ++p) {
                    if (k[p] != 'c')
                        continue;
                    if (s[p] == '(')
                        ++depth;
                    else if (s[p] == ')' && --depth == 0)
                        break;
                }
                n = std::min(p + 1, e);
            }
            i = n - 1;
        }
        return t;
    }

    // Whether the value of the expression at b starts with request or socket
    // data: what decides which program runs or which file is touched. A
    // value behind a fixed prefix ("$root/$name") does not.
    unsigned headOf(size_t b, size_t e, const std::string& sub, int depth = 0) const
    {
        size_t i = b;
        const size_t skipLimit = std::min(e, b + 256);
        while (i < skipLimit) {
            const char c = s[i];
            const bool literal = k[i] == 'i' || k[i] == 'x';
            if (std::isspace(static_cast<unsigned char>(c)) || (k[i] == 'c' && (c == '(' || c == '{')) ||
                (literal && (c == '"' || c == '`' || c == '|' || c == '<' || c == '>' || c == '+' ||
                             c == '&' || c == '-')))
                ++i;
            else if (literal && (s.compare(i, 2, "qq") == 0 || s.compare(i, 2, "qx") == 0) && i + 2 < e)
                i += 3;
            else
                break;
        }
        if (i >= e || depth > 4)
            return Clean;
        const char c = s[i];
        if (c == '$' || c == '@') {
            size_t len = 0;
            const std::string name = variableAt(i, len);
            if (name == "ENV")
                return environmentTaint(i + len);
            if (methodChainReads(i + len, e))
                return Web;
            if (name == "_" && (c == '@' || s.compare(i + len, 1, "[") == 0) && m_taintedSubs.count(sub))
                return m_taintedSubs.at(sub);
            const auto it = m_head.find(name);
            return it == m_head.end() ? Clean : it->second;
        }
        if (k[i] != 'c')
            return Clean;
        if (c == '<')
            return taintOf(i, std::min(e, i + 64), sub, true);
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return Clean;
        size_t n = i;
        while (n < e && (isWord(s[n]) || s[n] == ':'))
            ++n;
        const std::string word = s.substr(i, n - i);
        if (methodChainReads(n, e))
            return Web;
        for (const char* source : {"param", "url_param", "multi_param", "Vars", "upload", "cookie",
                                   "CGI::param", "query_string", "path_info"})
            if (word == source)
                return Web;
        if (word == "shift" && m_taintedSubs.count(sub))
            return m_taintedSubs.at(sub);
        const auto r = m_returnsTaint.find(word);
        if (r != m_returnsTaint.end())
            return r->second;
        if (m_subs.count(word))
            return Clean;
        // Builtins and decoders hand their argument's head on.
        static const char* const kPassOn[] = {"my",
                                              "our",
                                              "local",
                                              "scalar",
                                              "lc",
                                              "uc",
                                              "lcfirst",
                                              "ucfirst",
                                              "decode_base64",
                                              "uri_unescape",
                                              "unescape",
                                              "url_decode",
                                              "urldecode",
                                              "decode_utf8",
                                              "decode",
                                              "join",
                                              "split",
                                              "substr",
                                              "reverse",
                                              "chomp",
                                              "pack",
                                              "unpack",
                                              "MIME::Base64::decode_base64"};
        for (const char* pass : kPassOn) {
            if (word != pass)
                continue;
            size_t from = n;
            if (word == "split" || word == "join" || word == "pack" || word == "unpack") {
                const std::vector<std::pair<size_t, size_t>> args = arguments(n, e);
                if (args.size() < 2)
                    return Clean;
                from = args[1].first;
            }
            return headOf(from, e, sub, depth + 1);
        }
        return Clean;
    }

    // $q->param(...), CGI->new->param(...): a chain of calls reading the request.
    bool methodChainReads(size_t at, size_t e) const
    {
        while (at + 2 < e && s.compare(at, 2, "->") == 0) {
            at += 2;
            for (const char* source : {"param", "url_param", "multi_param", "upload", "cookie", "Vars"})
                if (wordAt(at, source))
                    return true;
            while (at < e && isWord(s[at]))
                ++at;
            if (at < e && s[at] == '(') {
                const size_t close = findIn(at, e, ')');
                at = close == std::string::npos ? e : close + 1;
            }
        }
        return false;
    }

    // A command the request decides: its head, or what follows a shell
    // separator inside it ("cd /tmp; $cmd").
    unsigned commandTaint(size_t b, size_t e, const std::string& sub) const
    {
        unsigned t = headOf(b, e, sub);
        auto separator = [&](size_t i) {
            return (k[i] == 'i' || k[i] == 'x') &&
                   (s[i] == ';' || s[i] == '|' || s[i] == '\n' || s[i] == '&');
        };
        for (size_t i = b; i < e && !t; ++i) {
            if (!separator(i))
                continue;
            while (i + 1 < e && (separator(i + 1) || s[i + 1] == ' ' || s[i + 1] == '\t'))
                ++i; // a run of separators is one
            t |= headOf(i + 1, e, sub);
        }
        return t;
    }

    // $ENV{...}: the request's own values only.
    unsigned environmentTaint(size_t at) const
    {
        if (at >= s.size() || s[at] != '{')
            return Clean;
        size_t i = at + 1;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\'' || s[i] == '"'))
            ++i;
        for (const char* key : {"QUERY_STRING", "HTTP_", "REQUEST_URI", "PATH_INFO", "PATH_TRANSLATED"})
            if (s.compare(i, std::strlen(key), key) == 0)
                return Web;
        return Clean;
    }

    void taint(const std::string& name, unsigned t)
    {
        if (t && !name.empty())
            m_tainted[name] |= t;
    }

    void setTaint(const std::string& name, unsigned t)
    {
        if (t)
            m_tainted[name] = t;
        else
            m_tainted.erase(name);
    }

    void visit(const Statement& st)
    {
        const size_t b = st.begin, e = st.end;
        // x = ..., my ($a, $b) = ..., $h{$k} .= ...
        const size_t eq = assignment(b, e);
        if (eq != std::string::npos) {
            const unsigned t = taintOf(eq + 1, e, st.sub);
            const bool direct = taintOf(eq + 1, e, st.sub, true) != Clean;
            const unsigned h = headOf(eq + 1, e, st.sub);
            const bool replaces = eq > 0 && std::strchr(".|&+-*/x^", s[eq - 1]) == nullptr;
            for (const std::string& name : assigned(b, eq)) {
                taint(name, t);
                if (direct)
                    m_direct.insert(name);
                // A plain scalar assignment replaces the head; a hash or
                // array element, or .= and the like, adds to it.
                if (replaces && !element(b, eq)) {
                    if (h)
                        m_head[name] = h;
                    else
                        m_head.erase(name);
                } else if (h) {
                    m_head[name] |= h;
                }
            }
        }
        size_t first = b;
        while (first < e && std::isspace(static_cast<unsigned char>(s[first])))
            ++first;
        // for my $x (@list), foreach (@list), while (<SOCK>)
        if (wordAt(first, "for") || wordAt(first, "foreach") || wordAt(first, "while")) {
            const void* open = std::memchr(s.data() + first, '(', e - first);
            const size_t paren = open ? size_t(static_cast<const char*>(open) - s.data()) : std::string::npos;
            if (paren != std::string::npos && paren < e) {
                const unsigned t = taintOf(paren, e, st.sub);
                std::string var = "_";
                for (size_t i = first; i < paren; ++i) {
                    if (s[i] == '$') {
                        size_t len = 0;
                        var = variableAt(i, len);
                        break;
                    }
                }
                if (eq == std::string::npos || !wordAt(first, "while")) {
                    if (var == "_")
                        setTaint(var, t); // $_ belongs to this loop alone
                    else
                        taint(var, t);
                    const unsigned h = headOf(paren, e, st.sub);
                    if (h)
                        m_head[var] = h;
                    else
                        m_head.erase(var);
                }
            }
        }
        for (size_t i = b; i < e; ++i) {
            if (k[i] != 'c' || !std::isalpha(static_cast<unsigned char>(s[i])) || (i > 0 && isWord(s[i - 1])))
                continue;
            size_t n = i;
            while (n < e && isWord(s[n]))
                ++n;
            const std::string word = s.substr(i, n - i);
            const bool method = i >= 2 && s.compare(i - 2, 2, "->") == 0;
            if (!method)
                call(word, i, n, st);
            i = n - 1;
        }
        // `...` and qx() run what they hold.
        if (m_sinks) {
            for (size_t i = b; i < e; ++i) {
                if (k[i] != 'x')
                    continue;
                size_t j = i;
                while (j < e && k[j] == 'x')
                    ++j;
                m_cmd.add(commandTaint(i, j, st.sub), i, j);
                i = j;
            }
        }
        // a regular expression match hands its captures on
        const char* match = static_cast<const char*>(memmem(s.data() + b, e - b, "=~", 2));
        if (match) {
            const size_t at = size_t(match - s.data());
            const unsigned t = taintOf(b, at, st.sub);
            // Captures hold the last match only.
            for (const char* capture : {"1", "2", "3", "4"})
                setTaint(capture, t);
        }
    }

    // A named call inside a statement: a source that fills its argument, a
    // sink, or one of the script's own subroutines.
    void call(const std::string& word, size_t at, size_t end, const Statement& st)
    {
        // A call's arguments are read within a bounded stretch, so a huge
        // statement (a minified script, a vast list) stays linear.
        constexpr size_t kMaxArguments = 4096;
        const size_t e = std::min(st.end, end + kMaxArguments);
        if (word == "read" || word == "sysread" || word == "recv") {
            const std::string handle = firstArgument(end, e);
            unsigned t = Clean;
            if (handle == "STDIN")
                t = m_cgi ? Web : Clean;
            else if (m_sockets.count(handle))
                t = Net;
            else if (m_tainted.count(handle))
                t = m_tainted.at(handle);
            const size_t comma = findIn(end, e, ',');
            if (t && comma < e) {
                taint(firstArgument(comma + 1, e), t);
                m_head[firstArgument(comma + 1, e)] |= t;
            }
            return;
        }
        if (word == "ReadParse") {
            taint("in", Web);
            m_head["in"] |= Web;
            const std::string named = firstArgument(end, e);
            if (!named.empty()) {
                taint(named, Web);
                m_head[named] |= Web;
            }
            return;
        }
        if (word == "push" || word == "unshift") {
            taint(firstArgument(end, e), taintOf(end, e, st.sub));
            const std::vector<std::pair<size_t, size_t>> args = arguments(end, e);
            if (args.size() >= 2) {
                const unsigned h = headOf(args[1].first, e, st.sub);
                if (h)
                    m_head[firstArgument(end, e)] |= h;
            }
            return;
        }
        if (word == "return" && !st.sub.empty()) {
            const unsigned t = taintOf(end, e, st.sub, true);
            if (t)
                m_returnsTaint[st.sub] |= t;
            return;
        }
        // A subroutine handed request data straight away (run(param('c')))
        // passes it on to its parameters. Through variables the guess grows
        // too wide in large programs, so only direct sources count.
        if (m_subs.count(word) && (followedByParen(end) || (at > 0 && s[at - 1] == '&'))) {
            const unsigned t = taintOf(end, e, st.sub, true);
            if (t)
                m_taintedSubs[word] |= t;
            return;
        }
        if (!m_sinks)
            return;
        // the call to the end of its statement
        const size_t stop = std::min(st.end, s.size());
        if (word == "system" || word == "exec") {
            if (!m_runs)
                m_runsAt = {at, stop - at};
            m_runs = true;
            m_cmd.add(programTaint(end, e, st.sub), at, stop);
        } else if (word == "readpipe") {
            m_cmd.add(commandTaint(end, e, st.sub), at, stop);
        } else if (word == "open2" || word == "open3") {
            const std::vector<std::pair<size_t, size_t>> args = arguments(end, e);
            if (args.size() >= 3)
                m_cmd.add(commandTaint(args[2].first, args[2].second, st.sub), at, stop);
        } else if (word == "dup2" || word == "fdopen") {
            if (namesSocket(end, e))
                m_stdOnSocket = true;
        } else if (word == "eval") {
            size_t n = end;
            while (n < e && std::isspace(static_cast<unsigned char>(s[n])))
                ++n;
            if (n < e && s[n] != '{')
                m_eval.add(commandTaint(end, e, st.sub), at, stop);
        } else if (word == "require" || word == "do") {
            size_t n = end;
            while (n < e && std::isspace(static_cast<unsigned char>(s[n])))
                ++n;
            if (n < e && s[n] != '{')
                m_include.add(headOf(end, e, st.sub), at, stop);
        } else if (word == "open" || word == "sysopen") {
            const std::string handle = firstArgument(end, e);
            if ((handle == "STDIN" || handle == "STDOUT" || handle == "STDERR") && namesSocket(end, e))
                m_stdOnSocket = true;
            openCall(end, e, st.sub, {at, stop - at});
        } else if (word == "print" || word == "printf" || word == "syswrite") {
            const std::string handle = firstArgument(end, e);
            // Only what goes to a file the request named counts (in the same sub:
            // handle names are reused).
            if (m_webWriteHandles.count(st.sub + '\x1f' + handle))
                m_writeContent.add(taintOf(end, e, st.sub), at, stop);
        } else {
            static const char* const kFileOps[] = {"unlink", "rmdir", "rename", "chmod",   "opendir", "mkdir",
                                                   "copy",   "move",  "chown",  "symlink", "truncate"};
            for (const char* op : kFileOps) {
                if (word != op)
                    continue;
                // The path, or for rename, copy and move either one.
                for (const auto& arg : arguments(end, e))
                    if (headOf(arg.first, arg.second, st.sub) & Web)
                        fileOp(word, {at, stop - at});
            }
        }
    }

    // open(FH, "cmd |"), open(my $fh, '-|', $cmd): a command; open(FH,
    // ">$path"): a file written; anything else: a file read.
    void openCall(size_t from, size_t e, const std::string& sub, const Place& call)
    {
        // The mode and path (or command): the second argument, or the third
        // after a separate mode.
        const std::vector<std::pair<size_t, size_t>> args = arguments(from, e);
        const size_t target = args.size() >= 3 ? 2 : 1;
        const unsigned t =
            args.size() > target ? commandTaint(args[target].first, args[target].second, sub) : Clean;
        bool pipe = false, write = false;
        for (size_t i = from; i < e; ++i) {
            if (k[i] != 'q' && k[i] != 'i')
                continue;
            size_t j = i;
            while (j < e && k[j] == k[i])
                ++j;
            const std::string literal = s.substr(i, j - i);
            if (literal.find('|') != std::string::npos)
                pipe = true;
            const size_t mode = literal.find_first_not_of("\"' \tqQ({");
            if (mode != std::string::npos && (literal[mode] == '>' || literal.compare(mode, 2, "+<") == 0))
                write = true;
            i = j;
        }
        if (pipe) {
            // open(FH, "-|", $program, @args) runs no shell either: only the
            // program counts, which is the third argument.
            m_cmd.add(t, call.offset, call.offset + call.length);
        } else if (write) {
            if (t & Web) {
                m_writePath.add(t, call.offset, call.offset + call.length);
                fileOp("write", call);
                m_webWriteHandles.insert(sub + '\x1f' + firstArgument(from, e));
            }
        } else if (t & Web) {
            fileOp("read", call);
        }
    }

    void fileOp(const std::string& op, const Place& call)
    {
        if (m_fileOps.insert(op).second && call.offset < m_fileOpsAt.offset)
            m_fileOpsAt = call;
    }

    // The top-level arguments of a call whose name ends at from.
    std::vector<std::pair<size_t, size_t>> arguments(size_t from, size_t e) const
    {
        std::vector<std::pair<size_t, size_t>> args;
        size_t i = from;
        while (i < e && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        const bool paren = i < e && s[i] == '(';
        if (paren)
            ++i;
        int depth = 0;
        size_t start = i;
        for (; i < e; ++i) {
            if (k[i] != 'c')
                continue;
            const char c = s[i];
            if (c == '(' || c == '[' || c == '{') {
                ++depth;
            } else if (c == ')' || c == ']' || c == '}') {
                if (depth == 0 && paren)
                    break;
                --depth;
            } else if (depth == 0 && (c == ',' || (c == '=' && i + 1 < e && s[i + 1] == '>'))) {
                args.emplace_back(start, i);
                start = i + (c == ',' ? 1 : 2);
            }
        }
        if (i > start)
            args.emplace_back(start, i);
        return args;
    }

    // system LIST and exec LIST run no shell: only the program counts;
    // exec {PROGRAM} LIST names it in a block.
    unsigned programTaint(size_t from, size_t e, const std::string& sub) const
    {
        size_t i = from;
        while (i < e && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i < e && s[i] == '{') {
            const size_t close = findIn(i, e, '}');
            return headOf(i + 1, std::min(close, e), sub);
        }
        const std::vector<std::pair<size_t, size_t>> args = arguments(from, e);
        if (args.size() > 1)
            return headOf(args[0].first, args[0].second, sub);
        return commandTaint(from, e, sub);
    }

    // Whether one of the script's sockets is named between from and e.
    bool namesSocket(size_t from, size_t e) const
    {
        for (size_t i = from; i < e; ++i) {
            if (!isWord(s[i]) || (i > 0 && isWord(s[i - 1])))
                continue;
            size_t n = i;
            while (n < e && isWord(s[n]))
                ++n;
            if (m_sockets.count(s.substr(i, n - i)))
                return true;
            i = n - 1;
        }
        return false;
    }

    Result findings() const
    {
        Result r;
        auto add = [&](bool confirmed, int score, const char* type, const char* advice, const char* rule,
                       const Place& at) {
            Finding f{confirmed, score, type, advice, rule};
            if (at.offset < s.size()) {
                // the lexer dropped comments and POD: back to the source
                f.offset = m_t.sourceOffset(at.offset);
                f.length = m_t.sourceOffset(at.offset + at.length) - f.offset;
            }
            r.findings.push_back(std::move(f));
        };
        const bool connects = s.find("PeerAddr") != std::string::npos ||
                              s.find("connect(") != std::string::npos ||
                              s.find("connect (") != std::string::npos;
        const char* socketType = connects ? "PerlReverseShell" : "PerlBindShell";
        // Handles saved first (open(SAVEOUT, ">&STDOUT")) are put back: a
        // debugger or a library running a child, not a shell handed away.
        const bool saved = s.find("&STDIN") != std::string::npos || s.find("&STDOUT") != std::string::npos ||
                           s.find("&STDERR") != std::string::npos;
        if (((m_cmd.taint | m_eval.taint) & Net) || (m_stdOnSocket && m_runs && !saved))
            add(true, 88, socketType, "通过网络连接接收并执行命令的Perl后门，请立即删除该文件并排查入侵途径",
                "zv_perl_socket_exec",
                (m_cmd.taint | m_eval.taint) & Net ? firstOf(m_cmd.where(Net), m_eval.where(Net)) : m_runsAt);
        if (m_cmd.taint & Web)
            add(true, 88, "PerlCmdShell", "把网页提交的内容当作系统命令执行的Perl木马，请立即删除该文件",
                "zv_perl_taint_exec", m_cmd.where(Web));
        if (m_eval.taint & Web)
            add(true, 90, "PerlEvalBackdoor", "用eval执行网页提交的Perl代码的后门，请立即删除该文件",
                "zv_perl_taint_eval", m_eval.where(Web));
        if (m_include.taint & Web)
            add(false, 55, "PerlFileInclude", "按网页提交的路径加载执行Perl文件，请人工核查",
                "zv_perl_taint_include", m_include.where(Web));
        // Saving what a form sends under a name it gives, or moving files the
        // request names, is what a content manager of a hundred subs does all
        // day; in a small script it is an uploader or a file manager.
        const bool application = m_subs.size() >= kApplicationSubs;
        if ((m_writePath.taint & Web) && (m_writeContent.taint & Web) && !application)
            add(true, 80, "PerlUploadBackdoor",
                "把网页提交的内容写到网页指定位置的Perl后门，请立即删除该文件", "zv_perl_taint_write",
                firstOf(m_writePath.where(Web), m_writeContent.where(Web)));
        size_t changes = 0;
        for (const char* op : {"unlink", "rmdir", "rename", "chmod", "write", "copy", "move", "chown",
                               "symlink", "truncate", "mkdir"})
            changes += m_fileOps.count(op);
        if (changes >= 2 && (m_fileOps.count("opendir") || m_fileOps.count("read")) && !application)
            add(true, 75, "PerlFileManager",
                "可浏览删除改名服务器文件的Perl网页文件管理木马，请立即删除该文件", "zv_perl_taint_files",
                m_fileOpsAt);
        return r;
    }

    PerlText m_t;
    const std::string& s;
    const std::string& k;
    bool m_cgi = false;
    bool m_sinks = false;
    bool m_stdOnSocket = false, m_runs = false;
    bool m_narrow = false;
    std::set<std::string> m_direct;
    std::vector<Statement> m_statements;
    static constexpr size_t kApplicationSubs = 100;
    std::set<std::string> m_subs, m_sockets, m_webWriteHandles, m_fileOps;
    std::map<std::string, unsigned> m_tainted, m_taintedSubs, m_returnsTaint;
    std::map<std::string, unsigned> m_head; // values that start with request or socket data
    Sink m_cmd, m_eval, m_include, m_writePath, m_writeContent;
    Place m_runsAt, m_fileOpsAt; // the first command run, the first file operation
};

} // namespace

Result analysePerl(const std::string& text, bool)
{
    PerlFlow flow(text);
    Result r = flow.run();
    std::string normalised = normalisePerl(text);
    if (normalised != text)
        r.normalised = std::move(normalised);
    return r;
}

} // namespace Analysis
