// The JSP analysis on its own: what the normaliser makes of a page (the text
// the rules read again) and what the request-to-sink trace concludes. The
// pages are a few lines each, one technique per row, with the harmless
// variant of the same code beside it.

#include "analysis/Analysis.h"

#include <QTest>

namespace {

Analysis::Result analyse(const QByteArray& page)
{
    // Every test here except decodedLayersAreBareCode goes through this two-argument call, with
    // the page passed as a std::string.
    return Analysis::analyse(Analysis::Language::Jsp, page.toStdString());
}

// "b:Type" or "s:Type" per finding, in the analysis' own order.
QString findingsOf(const Analysis::Result& r)
{
    // Confirmed findings get "b:" and the others "s:", joined with commas and no spaces: one
    // confirmed command finding gives "b:JSPCmdShell", and no findings give the empty string that
    // the harmless rows expect.
    QStringList out;
    for (const Analysis::Finding& f : r.findings)
        out << QString(f.confirmed ? "b:" : "s:") + QString::fromStdString(f.type);
    return out.join(',');
}

} // namespace

// Each _data slot feeds its partner one row per case; the other three slots stand alone.
class TestZvJspAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void normalise_data();
    void normalise();
    void trace_data();
    void trace();
    void decodedLayersAreBareCode();
    void findingsCarrySoundMetadata();
    void hostileInputStaysBounded();
};

void TestZvJspAnalysis::normalise_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("has");    // in the normalised text
    QTest::addColumn<QByteArray>("hasNot"); // never in it
    struct Case
    {
        const char *name, *page, *has, *hasNot;
    };
    // Checks are substring tests, so has need only be a piece of the normalised text. The expected
    // pieces show spaces dropped around "=" and between a call name and its parenthesis but kept
    // between a type and its name, so "int a = 1;" must appear as "int a=1;". An expression tag
    // must become an out.print call, and text outside scriptlets must not appear at all.
    const Case cases[] = {
        {"line comment", "<% // Runtime.getRuntime().exec(x)\nint a = 1; %>", "int a=1;", "exec"},
        {"block and page comments", "<%-- <% exec(y) %> --%><% /* exec(z) */ int b; %>", "int b;", "exec"},
        {"joined literals", "<% Class.forName(\"java.la\" + \"ng.Run\" + \"time\"); %>",
         "forName(\"java.lang.Runtime\")", "\"java.la\""},
        {"unicode escapes", "<% \\u0052untime.getRuntime(); %>", "Runtime.getRuntime()", "\\u0052"},
        {"escaped backslash stays", "<% String s = \"\\\\u0041\"; %>", "\"\\\\u0041\"", "\"A\""},
        {"char array", "<% m = new String(new char[]{'e', 'x', 'e', 'c'}); %>", "m=\"exec\"", "char"},
        {"byte array variable", "<% byte[] b = {101, 120, 101, 99}; String m = new String(b); %>",
         "m=\"exec\"", "new String(b)"},
        {"base64 name", "<% n = new String(java.util.Base64.getDecoder().decode(\"Z2V0UnVudGltZQ==\")); %>",
         "n=\"getRuntime\"", "Z2V0"},
        {"old base64 decoder",
         "<% n = new String(new sun.misc.BASE64Decoder().decodeBuffer(\"ZXhlYw==\")); %>", "n=\"exec\"",
         "decodeBuffer"},
        {"reversed", "<% n = new StringBuilder(\"emitnuR\").reverse().toString(); %>", "n=\"Runtime\"",
         "reverse"},
        {"constant followed", "<% String p = \"java.lang.\"; Class.forName(p + \"Runtime\"); %>",
         "forName(\"java.lang.Runtime\")", "forName(p"},
        {"reassigned name kept", "<% String p = \"a\"; p = \"b\"; f(p); %>", "f(p)", "f(\"a\")"},
        {"input followed", "<% String c = request.getParameter(\"c\"); Runtime.getRuntime().exec(c); %>",
         "exec(request.getParameter(\"c\"))", "exec(c)"},
        {"call arguments are not constants", "<% f(\"a\"); g (\"b\").h(); %>", "f(\"a\");\ng(\"b\").h();",
         "f\"a\""},
        {"jspx entities", "<jsp:scriptlet>if (a &lt; b &amp;&amp; c) x();</jsp:scriptlet>", "if(a<b&&c)x();",
         "&amp;"},
        {"jspx cdata", "<jsp:scriptlet><![CDATA[ if (a < b) y(); ]]></jsp:scriptlet>", "if(a<b)y();",
         "CDATA"},
        {"jspx under another prefix", "<w:scriptlet>run();</w:scriptlet><w:text>exec()</w:text>", "run();",
         "exec"},
        {"char casts", "<% n = \"\" + (char) 101 + (char) 0x78 + \"ec\"; %>", "n=\"exec\"", "char"},
        {"expression", "<p><%= request.getParameter(\"n\") %></p>", "out.print(request.getParameter(\"n\"));",
         "<p>"},
        {"template text is not code", "<% int a; %><script>eval(x)</script>", "int a;", "eval"},
    };
    // Each row is named by its case.
    for (const Case& c : cases)
        QTest::newRow(c.name) << QByteArray(c.page) << QByteArray(c.has) << QByteArray(c.hasNot);
}

void TestZvJspAnalysis::normalise()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, has);
    QFETCH(QByteArray, hasNot);
    // The normalised text is searched as bytes; on failure QVERIFY2 prints all of it.
    const QByteArray text = QByteArray::fromStdString(analyse(page).normalised);
    QVERIFY2(text.contains(has), text.constData());
    // hasNot shows that the raw form is gone: has alone would pass if the normaliser added the
    // resolved form but left the original beside it.
    QVERIFY2(!text.contains(hasNot), text.constData());
}

void TestZvJspAnalysis::trace_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("found");
    struct Case
    {
        const char *name, *code, *found;
    };
    // Rows pair a technique with a harmless page using the same calls; an empty found means no
    // finding at all, as when a parameter is read but never reaches exec, or a fixed tool such as
    // wkhtmltopdf gets the request's value while a shell such as cmd.exe with "/c" is confirmed.
    const Case cases[] = {
        // commands
        {"exec of a re-encoded parameter",
         "String c = new String(request.getParameter(\"c\").getBytes(\"ISO-8859-1\"), \"UTF-8\");"
         "Process p = Runtime.getRuntime().exec(c);",
         "b:JSPCmdShell"},
        {"exec of a fixed command",
         "String v = request.getParameter(\"v\"); Runtime.getRuntime().exec(\"uptime\");", ""},
        {"fixed tool given the request's argument",
         "String id = request.getParameter(\"id\");"
         "new ProcessBuilder(\"/usr/bin/wkhtmltopdf\", \"--quiet\", \"/srv/in/\" + id + \".html\").start();",
         ""},
        {"shell given the request's argument",
         "String c = request.getParameter(\"c\"); new ProcessBuilder(\"cmd.exe\", \"/c\", c).start();",
         "b:JSPCmdShell"},
        {"shell by its path given the request's argument",
         "String c = request.getParameter(\"c\"); Runtime.getRuntime().exec(new String[] {\"/bin/sh\", "
         "\"-c\", c});",
         "b:JSPCmdShell"},
        {"exec in the page's own method",
         "%><%! void run(String s) throws Exception { Runtime rt = Runtime.getRuntime(); rt.exec(s); } %><%"
         "run(request.getHeader(\"X-C\"));",
         "b:JSPCmdShell"},
        {"method returning input",
         "%><%! String cmd(HttpServletRequest r) { return r.getParameter(\"c\"); } %><%"
         "Runtime.getRuntime().exec(cmd(request));",
         "b:JSPCmdShell"},
        {"builder of collected values",
         "java.util.List<String> l = new java.util.ArrayList<>();"
         "for (String v : request.getParameterValues(\"a\")) l.add(v); new ProcessBuilder(l).start();",
         "b:JSPCmdShell"},
        {"lambda over an optional input",
         "java.util.Optional.ofNullable(request.getParameter(\"c\")).ifPresent(c -> {"
         " try { Runtime.getRuntime().exec(c); } catch (Exception e) { } });",
         "b:JSPCmdShell"},
        {"lambda over fixed values",
         "String q = request.getParameter(\"q\"); java.util.List.of(\"uptime\").forEach((c) -> {"
         " try { Runtime.getRuntime().exec(c); } catch (Exception e) { } });",
         ""},
        {"command kept in the session",
         "if (request.getParameter(\"c\") != null) session.setAttribute(\"c\", request.getParameter(\"c\"));"
         "else Runtime.getRuntime().exec((String) session.getAttribute(\"c\"));",
         "b:JSPCmdShell"},
        {"user name kept in the session",
         "session.setAttribute(\"u\", request.getParameter(\"u\"));"
         "Runtime.getRuntime().exec(new String[]{\"logger\", \"login\"});"
         "out.print(session.getAttribute(\"u\"));",
         ""},
        {"process output is not input",
         "Process p = Runtime.getRuntime().exec(\"ls\"); java.io.InputStream in = p.getInputStream();"
         "byte[] b = new byte[64]; in.read(b); new "
         "java.io.FileOutputStream(request.getParameter(\"f\")).write(b);",
         ""},
        // reflection, engines, loaders
        {"reflective call by request names",
         "Class.forName(request.getParameter(\"c\")).getMethod(request.getParameter(\"m\")).invoke(null);",
         "b:JSPReflectionExec"},
        {"script engine",
         "new javax.script.ScriptEngineManager().getEngineByName(\"js\").eval(request.getParameter(\"s\"));",
         "b:JSPScriptEngine"},
        {"defineClass by reflection",
         "byte[] k = java.util.Base64.getDecoder().decode(request.getParameter(\"k\"));"
         "java.lang.reflect.Method d = ClassLoader.class.getDeclaredMethod(\"define\" + \"Class\", "
         "byte[].class,"
         " int.class, int.class); d.setAccessible(true); d.invoke(getClass().getClassLoader(), k, 0, "
         "k.length);",
         "b:JSPClassLoader"},
        {"decoder found by reflection, cipher and own loader",
         "%><%! class L extends ClassLoader { Class<?> q(byte[] b) { return super.defineClass(b, 0, "
         "b.length); } }"
         "byte[] dec(String s) throws Exception { Object d = "
         "Class.forName(\"java.util.Base64\").getMethod(\"getDecoder\")"
         ".invoke(null); byte[] v = (byte[]) d.getClass().getMethod(\"decode\", String.class).invoke(d, s); "
         "return v; }"
         "byte[] x(byte[] s) throws Exception { javax.crypto.Cipher c = "
         "javax.crypto.Cipher.getInstance(\"AES\");"
         " return c.doFinal(s); } %><%"
         "byte[] data = dec(request.getParameter(\"pass\")); data = x(data);"
         "session.setAttribute(\"p\", new L().q(data));",
         "b:JSPClassLoader"},
        {"remote class path",
         "new java.net.URLClassLoader(new java.net.URL[]{new java.net.URL(request.getParameter(\"u\"))});",
         "b:JSPClassLoader"},
        {"expression language",
         "jakarta.el.ExpressionFactory ef = jakarta.el.ExpressionFactory.newInstance();"
         "ef.createValueExpression(ctx, request.getParameter(\"e\"), Object.class).getValue(ctx);",
         "b:JSPExpressionInjection"},
        {"jndi lookup of a request name",
         "new javax.naming.InitialContext().lookup(request.getParameter(\"n\"));", "b:JSPJndiInjection"},
        {"jndi lookup of a fixed name",
         "javax.naming.Context c = new javax.naming.InitialContext(); c.lookup(\"java:comp/env/jdbc/db\");"
         "String q = request.getParameter(\"q\");",
         ""},
        {"deserialising the body",
         "Object o = new java.io.ObjectInputStream(request.getInputStream()).readObject();",
         "s:JSPDeserialization"},
        // files
        {"content into a page of ours",
         "new java.io.FileOutputStream(application.getRealPath(\"/\") + \"x.jsp\")"
         ".write(request.getParameter(\"d\").getBytes());",
         "b:JSPUploadBackdoor"},
        {"Files.write of name and content",
         "java.nio.file.Files.write(java.nio.file.Paths.get(request.getParameter(\"p\")),"
         " request.getParameter(\"d\").getBytes());",
         "b:JSPUploadBackdoor"},
        {"uploaded item under a request name",
         "java.util.List<FileItem> items = new ServletFileUpload(f).parseRequest(request);"
         "for (FileItem it : items) it.write(new java.io.File(request.getParameter(\"dir\"), it.getName()));",
         "b:JSPUploadBackdoor"},
        {"uploaded item under its own name in a fixed folder",
         "java.util.List<FileItem> items = new ServletFileUpload(f).parseRequest(request);"
         "for (FileItem it : items) { java.io.File t = new java.io.File(\"/srv/up\", it.getName()); "
         "it.write(t);"
         " new java.io.FileOutputStream(new java.io.File(\"/srv/up\", it.getName() + \".txt\"))"
         ".write(it.getString().getBytes()); }",
         ""},
        {"part under its own name",
         "Part p = request.getPart(\"f\"); p.write(\"/srv/up/\" + p.getSubmittedFileName());", ""},
        {"part under a parameter path",
         "Part p = request.getPart(\"f\"); p.write(request.getParameter(\"to\"));", "b:JSPUploadBackdoor"},
        {"upload into a fixed folder under our own name",
         "java.io.File t = new java.io.File(\"/srv/up\", java.util.UUID.randomUUID() + \".bin\");"
         "java.io.InputStream in = request.getInputStream(); java.io.OutputStream o = new "
         "java.io.FileOutputStream(t);"
         "byte[] b = new byte[512]; int n; while ((n = in.read(b)) > 0) o.write(b, 0, n);",
         ""},
        {"list and delete by request path",
         "java.io.File d = new java.io.File(request.getParameter(\"d\")); for (java.io.File f : "
         "d.listFiles())"
         " out.println(f); new java.io.File(d, request.getParameter(\"f\")).delete();",
         "b:JSPFileManager"},
        {"gallery: list and read by request folder",
         "java.io.File d = new java.io.File(\"/srv/img\", request.getParameter(\"album\")); d.listFiles();"
         "new java.io.FileInputStream(new java.io.File(d, request.getParameter(\"pic\")));",
         ""},
        {"listing a fixed folder",
         "String s = request.getParameter(\"sort\");"
         "for (java.io.File f : new java.io.File(\"/srv/img\").listFiles()) f.delete();",
         ""},
        // network and databases
        {"relay to a request host",
         "java.net.Socket s = new java.net.Socket(request.getHeader(\"H\"), 80);"
         "byte[] b = new byte[99]; request.getInputStream().read(b); s.getOutputStream().write(b);",
         "b:JSPSocketTunnel"},
        {"referrer host read, a fixed page fetched",
         "String h = new java.net.URL(request.getHeader(\"Referer\")).getHost();"
         "java.net.URL u = new java.net.URL(\"https://example.org/feed\"); u.openStream();",
         ""},
        {"setup page testing a connection",
         "java.sql.DriverManager.getConnection(request.getParameter(\"url\"));"
         "java.sql.Statement st = c.createStatement(); st.execute(\"create table t (id int)\");",
         ""},
        {"body sent to a fixed host",
         "java.net.Socket s = new java.net.Socket(\"10.0.0.1\", 80);"
         "byte[] b = new byte[99]; request.getInputStream().read(b); s.getOutputStream().write(b);",
         ""},
        {"jdbc client",
         "java.sql.Connection c = java.sql.DriverManager.getConnection(request.getParameter(\"url\"));"
         "c.createStatement().executeQuery(request.getParameter(\"sql\"));",
         "b:JSPDatabaseClient"},
        {"query built from input on a fixed database",
         "java.sql.Connection c = java.sql.DriverManager.getConnection(\"jdbc:h2:mem:a\");"
         "c.createStatement().executeQuery(\"select * from t where id=\" + request.getParameter(\"id\"));",
         ""},
    };
    // Each snippet is wrapped in "<%\n" and "\n%>"; snippets that start with "%><%!" close that
    // scriptlet, add a declaration block with their own methods or classes, and reopen code with
    // "<%".
    for (const Case& c : cases)
        QTest::newRow(c.name) << QByteArray("<%\n") + c.code + "\n%>" << QString(c.found);
}

void TestZvJspAnalysis::trace()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, found);
    const Analysis::Result r = analyse(code);
    // Order and level are compared exactly, so an extra finding, a missing one, or a suspicious
    // one where a confirmed one is expected fails the row; the deserialising row is the only one
    // expecting "s:".
    QCOMPARE(findingsOf(r), found);
}

void TestZvJspAnalysis::decodedLayersAreBareCode()
{
    // A decoded payload is Java without its scriptlet markers; the same
    // words in a page's template text are not code.
    const std::string bare = "Runtime.getRuntime().exec(request.getParameter(\"c\"));";
    // With true the text is read as decoded code, so the call chain is traced without scriptlet
    // markers.
    const Analysis::Result decoded = Analysis::analyse(Analysis::Language::Jsp, bare, true);
    QCOMPARE(findingsOf(decoded), QString("b:JSPCmdShell"));
    // With false the same text is template text, so nothing reaches the normaliser and nothing is
    // found.
    const Analysis::Result page = Analysis::analyse(Analysis::Language::Jsp, bare, false);
    QVERIFY(page.normalised.empty());
    QVERIFY(page.findings.empty());
}

void TestZvJspAnalysis::findingsCarrySoundMetadata()
{
    // Every finding reaches data.db like a rule's: a JSP type without blank
    // or dash, Chinese advice without a dash, a score in the rules' range.
    const QByteArray page = "<%\n"
                            "String c = request.getParameter(\"c\");\n"
                            "Runtime.getRuntime().exec(c);\n"
                            "java.io.File d = new java.io.File(c); d.listFiles(); d.delete();\n"
                            "new java.io.ObjectInputStream(request.getInputStream()).readObject();\n"
                            "%>";
    const Analysis::Result r = analyse(page);
    // The page holds a command taken from a parameter, a file listed and deleted through the same
    // parameter, and a deserialised body, and must yield exactly three findings.
    QCOMPARE(r.findings.size(), size_t(3));
    for (const Analysis::Finding& f : r.findings) {
        const QString type = QString::fromStdString(f.type);
        const QString advice = QString::fromStdString(f.advice);
        // The type must begin with "JSP" and hold no '-' or blank; the advice must be nonempty and
        // hold no '-'.
        QVERIFY2(type.startsWith("JSP") && !type.contains('-') && !type.contains(' '), qPrintable(type));
        QVERIFY2(!advice.isEmpty() && !advice.contains('-'), qPrintable(advice));
        // A score outside 30 to 95 fails, and the message names the type.
        QVERIFY2(f.score >= 30 && f.score <= 95, qPrintable(type));
        // Every rule name must share the zv_jsp_ prefix.
        QVERIFY(QString::fromStdString(f.rule).startsWith("zv_jsp_"));
    }
}

void TestZvJspAnalysis::hostileInputStaysBounded()
{
    // Deep nesting, stray closers and long assignment chains must neither
    // crash nor hang the analysis (a webshell author controls the input).
    QByteArray deep = "<% x = " + QByteArray(200000, '(') + "\"a\"" + QByteArray(200000, ')') + "; %>";
    QVERIFY(!analyse(deep).normalised.empty());
    // 50000 closing braces before a real call; only that analyse returns is required, its result
    // is not checked.
    QByteArray stray = "<% } ) ] " + QByteArray(50000, '}') + " exec(request.getParameter(\"c\")) %>";
    analyse(stray);
    QByteArray chain = "<% ";
    // 20000 chained assignments from a0 to a19999 that end in a request value; again only that
    // analyse returns is checked.
    for (int i = 0; i < 20000; ++i)
        chain += "a" + QByteArray::number(i) + " = ";
    chain += "request.getParameter(\"x\"); %>";
    analyse(chain);
    QByteArray concat = "<% s = ";
    // 20000 copies of "ab" joined with "+" and ended by "c"; joined in full that would be a
    // 40001-character literal, and only a nonempty result is checked.
    for (int i = 0; i < 20000; ++i)
        concat += "\"ab\" + ";
    concat += "\"c\"; %>";
    QVERIFY(!analyse(concat).normalised.empty());
}

QTEST_GUILESS_MAIN(TestZvJspAnalysis)
#include "tst_zv_jsp_analysis.moc"
