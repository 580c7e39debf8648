/*
 * Removes ColdFusion comments and joins "a" & "b" literals, recording in two Resumes how places in
 * the output lead back to places in the page. ColdFusionFlow then walks the lower-cased result
 * twice. The first pass only learns which variables take form, url, cookie or some cgi values. The
 * second pass also checks tags, cfscript calls and functions in expressions for sinks fed by such
 * values, and keeps where each kind of finding was first seen. analyseColdFusion passes each
 * finding's start and end through both maps back into the page's text.
 */
#include "ColdFusionAnalysis.h"

#include "LanguageAnalysers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

// Follows form, url and cookie values over <cfset>, <cfparam> and cfscript
// assignments to the tags and functions that run commands, evaluate code,
// run SQL, include templates or write, list and delete files.
namespace Analysis {

namespace {

bool isName(char c)
{
    // The '.' counts as part of a name, so form.cmd reads as one name and tainted() can match its
    // scope by prefix.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "a" & "b" -> "ab" (and the same with single quotes). Only short literals
// on one line count, so an apostrophe in the page's text cannot pair up
// with a quote far away.
std::string joinAmpersands(const std::string& text, Resumes* from)
{
    // Measured from the opening quote to the closing one. A longer span, or one cut by a newline,
    // is copied one character at a time as plain text.
    constexpr size_t kMaxLiteral = 200;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char q = text[i];
        if (q != '"' && q != '\'') {
            out += text[i++];
            continue;
        }
        // The nearest quote of the same kind or newline, whichever comes first. If the newline
        // comes first, there is no literal on this line.
        const size_t close = text.find_first_of(std::string(1, q) + "\n", i + 1);
        if (close == std::string::npos || text[close] != q || close - i > kMaxLiteral) {
            out += text[i++];
            continue;
        }
        // The closing quote is held back, so glued pieces land before the single quote added after
        // the loop.
        out.append(text, i, close - i); // the opening quote and the content
        size_t end = close;
        // Each round takes spaces or tabs, '&', spaces or tabs, then a literal with the same
        // quote. So "ab" & "cd" becomes "abcd": out gets "ab, then cd, then the closing quote.
        for (;;) {
            size_t j = end + 1;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            if (j >= text.size() || text[j] != '&')
                break;
            ++j;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            if (j >= text.size() || text[j] != q)
                break;
            const size_t next = text.find_first_of(std::string(1, q) + "\n", j + 1);
            if (next == std::string::npos || text[next] != q || next - j > kMaxLiteral)
                break;
            // Output offset out.size() resumes at input j + 1, the first content character of the
            // glued literal.
            if (from)
                from->mark(out.size(), j + 1);
            out.append(text, j + 1, next - j - 1); // glued on, its quotes gone
            end = next;
        }
        // Only when something was glued: the closing quote in the output stands for the last
        // literal's closing quote at end.
        if (from && end != close)
            from->mark(out.size(), end);
        out += q;
        i = end + 1;
    }
    return out;
}

class ColdFusionFlow
{
public:
    // Lower-casing each byte keeps the length, so offsets in s are those of the normalised text.
    // All needles below are written in lower case.
    explicit ColdFusionFlow(const std::string& normalised) : s(lower(normalised)) {}

    // A place in the normalised text, for the evidence of a finding.
    Result run()
    {
        // Twice, so that a value set after its first use is known.
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 only gathers tainted names. Pass 1 also reports, so a variable assigned below
            // its use still counts there.
            m_sinks = pass == 1;
            walk();
        }
        return findings();
    }

private:
    void walk()
    {
        // The closing-tag cache of query() is reset because each pass reads the page from its
        // start.
        m_queryClose = m_noQueryCloseAfter = std::string::npos;
        bool script = false;
        for (size_t i = 0; i < s.size(); ++i) {
            // The tag name is the run of letters after "<cf". For "<cfset x = url.a>" that is
            // "set", and n stops at the space.
            if (s[i] == '<' && s.compare(i, 3, "<cf") == 0) {
                const size_t end = tagEnd(i);
                size_t n = i + 3;
                while (n < end && std::isalpha(static_cast<unsigned char>(s[n])))
                    ++n;
                const std::string tag = s.substr(i + 3, n - i - 3);
                if (tag == "script") {
                    script = true;
                    i = end;
                    continue;
                }
                // From '<' through '>', cut at the text's end when the tag is never closed.
                m_tagAt = {i, std::min(end + 1, s.size()) - i};
                onTag(tag, n, end);
                i = end;
                continue;
            }
            if (script && s.compare(i, 11, "</cfscript>") == 0) {
                script = false;
                // Together with the loop's ++i, this steps past all 11 characters of the closing
                // tag.
                i += 10;
                continue;
            }
            if (script && (s[i] == ';' || s[i] == '{' || s[i] == '}' || s[i] == '\n')) {
                continue;
            }
            // A statement starts at a letter not preceded by a name character. Setting i to end -
            // 1 lets the loop's ++i land on the stop character, which the check above then skips.
            if (script && (i == 0 || !isName(s[i - 1])) && std::isalpha(static_cast<unsigned char>(s[i]))) {
                size_t end = statementEnd(i);
                onScript(i, end);
                i = end > i ? end - 1 : i;
            }
        }
        // Functions in expressions outside cfscript: <cfset x = evaluate(url.a)>,
        // #evaluate(form.b)#.
        if (m_sinks)
            functions(0, s.size());
    }

    // needle within [b, e), or npos: searches stay inside their statement.
    size_t findIn(size_t b, size_t e, const char* needle) const
    {
        // An empty, reversed or too short range, or one past the text, finds nothing.
        const size_t n = std::strlen(needle);
        if (e > s.size() || b >= e || e - b < n)
            return std::string::npos;
        const auto it =
            std::search(s.begin() + std::ptrdiff_t(b), s.begin() + std::ptrdiff_t(e), needle, needle + n);
        return it == s.begin() + std::ptrdiff_t(e) ? std::string::npos : size_t(it - s.begin());
    }

    // The first of the stop characters from `from` on that lies outside quotes.
    size_t endOutsideQuotes(size_t from, const char* stops) const
    {
        // Quotes toggle with no escapes, so an unclosed quote runs to the text's end. The c !=
        // '\0' test is needed because strchr also matches the stop string's terminator.
        char quote = 0;
        for (size_t i = from; i < s.size(); ++i) {
            const char c = s[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (std::strchr(stops, c) && c != '\0') {
                return i;
            }
        }
        return s.size();
    }

    size_t tagEnd(size_t from) const { return endOutsideQuotes(from, ">"); }
    // The '<' stops a cfscript statement before </cfscript> or any tag.
    size_t statementEnd(size_t from) const { return endOutsideQuotes(from, ";\n{}<"); }

    // The value of attribute name inside [b, e), with its bounds.
    bool attribute(size_t b, size_t e, const char* name, size_t& vb, size_t& ve) const
    {
        // The name must stand alone on both sides and be followed by optional spaces and '='. For
        // default="#url.b#", vb is at '#' and ve at the closing quote. A bare value runs to a
        // space or '/'.
        const size_t n = std::strlen(name);
        for (size_t i = b; i + n < e; ++i) {
            if (s.compare(i, n, name) != 0 || (i > b && isName(s[i - 1])) || isName(s[i + n]))
                continue;
            size_t j = i + n;
            while (j < e && s[j] == ' ')
                ++j;
            if (j >= e || s[j] != '=')
                continue;
            ++j;
            while (j < e && s[j] == ' ')
                ++j;
            if (j < e && (s[j] == '"' || s[j] == '\'')) {
                const char q = s[j];
                const size_t close = s.find(q, j + 1);
                vb = j + 1;
                // An unclosed quote, or one past the tag, ends the value at e.
                ve = std::min(close == std::string::npos ? e : close, e);
            } else {
                vb = j;
                ve = j;
                while (ve < e && s[ve] != ' ' && s[ve] != '/')
                    ++ve;
            }
            return true;
        }
        return false;
    }

    std::string attributeText(size_t b, size_t e, const char* name) const
    {
        size_t vb, ve;
        return attribute(b, e, name, vb, ve) ? s.substr(vb, ve - vb) : std::string();
    }

    bool attributeTainted(size_t b, size_t e, const char* name) const
    {
        size_t vb, ve;
        return attribute(b, e, name, vb, ve) && tainted(vb, ve);
    }

    static std::string unscoped(std::string name)
    {
        // The prefixes are tried in this order, so variables.x, variables.local.x and x all become
        // x.
        for (const char* scope : {"variables.", "local.", "request.", "this.", "arguments."})
            if (name.compare(0, std::strlen(scope), scope) == 0)
                name.erase(0, std::strlen(scope));
        return name;
    }

    // Whether the expression in [b, e) carries a request value.
    bool tainted(size_t b, size_t e) const
    {
        // Each name is tested once from its first letter. "form.cmd" and "form['cmd']" match.
        // "format.x" does not, since name[4] is 'a' and not '.'.
        for (size_t i = b; i < e; ++i) {
            if (!std::isalpha(static_cast<unsigned char>(s[i])) || (i > 0 && isName(s[i - 1])))
                continue;
            size_t n = i;
            while (n < e && isName(s[n]))
                ++n;
            const std::string name = s.substr(i, n - i);
            for (const char* scope : {"form", "url", "cookie"}) {
                const size_t l = std::strlen(scope);
                if (name.compare(0, l, scope) == 0 &&
                    ((name.size() > l && name[l] == '.') || (name.size() == l && n < e && s[n] == '[')))
                    return true;
            }
            // Request headers, the query string and the raw request body are input too.
            if (name.compare(0, 9, "cgi.http_") == 0 || name == "cgi.query_string" ||
                name == "gethttprequestdata")
                return true;
            // A variable earlier assigned from input, compared without its scope.
            if (m_tainted.count(unscoped(name)))
                return true;
            // Skips the rest of this name so its dotted parts are not tested on their own.
            i = n - 1;
        }
        return false;
    }

    void taint(std::string name)
    {
        name = unscoped(name);
        // x["a"] taints x as a whole: the index and anything after it are cut.
        const size_t bracket = name.find('[');
        if (bracket != std::string::npos)
            name.erase(bracket);
        if (!name.empty())
            m_tainted.insert(name);
    }

    // name = expression (cfset, cfscript, var name = ...).
    void assignmentIn(size_t b, size_t e)
    {
        // Reads an optional "var ", then a name that may carry brackets and quotes, then a single
        // '='. For " x = url.a" it taints x. A comparison such as "x == y" is ignored.
        size_t i = b;
        while (i < e && s[i] == ' ')
            ++i;
        if (s.compare(i, 4, "var ") == 0)
            i += 4;
        size_t n = i;
        while (n < e && (isName(s[n]) || s[n] == '[' || s[n] == ']' || s[n] == '"' || s[n] == '\''))
            ++n;
        size_t eq = n;
        while (eq < e && s[eq] == ' ')
            ++eq;
        // No name, no '=', or "==" means this statement is not an assignment.
        if (n == i || eq >= e || s[eq] != '=' || (eq + 1 < e && s[eq + 1] == '='))
            return;
        if (tainted(eq + 1, e))
            taint(s.substr(i, n - i));
    }

    void onTag(const std::string& tag, size_t b, size_t e)
    {
        // These tags spread taint in both passes. The sink checks below run only in the second.
        if (tag == "set") {
            assignmentIn(b, e);
        } else if (tag == "param") {
            if (attributeTainted(b, e, "default"))
                taint(attributeText(b, e, "name"));
        } else if (tag == "loop") {
            // When only one of index and item is present, the concatenation is that name.
            if (attributeTainted(b, e, "list") || attributeTainted(b, e, "array"))
                taint(attributeText(b, e, "index") + attributeText(b, e, "item"));
        }
        if (!m_sinks)
            return;
        if (tag == "execute") {
            // The request's words as arguments of a fixed tool are a report's year, not a command;
            // as arguments of a shell they are one.
            if (attributeTainted(b, e, "name") ||
                (attributeTainted(b, e, "arguments") && namesShell(attributeText(b, e, "name"))))
                set(m_cmd, m_cmdAt, m_tagAt);
        } else if (tag == "file") {
            const std::string action = attributeText(b, e, "action");
            const bool where = attributeTainted(b, e, "destination") || attributeTainted(b, e, "file") ||
                               attributeTainted(b, e, "source");
            // Uploading to a tainted destination, or writing tainted output to a tainted file,
            // counts as a write backdoor. Any other action on a tainted path counts as a file
            // operation named by its action.
            if ((action == "upload" || action == "uploadall") && attributeTainted(b, e, "destination"))
                set(m_upload, m_uploadAt, m_tagAt);
            else if ((action == "write" || action == "append") && attributeTainted(b, e, "file") &&
                     attributeTainted(b, e, "output"))
                set(m_upload, m_uploadAt, m_tagAt);
            else if (where && !action.empty())
                fileOp(action, m_tagAt);
        } else if (tag == "directory") {
            if (attributeTainted(b, e, "directory") || attributeTainted(b, e, "newdirectory"))
                fileOp("directory " + attributeText(b, e, "action"), m_tagAt);
        } else if (tag == "query") {
            if (attributeTainted(b, e, "datasource"))
                set(m_sql, m_sqlAt, m_tagAt);
            // The query body starts just after the tag's '>'.
            query(e + 1);
        } else if (tag == "http") {
            // A file fetched from a request-given address, or saved where the
            // request says: a remote shell pulled onto the server.
            const bool saves = !attributeText(b, e, "path").empty() || !attributeText(b, e, "file").empty();
            if (saves && (attributeTainted(b, e, "url") || attributeTainted(b, e, "path") ||
                          attributeTainted(b, e, "file")))
                set(m_upload, m_uploadAt, m_tagAt);
        } else if (tag == "include" || tag == "module") {
            if (attributeTainted(b, e, "template"))
                set(m_include, m_includeAt, m_tagAt);
        }
    }

    // The SQL of a <cfquery> is the request's own when it starts with a
    // request value: #form.sql#. A value inside a fixed statement is an
    // injection flaw, not a shell.
    void query(size_t from)
    {
        // The closing tag found for one query serves the ones before it, so
        // a page of unclosed queries is read once.
        if (m_queryClose == std::string::npos || m_queryClose < from) {
            // A search from an earlier or equal position already found no closing tag, so none
            // lies after from either.
            if (m_noQueryCloseAfter <= from)
                return;
            m_queryClose = findIn(from, s.size(), "</cfquery");
            if (m_queryClose == std::string::npos) {
                m_noQueryCloseAfter = from;
                return;
            }
        }
        const size_t close = m_queryClose;
        if (close == std::string::npos)
            return;
        size_t i = from;
        while (i < close && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        // Only a body that opens with '#': for <cfquery datasource="d">#form.sql#</cfquery>,
        // form.sql is tested between the two '#'.
        if (i < close && s[i] == '#') {
            const size_t hash = findIn(i + 1, close, "#");
            if (hash != std::string::npos && hash < close && tainted(i + 1, hash))
                set(m_sql, m_sqlAt, m_tagAt);
        }
    }

    void onScript(size_t b, size_t e)
    {
        assignmentIn(b, e);
        if (m_sinks)
            scriptCalls(b, e);
    }

    void scriptCalls(size_t b, size_t e)
    {
        // Each call name includes its '(' so a plain word with the same letters is not taken as a
        // call.
        static const struct
        {
            const char* name;
            int what; // 0 cmd, 1 write, 2 file op
        } kCalls[] = {{"cfexecute(", 0},       {"filewrite(", 1},      {"fileupload(", 1},
                      {"filedelete(", 2},      {"filemove(", 2},       {"filecopy(", 2},
                      {"fileread(", 2},        {"directorylist(", 2},  {"directorydelete(", 2},
                      {"directoryrename(", 2}, {"directorycreate(", 2}};
        for (const auto& call : kCalls) {
            // Only the first occurrence in the statement is checked. A not-found npos is also >=
            // e.
            const size_t at = findIn(b, e, call.name);
            if (at >= e || (at > 0 && isName(s[at - 1])))
                continue;
            // The arguments are taken from after the '(' to the statement's end.
            if (!tainted(at + std::strlen(call.name), e))
                continue;
            const Place here{at, e - at};
            if (call.what == 0)
                set(m_cmd, m_cmdAt, here);
            else if (call.what == 1)
                set(m_upload, m_uploadAt, here);
            else
                fileOp(call.name, here);
        }
    }

    // evaluate(), iif() and Java's exec() anywhere in the page.
    void functions(size_t b, size_t e)
    {
        // A Java exec() counts as a command only when the page also names Runtime or
        // ProcessBuilder.
        const bool runtime = s.find("java.lang.runtime") != std::string::npos ||
                             s.find("java.lang.processbuilder") != std::string::npos;
        static const struct
        {
            const char* name;
            bool command; // else code
        } kCalls[] = {{"evaluate(", false},
                      {"precisionevaluate(", false},
                      {"iif(", false},
                      {".exec(", true},
                      {"processbuilder(", true}};
        for (const auto& call : kCalls) {
            const size_t l = std::strlen(call.name);
            // Every occurrence is checked. ".exec(" skips the word-start check because its dot
            // already follows a name.
            for (size_t at = s.find(call.name, b); at < e; at = s.find(call.name, at + l)) {
                if (call.name[0] != '.' && at > 0 && isName(s[at - 1]))
                    continue;
                // Arguments end at the first ')' within 400 characters. For evaluate(url.a), end
                // is just past ')'. A nested call's ')' cuts the arguments early.
                const size_t limit = std::min(e, at + l + 400);
                const size_t close = findIn(at + l, limit, ")");
                const size_t end = std::min(close == std::string::npos ? limit : close + 1, limit);
                if (!tainted(at + l, end))
                    continue;
                const Place here{at, end - at};
                if (!call.command)
                    set(m_eval, m_evalAt, here);
                else if (runtime)
                    set(m_cmd, m_cmdAt, here);
            }
        }
    }

    // The first place stays. Later hits only confirm the flag.
    void set(bool& flag, Place& at, const Place& here)
    {
        if (!flag)
            at = here;
        flag = true;
    }

    void fileOp(const std::string& op, const Place& here)
    {
        // Only a distinct op can move the place, and only to a lower offset.
        if (m_fileOps.insert(op).second && here.offset < m_fileOpsAt.offset)
            m_fileOpsAt = here;
    }

    Result findings() const
    {
        Result r;
        auto add = [&](bool confirmed, int score, const char* type, const char* advice, const char* rule,
                       const Place& at) {
            r.findings.push_back({confirmed, score, type, advice, rule, at.offset, at.length});
        };
        if (m_cmd)
            add(true, 90, "CFMCmdShell", "执行网页提交的系统命令的ColdFusion木马，请立即删除该文件",
                "zv_cfm_taint_exec", m_cmdAt);
        if (m_eval)
            add(true, 90, "CFMEvalBackdoor", "用evaluate执行网页提交代码的ColdFusion后门，请立即删除该文件",
                "zv_cfm_taint_eval", m_evalAt);
        if (m_sql)
            add(true, 80, "CFMSqlShell", "执行网页提交的任意SQL语句的ColdFusion数据库木马，请立即删除该文件",
                "zv_cfm_taint_sql", m_sqlAt);
        if (m_upload)
            add(true, 82, "CFMUploadBackdoor",
                "把文件上传或写入到网页指定位置的ColdFusion后门，请立即删除该文件", "zv_cfm_taint_write",
                m_uploadAt);
        // One file operation alone is not enough: two distinct ones make a file manager.
        if (m_fileOps.size() >= 2)
            add(true, 75, "CFMFileManager",
                "可浏览删除改名服务器文件的ColdFusion文件管理木马，请立即删除该文件", "zv_cfm_taint_files",
                m_fileOpsAt);
        // An include is reported unconfirmed and with a lower score, for a person to check.
        if (m_include)
            add(false, 55, "CFMFileInclude", "按网页提交的路径包含模板，可执行任意上传的代码，请人工核查",
                "zv_cfm_taint_include", m_includeAt);
        return r;
    }

    const std::string s;
    bool m_sinks = false;
    // Offset of the closing </cfquery> last found, and the start of a search that found none.
    size_t m_queryClose = std::string::npos, m_noQueryCloseAfter = std::string::npos;
    // m_tainted holds names without scope or index. m_fileOps holds distinct action names.
    std::set<std::string> m_tainted, m_fileOps;
    bool m_cmd = false, m_eval = false, m_sql = false, m_upload = false, m_include = false;
    // where each flag was first set, and the tag being read
    Place m_cmdAt, m_evalAt, m_sqlAt, m_uploadAt, m_includeAt, m_fileOpsAt, m_tagAt;
};

} // namespace

std::string normaliseColdFusion(const std::string& source)
{
    // The maps are thrown away, so only the text comes back.
    Resumes joined, uncommented;
    return normaliseColdFusion(source, joined, uncommented);
}

std::string normaliseColdFusion(const std::string& source, Resumes& joined, Resumes& uncommented)
{
    std::string out;
    auto resume = [&](size_t i) { uncommented.mark(out.size(), i); };
    out.reserve(source.size());
    // The <!--- ---> comments nest. Their text is dropped, and the return to the page is marked
    // only when the outermost one closes.
    int depth = 0;
    bool script = false;
    for (size_t i = 0; i < source.size();) {
        if (source.compare(i, 5, "<!---") == 0) {
            ++depth;
            i += 5;
            continue;
        }
        if (depth > 0) {
            if (source.compare(i, 4, "--->") == 0) {
                --depth;
                i += 4;
                if (depth == 0)
                    resume(i);
            } else {
                ++i;
            }
            continue;
        }
        // The tags themselves are still copied. Only the state flips, which turns comment removal
        // on or off.
        if (source[i] == '<' && (strncasecmp(source.c_str() + i, "<cfscript", 9) == 0))
            script = true;
        else if (source[i] == '<' && strncasecmp(source.c_str() + i, "</cfscript", 10) == 0)
            script = false;
        if (script && source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 2;
            resume(i);
            continue;
        }
        if (script && source.compare(i, 2, "//") == 0 && (i == 0 || source[i - 1] != ':')) {
            while (i < source.size() && source[i] != '\n')
                ++i;
            resume(i);
            continue;
        }
        out += source[i++];
    }
    // Joining runs on the uncommented text, so joined maps into it and uncommented maps on into
    // the source.
    return joinAmpersands(out, &joined);
}

Result analyseColdFusion(const std::string& text, bool)
{
    Resumes joined, uncommented;
    std::string normalised = normaliseColdFusion(text, joined, uncommented);
    Result r = ColdFusionFlow(normalised).run();
    for (Finding& f : r.findings) {
        // A place past the normalised text keeps its offset unmapped.
        if (f.offset >= normalised.size())
            continue;
        // Each end passes through joined first, then through uncommented, the reverse of the order
        // the text was built.
        const size_t joinedStart = joined.map(f.offset, f.offset);
        const size_t start = uncommented.map(joinedStart, joinedStart);
        const size_t joinedEnd = joined.map(f.offset + f.length, f.offset + f.length);
        const size_t end = uncommented.map(joinedEnd, joinedEnd);
        // A start past the page becomes npos. An end not after the start gives length 0.
        f.offset = start < text.size() ? start : std::string::npos;
        f.length = end > start ? end - start : 0;
    }
    // The normalised text is attached only when it differs from the page.
    if (normalised != text)
        r.normalised = std::move(normalised);
    return r;
}

} // namespace Analysis
