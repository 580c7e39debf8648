// The ASP and ASP.NET analysis on its own: what the normaliser makes of the
// usual ways to hide a name or a piece of code, and which flows from the
// request to a dangerous call it confirms, next to harmless code that uses
// the same calls.

#include "analysis/Analysis.h"
#include "analysis/ScriptEncoding.h"

#include <QTest>

using Analysis::Language;

// Each row of the data tables feeds one page to Analysis::analyse() and checks either the
// normalised text or the strongest finding.
class TestZvAspAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void normalise_data();
    void normalise();
    void utf16PagesAreRead();
    void scriptEncoding_data();
    void scriptEncoding();
    void scriptEncodedPages();
    void flow_data();
    void flow();
};

namespace {

// Picks the single finding a test compares: a confirmed finding beats any unconfirmed one, and
// among findings equally confirmed the higher score wins, the earlier one on a tie. For an
// unconfirmed finding scored 9 and a confirmed one scored 2 the result is "b:" plus the second
// finding's rule.
QString strongest(const Analysis::Result& r)
{
    const Analysis::Finding* best = nullptr;
    for (const Analysis::Finding& f : r.findings)
        if (!best || (f.confirmed && !best->confirmed) ||
            (f.confirmed == best->confirmed && f.score > best->score))
            best = &f;
    // "-" stands for a page with no findings, which the benign rows expect.
    if (!best)
        return "-";
    return QString(best->confirmed ? "b:" : "s:") + QString::fromStdString(best->rule);
}

} // namespace

void TestZvAspAnalysis::normalise_data()
{
    // dotNet selects Language::AspNet instead of Language::Asp; present must occur in the
    // normalised text and absent must not.
    QTest::addColumn<bool>("dotNet");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("present");
    QTest::addColumn<QByteArray>("absent");

    // Both VBScript comment forms are dropped, so the Execute inside them never reaches the
    // normalised text.
    QTest::newRow("VBScript comment and REM") << false
                                              << QByteArray("<% ' Execute Request(\"a\")\nREM Eval x\n"
                                                            "Response.Write \"ok\" %>")
                                              << QByteArray("Response.Write \"ok\"") << QByteArray("Execute");
    // The <%-- --%> server comment is removed whole with the call inside it.
    QTest::newRow("server comment") << true
                                    << QByteArray("<%-- Process.Start(x) --%><% Response.Write(1); %>")
                                    << QByteArray("Response.Write(1)") << QByteArray("Process");
    // Literals joined by "+" are folded into one even with a block comment and a line comment
    // between the parts.
    QTest::newRow("concatenation across comments")
        << true << QByteArray("<% string s = \"Sys\" /* a */ + // b\n \"tem.Diag\" + \"nostics\"; %>")
        << QByteArray("\"System.Diagnostics\"") << QByteArray("/*");
    // VBScript "&" and the "_" line continuation are folded the same way.
    QTest::newRow("VBScript & and line continuation")
        << false << QByteArray("<% o = \"WScript\" & _\n  \".Shell\" %>") << QByteArray("\"WScript.Shell\"")
        << QByteArray("&");
    // Chr and ChrW in any letter case, with decimal, &H hex or summed arguments, are replaced by
    // the characters they make, joined with the literal next to them.
    QTest::newRow("Chr, ChrW, hex and sums")
        << false << QByteArray("<% n = Chr(69) & chrw(&H78) & Chr(100 + 1) & CHR(99) %>")
        << QByteArray("\"Exec\"") << QByteArray("Chr");
    QTest::newRow("char casts") << true << QByteArray("<% var c = (char)99 + \"md\"; %>")
                                << QByteArray("\"cmd\"") << QByteArray("char");
    QTest::newRow("String.Concat") << true << QByteArray("<% x = String.Concat(\"cmd\", \".exe\"); %>")
                                   << QByteArray("\"cmd.exe\"") << QByteArray("Concat");
    QTest::newRow("fromCharCode")
        << false << QByteArray("<%@ Language=JScript %><% var f = String.fromCharCode(101,118,97,108); %>")
        << QByteArray("\"eval\"") << QByteArray("fromCharCode");
    // unescape() is resolved with both %uXXXX and %XX escapes in one literal.
    QTest::newRow("unescape") << false << QByteArray("<% e = unescape(\"%u0045%78ecute\") %>")
                              << QByteArray("\"Execute\"") << QByteArray("unescape");
    QTest::newRow("StrReverse") << false << QByteArray("<% o = StrReverse(\"llehS.tpircSW\") %>")
                                << QByteArray("\"WScript.Shell\"") << QByteArray("StrReverse");
    // Replace() with literal arguments is applied, removing the marker that splits the name.
    QTest::newRow("Replace of markers")
        << false << QByteArray("<% o = Replace(\"WS##cript.Sh##ell\", \"##\", \"\") %>")
        << QByteArray("\"WScript.Shell\"") << QByteArray("##");
    QTest::newRow("Replace on a C# literal")
        << true << QByteArray("<% var p = \"cXmd.exe\".Replace(\"X\", \"\"); %>") << QByteArray("\"cmd.exe\"")
        << QByteArray("cXmd");
    // A Base64 literal given to FromBase64String and GetString is decoded, and the encoded text is
    // gone.
    QTest::newRow("Base64 literal") << true
                                    << QByteArray(
                                           "<% var t = Encoding.UTF8.GetString(Convert.FromBase64String("
                                           "\"Y21kLmV4ZQ==\")); %>")
                                    << QByteArray("\"cmd.exe\"") << QByteArray("Y21k");
    // A variable assigned a literal is replaced by it, and the concatenation after it is folded.
    QTest::newRow("variable holding a literal")
        << false << QByteArray("<% p = \"cmd.exe\"\nsh.Run p & \" /c dir\" %>")
        << QByteArray("\"cmd.exe /c dir\"") << QByteArray("p &");
    // A value assigned only inside an If is not taken as the variable's value, so ListFolder keeps
    // the variable name.
    QTest::newRow("a default is not the value")
        << false << QByteArray("<% f = Request(\"f\")\nIf f = \"\" Then f = \"c:\\\"\nListFolder f %>")
        << QByteArray("ListFolder f") << QByteArray("ListFolder \"c:");
    // The page's own Replace-based function is applied to the literal passed to it, and the
    // decoded call appears in its place.
    QTest::newRow("the page's own decoding function")
        << false
        << QByteArray(
               "<% Function D(s)\ns = Replace(s, \"#a\", \"e\")\ns = Replace(s, \"#b\", \"(\")\nD = s\n"
               "End Function\nExecute D(\"#ax#acute#bRequest#b\"\"z\"\"))\") %>")
        << QByteArray("execute(Request(\"z\"))") << QByteArray("D(\"#a");
    // The string given to Execute is normalised as code: doubled quotes become single and spaces
    // around "=" disappear. "\x01" does not occur in this page, so only present is tested.
    QTest::newRow("code given to Execute is read as code")
        << false << QByteArray("<% Execute(\"Set o = Server.CreateObject(\"\"WScript.Shell\"\")\") %>")
        << QByteArray("Set o=Server.CreateObject(\"WScript.Shell\")") << QByteArray("\x01");
    // The explicit length 34 keeps the bytes after the embedded NUL; the code after the binary
    // prefix and its stray '<' must still be found, and the binary byte must not survive.
    QTest::newRow("code after binary data with a stray '<'")
        << false << QByteArray("GIF89a\x01<\x02\x7f\x03\x00;<%eval request(\"x\")%>", 34)
        << QByteArray("eval request(\"x\")") << QByteArray("\x01");
    // The quotes inside the regular expression do not open a string, so the two literals after it
    // still join.
    QTest::newRow("JScript regular expressions are not strings")
        << false
        << QByteArray("<%@ Language=JScript %><% var r = /[\"']/g; var o = \"Wscript\" + \".Shell\"; %>")
        << QByteArray("\"Wscript.Shell\"") << QByteArray("\"'");
}

void TestZvAspAnalysis::normalise()
{
    QFETCH(bool, dotNet);
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, present);
    QFETCH(QByteArray, absent);
    // analyse() returns the normalised text and the findings together; only the text is examined
    // here.
    const Analysis::Result r =
        Analysis::analyse(dotNet ? Language::AspNet : Language::Asp, page.toStdString(), false);
    const QByteArray text = QByteArray::fromStdString(r.normalised);
    // The normalised text is printed on failure.
    QVERIFY2(text.contains(present), text.constData());
    QVERIFY2(!text.contains(absent), text.constData());
}

void TestZvAspAnalysis::utf16PagesAreRead()
{
    // Pages saved as UTF-16 hide every word from byte patterns.
    const QString page = "<%@ Page Language=\"C#\" %><% Process.Start(\"cmd.exe\", Request[\"c\"]); %>";
    // FF FE is the byte order mark for little-endian UTF-16.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : page) {
        // Each code unit is written low byte first to match that mark; the page is ASCII, so high
        // bytes are zero.
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    const Analysis::Result r = Analysis::analyse(Language::AspNet, utf16.toStdString(), false);
    // Besides reading the UTF-16 bytes, normalising drops the space after the comma.
    QVERIFY(QByteArray::fromStdString(r.normalised).contains("Process.Start(\"cmd.exe\",Request[\"c\"])"));
    QCOMPARE(strongest(r), QString("b:zv_aspx_flow_process"));
}

void TestZvAspAnalysis::scriptEncoding_data()
{
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<QByteArray>("code");
    // doubleByte is passed to encoded() and marks code whose text is in a double-byte code page.
    QTest::addColumn<bool>("doubleByte");
    QTest::newRow("escapes and line breaks")
        << QByteArray("<p>a</p>") << QByteArray("If a<>b Then x = \"@<b>\"\r\nEnd If\n\tok") << false;
    // 300 repeated characters run past the encoding table's cycle, and the punctuation after them
    // covers most printable symbols.
    QTest::newRow("longer than the table cycle")
        << QByteArray() << QByteArray(300, 'x') + QByteArray(" ~!#$%^&*()_+{}|:?[];',./`") << false;
    QTest::newRow("UTF-8 text") << QByteArray("<p>\xc3\xa9</p>")
                                << QByteArray("Response.Write \"\xe4\xb8\xad\xe6\x96\x87\" & Request(\"a\")")
                                << false;
    // GBK: the second byte of a character may be a letter or '@'
    QTest::newRow("double-byte code page")
        << QByteArray("<p>\xd6\xd0</p>") << QByteArray("s = \"\xb2\x40\xd6\x61\xc4\x7e\" : x = s") << true;
    QTest::newRow("single-byte code page named")
        << QByteArray("<meta content=\"text/html; charset=windows-1254\">")
        << QByteArray("x = \"Kulland\xfdn\xfdz\" & Request(\"k\")") << false;
    // An empty page with empty code must still round-trip.
    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
}

void TestZvAspAnalysis::scriptEncoding()
{
    QFETCH(QByteArray, markup);
    QFETCH(QByteArray, code);
    QFETCH(bool, doubleByte);
    const std::string block = Analysis::ScriptEncoding::encoded(code.toStdString(), doubleByte);
    // Every encoded block starts with the "#@~^" marker.
    QVERIFY(block.compare(0, 4, "#@~^") == 0);
    // The block contains no '<', '>', CR or LF, so it cannot end the <% %> section it is placed in
    // or break its line.
    for (char c : std::string("<>\r\n"))
        QVERIFY(block.find(c) == std::string::npos);
    // The trailing "#@~^" is not followed by a valid block, so decoded() must leave it as it
    // stands.
    const std::string page = markup.toStdString() + "<% " + block + " %>tail #@~^ not a block";
    // Decoding must give back the markup and code byte for byte, with only the block replaced.
    QCOMPARE(QByteArray::fromStdString(Analysis::ScriptEncoding::decoded(page)),
             markup + "<% " + code + " %>tail #@~^ not a block");
}

void TestZvAspAnalysis::scriptEncodedPages()
{
    auto page = [](const char* code) {
        // The VBScript.Encode directive marks the page as encoded, as such pages declare it.
        return "<%@ LANGUAGE=\"VBScript.Encode\" %>\n<%" + Analysis::ScriptEncoding::encoded(code) + "%>";
    };
    const Analysis::Result shell = Analysis::analyse(
        Language::Asp, page("Set o = CreateObject(\"WScript.Shell\")\r\no.Run Request(\"c\")\r\n"), false);
    // The encoded page is decoded before analysis, so the shell call fed by Request is confirmed.
    QCOMPARE(strongest(shell), QString("b:zv_asp_flow_exec"));
    const Analysis::Result plain =
        Analysis::analyse(Language::Asp, page("Response.Write Server.HTMLEncode(Request(\"q\"))\r\n"), false);
    // The encoded HTMLEncode page gives no finding, and its normalised text shows the decoded
    // call.
    QCOMPARE(strongest(plain), QString("-"));
    QVERIFY(QByteArray::fromStdString(plain.normalised).contains("Server.HTMLEncode"));
}

void TestZvAspAnalysis::flow_data()
{
    // expected is "b:" for a confirmed rule, "s:" for a suspected one, or "-" for no finding, as
    // strongest() writes it.
    QTest::addColumn<bool>("dotNet");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("expected");

    // code a loop of the page decodes: backwards, after a Replace
    QTest::newRow("loop decoder run on a literal")
        << false
        << QByteArray("<%\nFunction Back(s)\ns = Replace(s, \"#\", Chr(34))\nFor i = 1 To Len(s)\n"
                      "r = Mid(s, i, 1) & r\nNext\nBack = r\nEnd Function\n"
                      "Execute Back(\"7 = t : 6 = u : 5 = v : )#c#(tseuqeR etucexE : 4 = w : 3 = z : 2 = y : "
                      "1 = x\")\n%>")
        << "b:zv_asp_flow_eval";
    QTest::newRow("loop decoder of harmless code")
        << false
        << QByteArray("<%\nFunction Back(s)\nFor i = 1 To Len(s)\nr = Mid(s, i, 1) & r\nNext\nBack = r\n"
                      "End Function\nExecute Back(\")(emiT etirW.esnopseR : )(etaD etirW.esnopseR : )(woN "
                      "etirW.esnopseR\")\n%>")
        << "s:zv_asp_flow_obfuscated";
    // script evaluation
    QTest::newRow("Execute of a request value")
        << false << QByteArray("<% x = Request(\"c\") : Execute x %>") << "b:zv_asp_flow_eval";
    // Request input reaches ExecuteGlobal through the Sub's parameter.
    QTest::newRow("Execute inside a Sub given the request")
        << false << QByteArray("<% Sub Go(c)\n ExecuteGlobal c\nEnd Sub\nGo Request.Form(\"c\") %>")
        << "b:zv_asp_flow_eval";
    // A function whose return value comes from Request.Cookies counts as a request source.
    QTest::newRow("Execute of a function returning input")
        << false << QByteArray("<% Function G(n)\nG = Request.Cookies(n)\nEnd Function\nEval(G(\"c\")) %>")
        << "b:zv_asp_flow_eval";
    QTest::newRow("JScript.NET eval")
        << true
        << QByteArray("<%@ Page Language=\"Jscript\"%><% eval(Request.Item[\"z\"],"
                      "\"unsafe\"); %>")
        << "b:zv_asp_flow_eval";
    // Execute of a fixed literal with no request input gives no finding.
    QTest::newRow("benign: Execute of a literal") << false << QByteArray("<% Execute(\"Dim a\") %>") << "-";
    // <%# ... %> is a data-binding expression, so its Eval is not script evaluation even with
    // request input.
    QTest::newRow("benign: data binding Eval")
        << true << QByteArray("<%@ Page Language=\"C#\" %><%# Eval(Request[\"f\"]) %>") << "-";
    // commands
    QTest::newRow("WScript.Shell in a variable")
        << false
        << QByteArray(
               "<% Set s = Server.CreateObject(\"WScript.Shell\")\nc = \"cmd.exe /c \" & Request(\"c\")\n"
               "s.Run c, 0, True %>")
        << "b:zv_asp_flow_exec";
    // The reversed literal naming the shell object is resolved before the Exec call is linked to
    // the request value.
    QTest::newRow("shell object named by a reversed literal")
        << false
        << QByteArray("<% CreateObject(StrReverse(\"llehS.tpircSW\")).Exec(Request.QueryString(\"c\")) %>")
        << "b:zv_asp_flow_exec";
    QTest::newRow("Shell.Application")
        << false
        << QByteArray("<% Set a = CreateObject(\"Shell.Application\")\n"
                      "a.ShellExecute \"cmd.exe\", Request(\"a\"), \"\", \"open\", 0 %>")
        << "b:zv_asp_flow_exec";
    // A shell object that runs only a fixed command line gives no finding.
    QTest::newRow("benign: shell runs a fixed program")
        << false << QByteArray("<% Set s = CreateObject(\"WScript.Shell\")\ns.Run \"cscript backup.vbs\" %>")
        << "-";
    // The TextBox control's Text counts as input, followed through the helper function into the
    // process arguments.
    QTest::newRow("process from a server control")
        << true
        << QByteArray("<%@ Page Language=\"C#\" %><script runat=\"server\">void Go(object o, EventArgs e) {"
                      "ProcessStartInfo psi = new ProcessStartInfo(); psi.FileName = \"cmd.exe\";"
                      "psi.Arguments = \"/c \" + Run(box.Text); Process.Start(psi); }"
                      "string Run(string a) { return a; }</script>"
                      "<asp:TextBox id=\"box\" runat=\"server\" />")
        << "b:zv_aspx_flow_process";
    // Web method parameters count as request input.
    QTest::newRow("web method parameters")
        << true
        << QByteArray("<%@ WebService Language=\"C#\" Class=\"S\" %>\nusing System.Diagnostics;\n"
                      "public class S : WebService {\n[WebMethod]\npublic string T(string f, string a) {\n"
                      "Process p = new Process(); p.StartInfo = new ProcessStartInfo(f, a); p.Start();"
                      "return \"\"; } }")
        << "b:zv_aspx_flow_process";
    QTest::newRow("VB.NET Shell") << true
                                  << QByteArray(
                                         "<%@ Page Language=\"VB\" %><% Dim c As String = Request(\"c\")\n"
                                         "Shell(\"cmd.exe /c \" & c, AppWinStyle.Hide) %>")
                                  << "b:zv_aspx_flow_process";
    QTest::newRow("PowerShell script") << true
                                       << QByteArray("<% using (var ps = PowerShell.Create()) { "
                                                     "ps.AddScript(Request.Form[\"s\"]); ps.Invoke(); } %>")
                                       << "b:zv_aspx_flow_process";
    QTest::newRow("COM shell through reflection")
        << true
        << QByteArray("<% Type t = Type.GetTypeFromProgID(\"WScript.Shell\"); object o = "
                      "Activator.CreateInstance(t);"
                      " t.InvokeMember(\"Run\", BindingFlags.InvokeMethod, null, o, new object[] { "
                      "Request[\"c\"] }); %>")
        << "b:zv_aspx_flow_process";
    // Request.PhysicalPath passed as an argument with a fixed program gives no finding.
    QTest::newRow("benign: process with fixed arguments")
        << true << QByteArray("<% Process.Start(\"notepad.exe\", Request.PhysicalPath); %>") << "-";
    // loaders and compilers
    QTest::newRow("assembly from decrypted request bytes")
        << true
        << QByteArray("<%@ Page Language=\"C#\" %><% byte[] k = Encoding.Default.GetBytes(Session[0] + \"\"),"
                      " c = Request.BinaryRead(Request.ContentLength);"
                      " Assembly.Load(new RijndaelManaged().CreateDecryptor(k, k).TransformFinalBlock(c, 0, "
                      "c.Length))"
                      ".CreateInstance(\"U\").Equals(this); %>")
        << "b:zv_aspx_flow_loader";
    // The method name split into "Lo" + "ad" is joined before the reflective call to Assembly.Load
    // is matched.
    QTest::newRow("Load reached through reflection")
        << true
        << QByteArray("<% var d = Convert.FromBase64String(Request.Form[\"d\"]);"
                      " typeof(Assembly).GetMethod(\"Lo\" + \"ad\", new Type[] { typeof(byte[]) })"
                      ".Invoke(null, new object[] { d }); %>")
        << "b:zv_aspx_flow_loader";
    QTest::newRow("CodeDom compiler")
        << true
        << QByteArray("<% var r = new CSharpCodeProvider().CompileAssemblyFromSource("
                      "new CompilerParameters(), Request.Form[\"src\"]); %>")
        << "b:zv_aspx_flow_compiler";
    // writers
    QTest::newRow("text file at a requested path")
        << false
        << QByteArray("<% Set fso = Server.CreateObject(\"Scripting.FileSystemObject\")\n"
                      "Set f = fso.CreateTextFile(Request(\"p\"), True)\nf.Write Request(\"d\") %>")
        << "b:zv_asp_flow_write";
    // Request content written to a file with a fixed .asp name still counts as a write.
    QTest::newRow("request content into a literal script name")
        << false
        << QByteArray("<% s = Request(\"t\")\nSet f = CreateObject(\"Scripting.FileSystemObject\")"
                      ".CreateTextFile(Server.MapPath(\"x.asp\"))\nf.Write(s) %>")
        << "b:zv_asp_flow_write";
    QTest::newRow("stream saved where asked")
        << false
        << QByteArray("<% Set st = CreateObject(\"ADODB.Stream\")\nst.Type = 1 : st.Open\n"
                      "st.Write Request.BinaryRead(Request.TotalBytes)\nst.SaveToFile Request(\"p\"), 2 %>")
        << "b:zv_asp_flow_write";
    QTest::newRow("File.WriteAllBytes") << true
                                        << QByteArray("<% File.WriteAllBytes(Request[\"p\"], "
                                                      "Convert.FromBase64String(Request[\"d\"])); %>")
                                        << "b:zv_asp_flow_write";
    // .NET writer rows also expect the zv_asp_flow_write rule name.
    QTest::newRow("StreamWriter on a control's path")
        << true
        << QByteArray("<script runat=\"server\">void S() { var w = new StreamWriter(this.path.Text, true);"
                      " w.Write(body.Text); w.Close(); }</script><asp:TextBox id=\"path\" runat=\"server\"/>"
                      "<asp:TextBox id=\"body\" runat=\"server\"/>")
        << "b:zv_asp_flow_write";
    QTest::newRow("upload saved where asked")
        << true << QByteArray("<% Request.Files[0].SaveAs(Request.Form[\"to\"]); %>")
        << "b:zv_asp_flow_write";
    // Appending request headers to a fixed log file gives no finding.
    QTest::newRow("benign: log file of request data")
        << false
        << QByteArray("<% Set f = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(Server.MapPath("
                      "\"log/visits.txt\"), 8, True)\nf.WriteLine Now & \" \" & "
                      "Request.ServerVariables(\"HTTP_USER_AGENT\") %>")
        << "-";
    // A request value placed between a fixed folder and a fixed extension under MapPath gives no
    // finding.
    QTest::newRow("benign: template editor under the web root")
        << false
        << QByteArray("<% Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(Server.MapPath("
                      "\"/skins/\" & Request(\"name\") & \".htm\"))\nf.Write Request.Form(\"body\") %>")
        << "-";
    // An upload saved into a fixed site folder under its own file name, reduced by
    // Path.GetFileName, gives no finding.
    QTest::newRow("benign: upload into the site's folder")
        << true
        << QByteArray("<% f.SaveAs(Server.MapPath(\"~/uploads/\") + Path.GetFileName(f.FileName)); %>")
        << "-";
    // tunnels, databases, file managers
    QTest::newRow("socket to the host the request names")
        << true
        << QByteArray(
               "<% string h = Request.Headers.Get(\"X-T\"); int port = "
               "int.Parse(Request.Headers.Get(\"X-P\"));"
               " IPEndPoint ep = new IPEndPoint(IPAddress.Parse(h), port);"
               " Socket s = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);"
               " s.Connect(ep); %>")
        << "b:zv_aspx_flow_tunnel";
    // A socket to a fixed address gives no finding even though request data is sent over it.
    QTest::newRow("benign: socket to a fixed host")
        << true
        << QByteArray(
               "<% Socket s = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);"
               " s.Connect(\"127.0.0.1\", 11211); s.Send(Encoding.ASCII.GetBytes(Request[\"k\"])); %>")
        << "-";
    // Both the connection string and the SQL text come from page controls, so the flow is
    // confirmed.
    QTest::newRow("SQL on a requested connection")
        << true
        << QByteArray("<% var c = new SqlConnection(conn.Text); var q = new SqlCommand(sql.Text, c); %>"
                      "<asp:TextBox id=\"conn\" runat=\"server\"/><asp:TextBox id=\"sql\" runat=\"server\"/>")
        << "b:zv_asp_flow_sql";
    // Only the connection string comes from the request while the query is fixed, so the rule is
    // reported as suspected.
    QTest::newRow("only the connection string is asked")
        << false
        << QByteArray("<% Set cn = Server.CreateObject(\"ADODB.Connection\")\ncn.Open Request.Form(\"dsn\")\n"
                      "cn.Execute \"SELECT 1\" %>")
        << "s:zv_asp_flow_sql";
    // Request values built into a connection string beside fixed statements give no finding.
    QTest::newRow("benign: installer building its connection")
        << false
        << QByteArray(
               "<% Set cn = Server.CreateObject(\"ADODB.Connection\")\n"
               "cn.Open \"Provider=SQLOLEDB;Data Source=\" & Request.Form(\"server\") & \";User ID=\" & "
               "Request.Form(\"user\")\ncn.Execute \"CREATE TABLE news (id INT)\" %>")
        << "-";
    // A request value converted by CLng inside a query gives no finding.
    QTest::newRow("benign: query with a request value")
        << false
        << QByteArray("<% Set cn = Server.CreateObject(\"ADODB.Connection\")\ncn.Open \"DSN=shop\"\n"
                      "Set rs = cn.Execute(\"SELECT * FROM p WHERE id=\" & CLng(Request(\"id\"))) %>")
        << "-";
    // Both listing a requested folder through the Sub and deleting a requested file are needed for
    // this row's file manager finding.
    QTest::newRow("folders listed and files deleted where asked")
        << false
        << QByteArray("<% Set fs = CreateObject(\"Scripting.FileSystemObject\")\nSub L(p)\n"
                      "For Each f In fs.GetFolder(p).Files : Response.Write f.Name : Next\nEnd Sub\n"
                      "L Request(\"dir\")\nfs.DeleteFile Request(\"del\") %>")
        << "b:zv_asp_flow_filemanager";
    // Listing files of a folder under a fixed path gives no finding.
    QTest::newRow("benign: gallery of a fixed folder")
        << false
        << QByteArray("<% Set fs = CreateObject(\"Scripting.FileSystemObject\")\n"
                      "For Each f In fs.GetFolder(Server.MapPath(\"/images/\" & Request(\"album\"))).Files\n"
                      "Response.Write f.Name\nNext %>")
        << "-";
    // hidden code
    QTest::newRow("Execute of a long literal through a decoder")
        << false
        << QByteArray("<% Function Dec(s)\nFor i = 1 To Len(s) : r = Mid(s, i, 1) & r : Next\nDec = r\n"
                      "End Function\nExecute Dec(\"" +
                      QByteArray(260, 'q') + "\") %>")
        << "s:zv_asp_flow_obfuscated";
    // Chr(34) only supplies quotes around a value in dynamic code, so no finding is reported.
    QTest::newRow("benign: quotes written as Chr in dynamic code")
        << false
        << QByteArray("<% n = \"title\"\nExecute(\"page_\" & n & \" = \" & Chr(34) & Now() & Chr(34)) %>")
        << "-";
    QTest::newRow("Execute of characters")
        << false << QByteArray("<% Execute(Chr(120) & Chr(61) & Chr(49) & Chr(58) & Chr(121)) %>")
        << "s:zv_asp_flow_obfuscated";
}

void TestZvAspAnalysis::flow()
{
    QFETCH(bool, dotNet);
    QFETCH(QByteArray, page);
    QFETCH(QString, expected);
    const Analysis::Result r =
        Analysis::analyse(dotNet ? Language::AspNet : Language::Asp, page.toStdString(), false);
    // Only the strongest finding is compared, so a row's weaker findings do not affect its
    // outcome.
    QCOMPARE(strongest(r), expected);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, as the analysis needs no widgets.
QTEST_GUILESS_MAIN(TestZvAspAnalysis)
#include "tst_zv_asp_analysis.moc"
