/*
 * Follows client input through the tokens of a JSP page's Java and reports the dangerous uses it
 * reaches, such as command execution, loading classes from bytes, file writes under client-given
 * names, tunnels and JNDI lookups. Flow first indexes the tokens: bracket partners, where each
 * expression ends, the page's own method declarations and every word used. It then reruns
 * computeFlags() and propagate() until no new name is tainted. It keeps per-token prefix counts,
 * so any span can be asked in constant time whether it holds tainted tokens or file streams. This
 * runs twice, first with only the input a client names directly and then also with what upload
 * libraries and stored attributes return, and sinks() reads both results to build the findings.
 */
#include "JspFlow.h"

#include "LanguageAnalysers.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Analysis::Jsp {

namespace {

// Passes over the page until no new name is tainted; real pages settle in
// two or three.
constexpr int kMaxPasses = 8;
// Receivers and short spans are searched for a name this far.
constexpr size_t kMaxLook = 64;

// Compares s with each listed name in turn, exactly and case-sensitively; false for an empty list.
bool oneOf(const std::string& s, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (s == n)
            return true;
    return false;
}

// Words that may stand before "(" without being a call or a method declaration. findMethods()
// skips them, so if (...) { or catch (...) { is not taken for a method. requestHandedOver() skips
// them, so a request inside if (...) is not treated as handed to a library.
const std::initializer_list<const char*> kKeywords = {
    "if", "for",  "while", "switch", "catch", "synchronized", "return", "new",  "try",
    "do", "else", "throw", "super",  "this",  "case",         "assert", "class"};

// Request methods whose result is client input, whatever the receiver's name.
const std::initializer_list<const char*> kInputMethods = {
    "getParameter", "getParameterValues", "getParameterMap", "getParameterNames", "getHeader",
    "getHeaders",   "getQueryString",     "getCookies",      "getPart",           "getParts"};
// Input only when called on the request itself (a process or socket has them too).
const std::initializer_list<const char*> kBodyMethods = {"getInputStream", "getReader"};

// Calls that store their argument in the receiver.
const std::initializer_list<const char*> kMutators = {
    "write", "append", "add",    "put",    "insert", "update", "setProperty", "addElement",
    "push",  "offer",  "putAll", "addAll", "set",    "concat", "doFinal",     "init"};
// Calls that fill their first argument from the receiver.
const std::initializer_list<const char*> kReaders = {"read", "readFully"};
// Calls that put their arguments into a file stream.
const std::initializer_list<const char*> kWriteMethods = {
    "write", "print",   "println", "append", "writeBytes", "writeChars", "writeUTF",
    "info",  "warning", "severe",  "fine",   "log",        "printf",     "format"};
// Constructors that open a file by the name in their first argument.
const std::initializer_list<const char*> kFileOpeners = {
    "FileOutputStream", "FileWriter", "RandomAccessFile", "PrintWriter", "PrintStream", "FileHandler"};

// Every name spanHas() looks for, so that spans without any are passed over.
const std::initializer_list<const char*> kSpanNames = {"HttpServletRequest",
                                                       "ServletRequest",
                                                       "getRequest",
                                                       "getPart",
                                                       "getParts",
                                                       "parseRequest",
                                                       "FileItem",
                                                       "getRuntime",
                                                       "Socket",
                                                       "SocketChannel",
                                                       "AsynchronousSocketChannel",
                                                       "File",
                                                       "Paths",
                                                       "Path"};

// Advice attached to the findings; each text is used by exactly one report in sinks(), matching
// its finding type.
const char* const kAdviceCmd = "执行外部提交的系统命令的JSP木马，请立即删除该文件并排查入侵途径";
const char* const kAdviceReflection = "通过反射调用命令执行的JSP木马，请立即删除该文件";
const char* const kAdviceScript = "用脚本引擎执行外部提交代码的JSP后门，请立即删除该文件";
const char* const kAdviceLoader =
    "接收字节码并在内存中加载执行的JSP后门（冰蝎、哥斯拉一类），请立即删除该文件";
const char* const kAdviceWriter = "把外部提交内容写成服务器文件的JSP后门，请立即删除该文件";
const char* const kAdviceFiles = "按外部提交的路径浏览并修改服务器文件的JSP管理木马，请立即删除该文件";
const char* const kAdviceTunnel = "把外部请求转发到内网主机的JSP隧道木马，请立即删除该文件并排查内网";
const char* const kAdviceProbe = "按外部提交的地址连接其他主机的JSP页面，常见于探测内网的木马，请人工核查";
const char* const kAdviceSql = "按外部提交的连接串和语句操作数据库的JSP木马，请立即删除该文件并检查数据库";
const char* const kAdviceEl = "把外部提交内容当作表达式执行的JSP后门，请立即删除该文件";
const char* const kAdviceJndi = "按外部提交的名称做JNDI查找的JSP后门，可被用来加载远程代码，请立即删除该文件";
const char* const kAdviceDeserialize = "直接反序列化外部提交数据的JSP页面，可被用来执行任意代码，请人工核查";

// A place in the code, for the evidence of a finding.
class Flow
{
public:
    // matchBrackets() must run first, because findMethods() relies on call() and splitArgs(),
    // which read m_match.
    explicit Flow(const std::vector<Token>& t) : m_t(t), m_n(t.size())
    {
        matchBrackets();
        findMethods();
        for (size_t i = 0; i < m_n; ++i) {
            // Words include string contents, so has("java.lang.Runtime") is true for a page that
            // names the class only in a string, as passed to Class.forName.
            if (m_t[i].kind == Token::Ident || m_t[i].kind == Token::String)
                m_words.insert(m_t[i].text);
            // HttpServletRequest r: parameters and locals holding the request
            if (m_t[i].kind == Token::Ident && oneOf(m_t[i].text, {"HttpServletRequest", "ServletRequest"}) &&
                i + 1 < m_n && m_t[i + 1].kind == Token::Ident && !punct(i + 2, "."))
                m_requestVars.insert(m_t[i + 1].text);
        }
        // request is the implicit object of every JSP page, so it is a request name even when
        // nothing declares it.
        m_requestVars.insert("request");
        // Prefix counts of kSpanNames identifiers with n+1 entries: entry b minus entry a counts
        // them in tokens a..b-1, which lets spanHas() skip a span without scanning it.
        m_markedSum.assign(m_n + 1, 0);
        for (size_t i = 0; i < m_n; ++i)
            m_markedSum[i + 1] = m_markedSum[i] + (isIdent(i) && oneOf(m_t[i].text, kSpanNames) ? 1 : 0);
    }

    // The snapshots taken between the passes are what direct(), directFileSink() and
    // m_directFileVars answer later. Names tainted in the first pass stay tainted, so the second
    // pass only adds to them.
    std::vector<Finding> run()
    {
        // First the input a client names directly (parameters, headers,
        // cookies, the raw body), then also what upload libraries hand back:
        // a file stored under the name its uploader gave is ordinary upload
        // code, a file stored under a path from a parameter is not.
        fixedPoint();
        m_directSum = m_taintSum;
        m_directSinkSum = m_sinkSum;
        m_directFileVars = m_fileVars;
        // From here isSource() accepts getPart and getParts, requestHandedOver() fires, and
        // attribute read-backs count as input.
        m_viaLibraries = true;
        fixedPoint();
        return sinks();
    }

private:
    // Each pass first turns the current name sets into per-token flags, then lets propagate() grow
    // the sets from those flags. The loop ends after a pass that adds nothing, or after kMaxPasses
    // passes.
    void fixedPoint()
    {
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            computeFlags();
            m_changed = false;
            propagate();
            if (!m_changed)
                break;
        }
        // Rebuilt once more so the sums also reflect what the last propagate() added; the
        // snapshots and sinks() read them.
        computeFlags();
    }

    // ---- token helpers
    bool punct(size_t i, const char* s) const { return i < m_n && m_t[i].is(Token::Punct, s); }
    bool ident(size_t i, const char* s) const { return i < m_n && m_t[i].is(Token::Ident, s); }
    bool isIdent(size_t i) const { return i < m_n && m_t[i].kind == Token::Ident; }
    bool has(const char* word) const { return m_words.count(word) > 0; }
    // a member access x.name, unless it is this.name
    bool member(size_t i) const { return i >= 2 && punct(i - 1, ".") && !ident(i - 2, "this"); }
    // A call is a name followed by a "(" that has a matching ")" after it. argsEnd() gives that
    // ")" and is only meaningful once call() is true.
    bool call(size_t i) const { return isIdent(i) && punct(i + 1, "(") && m_match[i + 1] > 0; }
    size_t argsEnd(size_t i) const { return size_t(m_match[i + 1]); }
    // new X(...) or new java.io.X(...)
    bool constructed(size_t i) const
    {
        // Walks back over a qualified name: for new java.io.File(x) with i at File, j steps back
        // to java, and the token before java is new.
        size_t j = i;
        while (j >= 2 && punct(j - 1, ".") && isIdent(j - 2))
            j -= 2;
        return j > 0 && ident(j - 1, "new");
    }

    void matchBrackets()
    {
        m_match.assign(m_n, -1);
        // m_match holds each bracket's partner index, or -1 when unmatched. m_openParen holds, for
        // each token, the innermost open bracket around it when that bracket is "(", else -1; for
        // a ")" it is its own "(".
        m_openParen.assign(m_n, -1);
        std::vector<size_t> stack;
        for (size_t i = 0; i < m_n; ++i) {
            if (!stack.empty() && punct(stack.back(), "("))
                m_openParen[i] = long(stack.back());
            if (m_t[i].kind != Token::Punct || m_t[i].text.size() != 1)
                continue;
            const char c = m_t[i].text[0];
            if (c == '(' || c == '[' || c == '{') {
                stack.push_back(i);
            } else if (c == ')' || c == ']' || c == '}') {
                const char open = c == ')' ? '(' : c == ']' ? '[' : '{';
                // unwind to the matching opener; a stray closer is ignored
                size_t depth = stack.size();
                // Openers of another kind on the way are dropped along with the match: in ( a [ b
                // ) the ( and ) pair up and the [ stays unmatched.
                while (depth > 0 && m_t[stack[depth - 1]].text[0] != open)
                    --depth;
                // Gives up when no opener of this kind is open, or when more than 8 other openers
                // lie above it; the stack is then left as it was.
                if (depth == 0 || stack.size() - depth > 8)
                    continue;
                const size_t o = stack[depth - 1];
                stack.resize(depth - 1);
                m_match[o] = long(i);
                m_match[i] = long(o);
            }
        }
        // The next ";" "," or closer at each token's own level, right to left.
        m_stop.assign(m_n, m_n);
        // Example: in f ( a , b ) ; the stop of f is the stop of the token after ")", which is the
        // ";", while the stop of a is the ",". An unmatched opener just takes its neighbour's
        // stop.
        for (size_t i = m_n; i-- > 0;) {
            const Token& t = m_t[i];
            const char c = t.kind == Token::Punct && t.text.size() == 1 ? t.text[0] : 0;
            if (c == ';' || c == ',' || c == ')' || c == ']' || c == '}')
                m_stop[i] = i;
            else if ((c == '(' || c == '[' || c == '{') && m_match[i] > long(i))
                m_stop[i] = size_t(m_match[i]) + 1 < m_n ? m_stop[size_t(m_match[i]) + 1] : m_n;
            else
                m_stop[i] = i + 1 < m_n ? m_stop[i + 1] : m_n;
        }
    }

    // Where an expression starting at from ends: ";" "," or a closer at its
    // own level.
    size_t exprEnd(size_t from) const { return from < m_n ? m_stop[from] : m_n; }

    // The arguments between "(" at open and its ")" split at top-level commas.
    std::vector<std::pair<size_t, size_t>> splitArgs(size_t open) const
    {
        // Empty for f() and for an unmatched "(": when ")" follows "(" directly, a equals close
        // and the loop never runs. Each pair is [first, end), where end is the comma or the ")".
        // f(a, g(b, c)) gives two arguments, because the inner comma sits inside g's own brackets.
        std::vector<std::pair<size_t, size_t>> args;
        if (m_match[open] <= long(open))
            return args;
        const size_t close = size_t(m_match[open]);
        size_t a = open + 1;
        while (a < close) {
            size_t e = std::min(exprEnd(a), close);
            args.push_back({a, e});
            a = e + 1;
        }
        return args;
    }

    // The first token of the receiver chain that ends at r (a.b(c).d[e]).
    size_t chainStart(size_t r) const
    {
        // Example: for a.b(c).d with r at d, the walk goes from d across "." to ")", jumps to its
        // "(", steps onto b and crosses "." to a. (x).y stops at the "(", and new X(...) stops at
        // new.
        size_t j = r;
        for (size_t steps = 0; steps < kMaxLook; ++steps) {
            if ((punct(j, ")") || punct(j, "]")) && m_match[j] >= 0 && m_match[j] < long(j)) {
                j = size_t(m_match[j]);
                if (j > 0 && isIdent(j - 1))
                    --j;
                else
                    return j; // a parenthesised expression or cast
            }
            if (j > 0 && ident(j - 1, "new")) {
                --j;
                return j;
            }
            if (j >= 2 && punct(j - 1, ".")) {
                j -= 2;
                continue;
            }
            return j;
        }
        return j;
    }

    // The prefix test only tells whether some kSpanNames word lies in [a,b), so names must be
    // drawn from kSpanNames or they are never found. The scan then looks at no more than kMaxLook
    // tokens from a.
    bool spanHas(size_t a, size_t b, std::initializer_list<const char*> names) const
    {
        if (b <= a || m_markedSum[std::min(b, m_n)] == m_markedSum[std::min(a, m_n)])
            return false; // none of the names looked for is there
        for (size_t i = a; i < b && i < a + kMaxLook; ++i)
            if (m_t[i].kind == Token::Ident && oneOf(m_t[i].text, names))
                return true;
        return false;
    }
    // Member names are skipped, so obj.x does not count as the variable x. Spans longer than
    // kMaxLook are only searched at their start.
    bool spanHasVar(size_t a, size_t b, const std::unordered_set<std::string>& vars) const
    {
        if (vars.empty())
            return false;
        for (size_t i = a; i < b && i < a + kMaxLook; ++i)
            if (m_t[i].kind == Token::Ident && vars.count(m_t[i].text) && !member(i))
                return true;
        return false;
    }
    // Counts flagged tokens in [a,b) from the prefix sums; an empty or out-of-range span is false.
    bool tainted(size_t a, size_t b) const { return b > a && b <= m_n && m_taintSum[b] > m_taintSum[a]; }
    bool fileSink(size_t a, size_t b) const { return b > a && b <= m_n && m_sinkSum[b] > m_sinkSum[a]; }
    // the same, counting only input the client names directly
    bool direct(size_t a, size_t b) const { return b > a && b <= m_n && m_directSum[b] > m_directSum[a]; }
    bool directFileSink(size_t a, size_t b) const
    {
        return b > a && b <= m_n && m_directSinkSum[b] > m_directSinkSum[a];
    }

    // ---- the page's own methods
    struct Method
    {
        std::string name;
        std::vector<std::string> params;
        // declaredAt is the name token. bodyBegin and bodyEnd are the "{" and its "}", so the body
        // lies strictly between them.
        size_t declaredAt, bodyBegin, bodyEnd;
    };

    // A declaration is a name with a parameter list, an optional throws list and a braced body.
    // Calls after "." or new, and keywords as in if (...) {, are passed over. Each parameter is
    // named by its last identifier, so final String[] name gives name.
    void findMethods()
    {
        for (size_t i = 0; i + 1 < m_n; ++i) {
            if (!call(i) || oneOf(m_t[i].text, kKeywords) ||
                (i > 0 && (punct(i - 1, ".") || ident(i - 1, "new"))))
                continue;
            size_t j = argsEnd(i) + 1;
            if (ident(j, "throws")) {
                ++j;
                while (j < m_n && (isIdent(j) || punct(j, ".") || punct(j, ",")))
                    ++j;
            }
            if (!punct(j, "{") || m_match[j] <= long(j))
                continue;
            Method m{m_t[i].text, {}, i, j, size_t(m_match[j])};
            for (const auto& [a, b] : splitArgs(i + 1)) {
                std::string last;
                for (size_t k = a; k < b; ++k)
                    if (isIdent(k))
                        last = m_t[k].text;
                m.params.push_back(last);
            }
            // A multimap keeps overloads; propagate() chooses among them by argument count. The
            // declaration token goes in m_declarations so that localCall() never takes it for a
            // call.
            m_byName.emplace(m.name, m_methods.size());
            m_declarations.insert(i);
            m_methods.push_back(std::move(m));
        }
    }

    bool localCall(size_t i) const
    {
        // also a member call: methods of classes declared on the page
        return call(i) && m_byName.count(m_t[i].text) && !m_declarations.count(i);
    }

    void taint(const std::string& name)
    {
        // The request itself, out, response, session and this are never tainted. Otherwise
        // out.write(param) would taint out through kMutators, and every later use of out would
        // count as input.
        if (name.empty() || m_requestVars.count(name) || oneOf(name, {"out", "response", "session", "this"}))
            return;
        if (m_tainted.insert(name).second)
            m_changed = true;
    }
    void add(std::unordered_set<std::string>& set, const std::string& name)
    {
        if (set.insert(name).second)
            m_changed = true;
    }

    // ---- request input
    bool requestReceiver(size_t r) const
    {
        // A receiver ending in ")" counts when it is getRequest() or a parenthesised cast such as
        // ((HttpServletRequest) req). The cast is found by searching between the brackets.
        if (isIdent(r))
            return m_requestVars.count(m_t[r].text) > 0;
        if (punct(r, ")") && m_match[r] >= 0) {
            const size_t o = size_t(m_match[r]);
            if (o > 0 && ident(o - 1, "getRequest"))
                return true;
            return spanHas(o, r, {"HttpServletRequest", "ServletRequest", "getRequest"}) ||
                   spanHasVar(o, r, m_requestVars);
        }
        return false;
    }

    bool isSource(size_t i) const
    {
        // The name must be called as a member. When i is 0, punct(i - 1) looks past m_n and is
        // false before the i < 2 test is reached.
        if (!call(i) || !punct(i - 1, ".") || i < 2)
            return false;
        if (oneOf(m_t[i].text, kInputMethods))
            return m_viaLibraries || !oneOf(m_t[i].text, {"getPart", "getParts"});
        return oneOf(m_t[i].text, kBodyMethods) && requestReceiver(i - 2);
    }

    // The request object handed to a library call (a multipart parser, a
    // wrapper) makes what comes back input as well.
    bool requestHandedOver(size_t i) const
    {
        // Example: in items = upload.parseRequest(request) the request token is flagged, so the
        // right side is tainted and assign() taints items. The enclosing call must be a named call
        // that is neither a keyword nor one of the page's methods, whose parameters propagate()
        // handles instead.
        if (!m_viaLibraries || !isIdent(i) || !m_requestVars.count(m_t[i].text) || member(i) ||
            !(punct(i + 1, ",") || punct(i + 1, ")")))
            return false;
        const long p = m_openParen[i];
        if (p <= 0 || !isIdent(size_t(p) - 1))
            return false;
        const std::string& callee = m_t[size_t(p) - 1].text;
        return !m_byName.count(callee) && !oneOf(callee, kKeywords);
    }

    void computeFlags()
    {
        // Rebuilt from scratch each time, so a flag lasts only as long as the name sets back it.
        m_taintSum.assign(m_n + 1, 0);
        for (size_t i = 0; i < m_n; ++i) {
            bool flag = false;
            if (isIdent(i)) {
                const std::string& s = m_t[i].text;
                // A tainted name counts only as a plain variable: not obj.name, and not name(...),
                // which is a method of the same name.
                if (m_tainted.count(s) && !member(i) && !punct(i + 1, "("))
                    flag = true;
                else if (isSource(i) || requestHandedOver(i))
                    flag = true;
                else if (m_returnsInput.count(s) && localCall(i))
                    flag = true;
                else if (m_storedInput && m_viaLibraries && member(i) && call(i) &&
                         (s == "getAttribute" || s == "getValue") && argsEnd(i) > i + 2)
                    flag = true; // read back from the session or the application
            }
            m_taintSum[i + 1] = m_taintSum[i] + (flag ? 1 : 0);
        }
        // Sink sums come after the taint sums, because the file-opener test asks tainted() about
        // its first argument.
        m_sinkSum.assign(m_n + 1, 0);
        for (size_t i = 0; i < m_n; ++i) {
            bool flag = false;
            // Example: new FileOutputStream(path) with path tainted, or new FileWriter(dir +
            // "/x.jsp"), flags the constructor name. A variable assigned from it then joins
            // m_fileVars through assign().
            if (isIdent(i) && oneOf(m_t[i].text, kFileOpeners) && call(i) && constructed(i)) {
                const auto args = splitArgs(i + 1);
                if (!args.empty()) {
                    const auto [a, b] = args.front();
                    flag = tainted(a, b) || spanHasVar(a, b, m_fileVars) || scriptPath(a, b);
                }
            } else if (isIdent(i) && m_fileVars.count(m_t[i].text) && !member(i)) {
                flag = true;
            }
            m_sinkSum[i + 1] = m_sinkSum[i] + (flag ? 1 : 0);
        }
    }

    // A fixed file name that the server will run as a page.
    bool scriptPath(size_t a, size_t b) const
    {
        // Only string literals among the first kMaxLook tokens are checked, case-sensitively. The
        // text must be longer than the extension, so "shell.jsp" matches but ".jsp" alone does
        // not.
        for (size_t i = a; i < b && i < a + kMaxLook; ++i) {
            if (m_t[i].kind != Token::String)
                continue;
            const std::string& s = m_t[i].text;
            for (const char* ext : {".jsp", ".jspx"})
                if (s.size() > std::strlen(ext) &&
                    s.compare(s.size() - std::strlen(ext), std::string::npos, ext) == 0)
                    return true;
        }
        return false;
    }

    // Runs for every assignment-like span. taint() and add() set m_changed only when a name is
    // new, which is what lets fixedPoint() stop.
    void assign(const std::string& name, size_t a, size_t b)
    {
        if (tainted(a, b))
            taint(name);
        if (fileSink(a, b))
            add(m_fileVars, name);
        // A right side holding request input is a value read from the request, not the request
        // itself. So p = ((HttpServletRequest) r).getParameter("a") does not make p a request
        // name.
        if (spanHas(a, b, {"HttpServletRequest", "ServletRequest", "getRequest"}) && !tainted(a, b))
            add(m_requestVars, name);
        if (spanHas(a, b, {"getPart", "getParts", "parseRequest", "FileItem"}) ||
            spanHasVar(a, b, m_uploadVars))
            add(m_uploadVars, name);
        if (spanHas(a, b, {"getRuntime"}))
            add(m_runtimeVars, name);
        if (spanHas(a, b, {"Socket", "SocketChannel", "AsynchronousSocketChannel"}) ||
            spanHasVar(a, b, m_socketVars))
            add(m_socketVars, name);
    }

    void propagate()
    {
        // inMethod holds the page methods whose bodies contain token i, so each return is credited
        // to the innermost one. Methods were recorded in token order, so order is already sorted
        // by body start.
        std::vector<size_t> inMethod; // indexes into m_methods, innermost last
        std::vector<size_t> order;    // methods by body start
        for (size_t k = 0; k < m_methods.size(); ++k)
            order.push_back(k);
        size_t nextMethod = 0;
        for (size_t i = 0; i < m_n; ++i) {
            // Pops each method once i is past its closing brace.
            while (!inMethod.empty() && i > m_methods[inMethod.back()].bodyEnd)
                inMethod.pop_back();
            while (nextMethod < order.size() && m_methods[order[nextMethod]].bodyBegin <= i)
                inMethod.push_back(order[nextMethod++]);

            const Token& t = m_t[i];
            // name = expr, name += expr, name[k] = expr
            if ((punct(i + 1, "=") || punct(i + 1, "+=")) && (isIdent(i) || punct(i, "]"))) {
                std::string name;
                if (isIdent(i) && !member(i))
                    name = t.text;
                else if (punct(i, "]") && m_match[i] > 0 && isIdent(size_t(m_match[i]) - 1))
                    name = m_t[size_t(m_match[i]) - 1].text;
                if (!name.empty())
                    assign(name, i + 2, exprEnd(i + 2));
                // The right side's own calls are still met as the loop reaches them.
                continue;
            }
            // for (T name : expr)
            if (isIdent(i) && punct(i + 1, ":") && m_openParen[i] > 0 &&
                ident(size_t(m_openParen[i]) - 1, "for")) {
                const size_t open = size_t(m_openParen[i]);
                if (m_match[open] > long(i))
                    assign(t.text, i + 2, size_t(m_match[open]));
                continue;
            }
            // x -> ... as the argument of a call: x takes what the receiver holds
            // (Optional.ofNullable(input).ifPresent(x -> ...), list.forEach(x -> ...))
            if (isIdent(i) &&
                (punct(i + 1, "->") || (punct(i - 1, "(") && punct(i + 1, ")") && punct(i + 2, "->")))) {
                // p is the "(" of the call that receives the lambda, and that call's name must
                // follow a ".". The receiver chain before that "." decides, so in list.forEach(x
                // -> ...) a tainted list taints x.
                const bool ownParens = !punct(i + 1, "->");
                const long p = ownParens ? m_openParen[i - 1] : m_openParen[i];
                if (p > 1 && isIdent(size_t(p) - 1) && punct(size_t(p) - 2, ".") &&
                    tainted(chainStart(size_t(p) - 3), size_t(p) - 2))
                    taint(t.text);
                continue;
            }
            // Returns outside any page method are ignored.
            if (ident(i, "return") && !inMethod.empty()) {
                if (tainted(i + 1, exprEnd(i + 1)))
                    add(m_returnsInput, m_methods[inMethod.back()].name);
                continue;
            }
            if (!call(i))
                continue;
            const auto args = splitArgs(i + 1);
            // the page's own methods: tainted arguments taint the parameters
            if (localCall(i)) {
                // If some overload takes exactly as many parameters as there are arguments, only
                // such overloads are tainted; otherwise all of them are, up to the shorter of the
                // two lists. The member-call checks below are then skipped.
                const auto range = m_byName.equal_range(t.text);
                bool exact = false;
                for (auto it = range.first; it != range.second; ++it)
                    exact = exact || m_methods[it->second].params.size() == args.size();
                for (auto it = range.first; it != range.second; ++it) {
                    const Method& m = m_methods[it->second];
                    if (exact && m.params.size() != args.size())
                        continue;
                    for (size_t k = 0; k < args.size() && k < m.params.size(); ++k)
                        if (tainted(args[k].first, args[k].second))
                            taint(m.params[k]);
                }
                continue;
            }
            // input kept in the session or the application for a later request
            if (member(i) && oneOf(t.text, {"setAttribute", "putValue"}) && args.size() == 2 &&
                tainted(args[1].first, args[1].second) && !m_storedInput) {
                m_storedInput = true;
                m_changed = true;
            }
            // System.arraycopy(src, sp, dst, dp, len): a tainted source taints the name that
            // starts the third argument.
            if (ident(i, "arraycopy") && args.size() == 5 && tainted(args[0].first, args[0].second) &&
                isIdent(args[2].first))
                taint(m_t[args[2].first].text);
            // The checks below only concern member calls x.name(...).
            if (!punct(i - 1, ".") || i < 2)
                continue;
            // a logger given a file handler writes to that file
            if (isIdent(i - 2) && t.text.compare(0, 3, "add") == 0 && fileSink(i + 2, argsEnd(i)))
                add(m_fileVars, m_t[i - 2].text);
            // buffers and collections take on what is stored in them
            if (isIdent(i - 2) && !punct(i - 3, ".") && oneOf(t.text, kMutators) &&
                tainted(i + 2, argsEnd(i)))
                taint(m_t[i - 2].text);
            // stream.read(buffer): the buffer holds what the stream held
            if (oneOf(t.text, kReaders) && !args.empty() && isIdent(args[0].first) &&
                args[0].second == args[0].first + 1 && tainted(chainStart(i - 2), i - 1))
                taint(m_t[args[0].first].text);
        }
    }

    // ---- sinks
    std::vector<Finding> sinks() const
    {
        // One pass over every call sets the flags, and the findings combine them afterwards, so a
        // page is judged by all its calls together.
        bool exec = false, invoke = false, className = false, methodName = false, eval = false,
             define = false;
        std::unordered_set<std::string> urlVars, fetched;
        bool write = false, list = false, modify = false, socket = false, relay = false;
        bool url = false, conn = false, sql = false, jndi = false, el = false, deserialize = false;
        // where each flag was first set: the evidence of the finding it decides
        Place execAt, invokeAt, classNameAt, methodNameAt, evalAt, defineAt, writeAt, listAt, modifyAt,
            socketAt, relayAt, urlAt, connAt, sqlAt, jndiAt, elAt, deserializeAt;
        std::unordered_map<std::string, Place> urlVarAt;
        for (size_t i = 0; i + 1 < m_n; ++i) {
            if (!call(i))
                continue;
            const std::string& name = m_t[i].text;
            const auto args = splitArgs(i + 1);
            // Covers the whole argument list, from the token after "(" up to the ")".
            const bool argsTainted = tainted(i + 2, argsEnd(i));
            const bool isNew = constructed(i);
            // new java.io.File(x) puts File after a ".", but it is a constructor, not a member
            // call.
            const bool isMember = member(i) && !isNew;
            // For a non-member call, recvStart is the call itself, which keeps recvTainted false.
            const size_t recvStart = isMember ? chainStart(i - 2) : i;
            const bool recvTainted = isMember && tainted(recvStart, i - 1);
            // files are judged by the names a client gives directly
            const bool recvDirect = isMember && direct(recvStart, i - 1);
            const bool argsDirect = direct(i + 2, argsEnd(i));
            const std::string recv = isMember && isIdent(i - 2) ? m_t[i - 2].text : std::string();
            // the call from its receiver (or its "new") to its closing parenthesis
            auto here = [&] { return placeOf(isNew && i > 0 ? i - 1 : recvStart, argsEnd(i)); };
            // Raises the flag and hands the place of the whole call, receiver or new included, to
            // that flag's Place.
            auto set = [&](bool& flag, Place& at) {
                flag = true;
                at.setOnce(here());
            };
            auto argTainted = [&](size_t k) {
                return k < args.size() && tainted(args[k].first, args[k].second);
            };

            // new ProcessBuilder("/usr/bin/tool", "--page", id): the request only gives a fixed
            // program its arguments, as a list that no shell reads.
            auto fixedProgram = [&] {
                // Example: new ProcessBuilder("/usr/bin/tool", "--page", id) starts with a single
                // string token, so it is let through unless namesShell() accepts that program. A
                // call with one argument, or whose first argument is not one string, never is.
                if (args.size() < 2 || args[0].second != args[0].first + 1 ||
                    m_t[args[0].first].kind != Token::String)
                    return false;
                const std::string& program = m_t[args[0].first].text;
                return !program.empty() && !namesShell(program);
            };
            if (argsTainted && !fixedProgram()) {
                // Runtime exec counts when the receiver chain names getRuntime, when the receiver
                // was assigned from it, or when the page mentions Runtime anywhere.
                if (isMember && name == "exec" &&
                    (spanHas(recvStart, i, {"getRuntime"}) || m_runtimeVars.count(recv) || has("Runtime")))
                    set(exec, execAt);
                if (isNew && name == "ProcessBuilder")
                    set(exec, execAt);
            }
            if (argsTainted) {
                if (isMember && name == "command" && has("ProcessBuilder"))
                    set(exec, execAt);
                // Tainted class and method names alone report nothing; the report after the loop
                // also needs invoke.
                if (oneOf(name, {"forName", "loadClass"}))
                    set(className, classNameAt);
                if (oneOf(name,
                          {"getMethod", "getDeclaredMethod", "getConstructor", "getDeclaredConstructor"}))
                    set(methodName, methodNameAt);
                if (isMember && oneOf(name, {"eval", "evaluate", "compile", "parse"}))
                    set(eval, evalAt);
                if (oneOf(name, {"createValueExpression", "createMethodExpression", "parseExpression"}) ||
                    (name == "getValue" && recv == "Ognl"))
                    set(el, elAt);
                if (oneOf(name, {"defineClass", "defineAnonymousClass", "defineHiddenClass"}) ||
                    (isNew && name == "URLClassLoader"))
                    set(define, defineAt);
                // Files operations need argsDirect, so a path supplied only by an upload library
                // does not count.
                if (argsDirect && recv == "Files" &&
                    oneOf(name, {"delete", "deleteIfExists", "move", "createDirectories"}))
                    set(modify, modifyAt);
                if (argsDirect &&
                    ((isNew && oneOf(name, {"Socket", "InetSocketAddress"})) ||
                     (isMember && name == "connect" && (has("Socket") || has("SocketChannel")))))
                    set(socket, socketAt);
                // A tainted write into a socket, or into a stream taken from one, is the relay
                // half of a tunnel; on its own it reports nothing.
                if (isMember && name == "write" &&
                    (m_socketVars.count(recv) || spanHasVar(recvStart, i - 1, m_socketVars)))
                    set(relay, relayAt);
                // a URL from the request that is then fetched
                if (argsDirect && isNew && name == "URL") {
                    const size_t close = argsEnd(i);
                    // at walks back over a qualifier such as java.net., so the "=" before the full
                    // name can be found.
                    size_t at = i;
                    while (at >= 2 && punct(at - 1, ".") && isIdent(at - 2))
                        at -= 2;
                    if (punct(close + 1, ".") &&
                        (ident(close + 2, "openConnection") || ident(close + 2, "openStream")))
                        set(url, urlAt);
                    else if (at >= 3 && punct(at - 2, "=") && isIdent(at - 3)) {
                        urlVars.insert(m_t[at - 3].text);
                        urlVarAt.emplace(m_t[at - 3].text, here());
                    }
                }
                // A connection string from the request alone reports nothing; the report also
                // needs sql.
                if (recv == "DriverManager" && name == "getConnection")
                    set(conn, connAt);
                if (isMember && oneOf(name, {"executeQuery", "executeUpdate", "execute", "prepareStatement",
                                             "addBatch", "prepareCall", "executeLargeUpdate"}))
                    set(sql, sqlAt);
                if (isMember && oneOf(name, {"lookup", "lookupLink"}) &&
                    (has("InitialContext") || has("Context")))
                    set(jndi, jndiAt);
                if (isNew && oneOf(name, {"ObjectInputStream", "XMLDecoder"}))
                    set(deserialize, deserializeAt);
                // content into a stream opened on a name from the request
                if (isMember && oneOf(name, kWriteMethods) &&
                    (m_directFileVars.count(recv) || directFileSink(recvStart, i - 1)))
                    set(write, writeAt);
                // Files.write(path, data), FileUtils.writeStringToFile(file, data)
                if ((recv == "Files" && oneOf(name, {"write", "writeString", "copy"})) ||
                    (recv == "FileUtils" &&
                     oneOf(name, {"writeStringToFile", "writeByteArrayToFile", "copyInputStreamToFile",
                                  "write", "writeLines", "copyToFile"}))) {
                    // The first argument must hold direct input and some later argument tainted
                    // input, as in Files.write(Paths.get(request.getParameter("f")), data).
                    bool rest = false;
                    for (size_t k = 1; k < args.size(); ++k)
                        rest = rest || argTainted(k);
                    if (!args.empty() && direct(args[0].first, args[0].second) && rest)
                        set(write, writeAt);
                }
                // an uploaded part or item written under a name from the request
                if (isMember && oneOf(name, {"write", "transferTo"}) && recvTainted && argsDirect &&
                    (spanHas(i + 2, argsEnd(i), {"File", "Paths", "Path"}) || m_uploadVars.count(recv) ||
                     spanHas(recvStart, i, {"getPart", "getParts"})))
                    set(write, writeAt);
            }
            // Every receiver opened as a URL is collected, whatever its taint, to be matched
            // against urlVars after the loop.
            if (isMember && oneOf(name, {"openConnection", "openStream"}) && !recv.empty())
                fetched.insert(recv);
            // A tainted receiver is enough, as in m.invoke(obj) where m was assigned from
            // getMethod(param).
            if (isMember && name == "invoke" && (argsTainted || recvTainted))
                set(invoke, invokeAt);
            // Listing needs a receiver the client named directly and no arguments, so
            // dir.list(filter) is passed over.
            if (recvDirect && args.empty() && oneOf(name, {"listFiles", "list"}))
                set(list, listAt);
            if (recvDirect && oneOf(name, {"delete", "renameTo", "mkdir", "mkdirs", "setLastModified",
                                           "createNewFile", "setReadOnly", "setWritable", "setExecutable"}))
                set(modify, modifyAt);
        }
        // Any of these words anywhere on the page lets a tainted invoke report without also
        // needing tainted class and method names.
        const bool dangerousName = has("java.lang.Runtime") || has("java.lang.ProcessBuilder") ||
                                   has("java.lang.ProcessImpl") || has("java.lang.UNIXProcess") ||
                                   has("getRuntime");
        // Among several fetched URL variables, the place with the lowest offset is kept.
        for (const std::string& v : urlVars)
            if (fetched.count(v) > 0) {
                url = true;
                const Place at = urlVarAt[v];
                if (at.offset < urlAt.offset)
                    urlAt = at;
            }
        // A page that names defineClass and makes a reflective call with input counts as loading
        // bytecode, and the invoke's place is offered as its evidence.
        if (has("defineClass") && invoke) {
            define = true;
            defineAt.setOnce(invokeAt);
        }
        // eval with input on a page that uses ELProcessor is an expression injection, whether or
        // not a script engine is present.
        if (eval && has("ELProcessor")) {
            el = true;
            elAt.setOnce(evalAt);
        }
        const bool engine = has("ScriptEngineManager") || has("getEngineByName") ||
                            has("getEngineByExtension") || has("getEngineByMimeType") || has("GroovyShell") ||
                            has("JShell") || has("NashornScriptEngineFactory") || has("Interpreter") ||
                            has("javax.script.ScriptEngineManager");

        std::vector<Finding> found;
        // Each finding carries whether it is confirmed, a score, its type, advice and rule name,
        // and the offset and length of its place.
        auto report = [&](bool confirmed, int score, const char* type, const char* advice, const char* rule,
                          const Place& at) {
            found.push_back({confirmed, score, type, advice, rule, at.offset, at.length});
        };
        if (exec)
            report(true, 90, "JSPCmdShell", kAdviceCmd, "zv_jsp_flow_exec", execAt);
        // Reflection reports only when a process class is named on the page, or when both a class
        // name and a method name are tainted.
        if (invoke && (dangerousName || (className && methodName)))
            report(true, 88, "JSPReflectionExec", kAdviceReflection, "zv_jsp_flow_reflection", invokeAt);
        if (eval && engine)
            report(true, 88, "JSPScriptEngine", kAdviceScript, "zv_jsp_flow_script", evalAt);
        if (define)
            report(true, 93, "JSPClassLoader", kAdviceLoader, "zv_jsp_flow_loader", defineAt);
        if (el)
            report(true, 86, "JSPExpressionInjection", kAdviceEl, "zv_jsp_flow_el", elAt);
        if (write)
            report(true, 80, "JSPUploadBackdoor", kAdviceWriter, "zv_jsp_flow_writer", writeAt);
        // Listing or reading alone is what galleries and downloads do.
        if (list && (modify || write))
            report(true, 78, "JSPFileManager", kAdviceFiles, "zv_jsp_flow_files",
                   firstOf(listAt, modify ? firstOf(modifyAt, writeAt) : writeAt));
        // A socket to a client-given host, or a fetched client URL, is only a probe and is
        // reported unconfirmed at a lower score. With a relaying write it becomes a tunnel.
        if (socket && relay)
            report(true, 85, "JSPSocketTunnel", kAdviceTunnel, "zv_jsp_flow_tunnel", socketAt);
        else if (socket || url)
            report(false, 50, "JSPNetworkProbe", kAdviceProbe, "zv_jsp_flow_probe", firstOf(socketAt, urlAt));
        // A setup page may take the connection from a form; the statements
        // as well make a client.
        if (conn && sql)
            report(true, 72, "JSPDatabaseClient", kAdviceSql, "zv_jsp_flow_sql", sqlAt);
        if (jndi)
            report(true, 70, "JSPJndiInjection", kAdviceJndi, "zv_jsp_flow_jndi", jndiAt);
        // Deserialising input is reported unconfirmed.
        if (deserialize)
            report(false, 45, "JSPDeserialization", kAdviceDeserialize, "zv_jsp_flow_deserialize",
                   deserializeAt);
        return found;
    }

    // Tokens from..to (inclusive) as one place in the code, within the tokens that came from there.
    Place placeOf(size_t from, size_t to) const
    {
        Place p;
        // A span that starts at a folded token has no place, and the default Place is returned.
        if (from >= m_n || m_t[from].pos == std::string::npos)
            return p;
        p.offset = m_t[from].pos;
        size_t last = p.offset + m_t[from].len;
        // Later tokens can only extend the end: folded tokens are skipped, and a token starting
        // before the current end leaves it unchanged.
        for (size_t k = from + 1; k <= to && k < m_n; ++k)
            if (m_t[k].pos != std::string::npos && m_t[k].pos >= last)
                last = m_t[k].pos + m_t[k].len;
        p.length = last - p.offset;
        return p;
    }

    // Held by reference, so the caller's tokens must outlive the Flow, as they do in trace().
    const std::vector<Token>& m_t;
    const size_t m_n;
    // Both hold -1 where there is no partner or no enclosing "(".
    std::vector<long> m_match, m_openParen;
    // For each token, the index of the ";", "," or closer that ends its expression, or m_n when
    // there is none.
    std::vector<size_t> m_stop;
    std::vector<Method> m_methods;
    // Method name to index in m_methods, one entry per overload.
    std::unordered_multimap<std::string, size_t> m_byName;
    // Token indexes of declaration names, so localCall() skips them.
    std::unordered_set<size_t> m_declarations;
    std::unordered_set<std::string> m_words;
    // Names added by propagate() and assign(); nothing removes them, so they only grow across both
    // passes.
    std::unordered_set<std::string> m_tainted, m_requestVars, m_returnsInput, m_fileVars, m_runtimeVars,
        m_uploadVars, m_socketVars;
    // Prefix sums over token flags, n+1 entries each; the direct ones are copies from the end of
    // the first pass.
    std::vector<unsigned> m_taintSum, m_sinkSum, m_markedSum, m_directSum, m_directSinkSum;
    std::unordered_set<std::string> m_directFileVars;
    // False during the first fixedPoint() and true during the second.
    bool m_viaLibraries = false;
    // Set once some tainted value is stored with setAttribute or putValue.
    bool m_storedInput = false;
    // Set when a name set gains a name or when stored input is first seen; fixedPoint() stops
    // after a pass that leaves it false.
    bool m_changed = false;
};

} // namespace

std::vector<Finding> trace(const std::vector<Token>& tokens)
{
    // A fresh Flow for each call; the tokens are only referenced while it runs.
    return Flow(tokens).run();
}

} // namespace Analysis::Jsp
