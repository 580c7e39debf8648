// The engine's inner pieces that are easy to get subtly wrong: the decoding
// layers, the stored form of file names, the script-name list, description
// splitting, the CSV quoting, the machine identifier, and the rule files
// themselves (they must load in Debian's yara and carry sound metadata).

#include "ZvTestSupport.h"

#include "Decoder.h"
#include "Description.h"
#include "EmbeddedRules.h"
#include "MachineId.h"
#include "PathText.h"
#include "Report.h"
#include "RuleSet.h"
#include "TextBytes.h"
#include "Walker.h"
#include "analysis/Analysis.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <yara.h>

// Each private slot is one Qt Test case. A slot ending in _data builds a table of rows, and QTest
// runs the slot of the same name without the suffix once per row, with QFETCH reading that row's
// columns.
class TestZvUnits : public QObject
{
    Q_OBJECT

private slots:
    void decodeLayers_data();
    void decodeLayers();
    void decodeLeavesPlainCodeAlone();
    void inflateFormats();
    void displayPath_data();
    void displayPath();
    void absoluteTarget_data();
    void absoluteTarget();
    void languageOf_data();
    void languageOf();
    void scriptNames_data();
    void scriptNames();
    void splitDescription_data();
    void splitDescription();
    void csvQuoting();
    void machineIdentifierIsStable();
    void base64LikeQt_data();
    void base64LikeQt();
    void rulesLoadInYara();
    void compiledRulesMatchSources();
    void ruleMetadata();
};

void TestZvUnits::decodeLayers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray code = "system($_GET['c']);";
    // The encoded code sits inside a single-quoted PHP string, so decodeOnce has to find the
    // literal itself and offer its decoded bytes as a layer.
    QTest::newRow("base64") << "$a = '" + code.toBase64() + "';" << code;
    // insert(8, "\\n") puts a literal backslash and n, two characters, at position 8 of the
    // URL-safe encoding. The decoder must accept the - and _ alphabet and also step over an
    // escaped line break inside the string.
    QTest::newRow("base64 url-safe, wrapped")
        << "$a = \"" + code.toBase64(QByteArray::Base64UrlEncoding).insert(8, "\\n") + "\";" << code;
    QTest::newRow("hex") << "hex2bin('" + code.toHex() + "')" << code;
    // Only letters are rotated: the escaped quotes \' pass through unchanged into the expected
    // layer.
    QTest::newRow("rot13") << QByteArray("str_rot13('flfgrz($_TRG[\\'p\\']);')")
                           << QByteArray("system($_GET[\\'c\\']);");
    QTest::newRow("strrev") << QByteArray("strrev(';)]1[TEG_$(metsys')") << QByteArray("system($_GET[1]);");
    QTest::newRow("hex escapes")
        << QByteArray("$s = \"\\x73\\x79\\x73\\x74\\x65\\x6d\\x28\\x24\\x5f\\x47\\x45\\x54\\x29\";")
        << QByteArray("system($_GET)");
    QTest::newRow("octal escapes")
        << QByteArray("$s = \"\\163\\171\\163\\164\\145\\155\\50\\44\\137\\107\\105\\124\\51\";")
        << QByteArray("system($_GET)");
    // The three quoted pieces become one literal in place, and the rest of the line is kept as
    // written.
    QTest::newRow("concatenation") << QByteArray("$f = 'as' . 'se' . 'rt'; $f($_POST['x']);")
                                   << QByteArray("$f = 'assert'; $f($_POST['x']);");
    QTest::newRow("plus concatenation") << QByteArray("Class.forName(\"java.lang.\" + \"Run\" + \"time\")")
                                        << QByteArray("Class.forName(\"java.lang.Runtime\")");
    QTest::newRow("java unicode escapes")
        << QByteArray("\\u0052\\u0075\\u006e\\u0074\\u0069\\u006d\\u0065.getRuntime()")
        << QByteArray("Runtime.getRuntime()");
    // The three calls mix decimal and hex arguments, the spellings chr and Chr, and inner spaces.
    // All of them still fold into the single literal 'sys'.
    QTest::newRow("chr pieces") << QByteArray("$f = chr(115).chr(0x79).Chr( 115 );")
                                << QByteArray("$f = 'sys';");
}

void TestZvUnits::decodeLayers()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // decodeOnce can return several candidate layers. The row passes when any one of them equals
    // the expected text, so extra layers are allowed.
    const auto layers = Decoder::decodeOnce(text.toStdString(), Decoder::Limits(), Decoder::DecodedLayer);
    QStringList seen;
    bool found = false;
    for (const std::string& l : layers) {
        seen << QString::fromStdString(l);
        found = found || QByteArray::fromStdString(l) == expected;
    }
    // On failure, every layer seen is printed, joined by " | ", so a near miss can be read
    // straight from the test log.
    QVERIFY2(found, qPrintable(seen.join(" | ")));
}

void TestZvUnits::decodeLeavesPlainCodeAlone()
{
    // Ordinary code yields no layers: no wasted scans, no invented text.
    const std::string plain = "<?php\n$message = 'Hello, this is a normal sentence.';\n"
                              "$name = \"VeryLongIdentifierNameThatIsNotBase64!\";\necho $message . $name;\n";
    QVERIFY(Decoder::decodeOnce(plain).empty());
    const std::string binaryish = "$x = 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA';"; // decodes to zero bytes
    // A candidate whose decoded bytes are only zeros is dropped instead of becoming a layer.
    QVERIFY(Decoder::decodeOnce(binaryish).empty());
    // Pieces glued together outside server-side code are left alone.
    QVERIFY(Decoder::decodeOnce("var f = 'as' + 'se' + 'rt';").empty());
    // The same three glued pieces do give a layer once the text opens with <?php. Whether glued
    // literals are joined depends on server-side code being present, not on the pieces themselves.
    QVERIFY(!Decoder::decodeOnce("<?php $f = 'as' . 'se' . 'rt';").empty());
    // Long texts glued together are ordinary code, not a hidden name.
    const std::string messages = "$m = 'Hello, ' . $name . '!'; $t = 'The quick brown fox' . ' jumps over';";
    QVERIFY(Decoder::decodeOnce(messages).empty());
}

void TestZvUnits::inflateFormats()
{
    // Twenty repeats make the text compress well, so the zlib and raw forms below are real deflate
    // streams.
    const QByteArray text = QByteArray("eval($_POST['z']); ").repeated(20);
    // qCompress writes a 4-byte big-endian length before its zlib stream. mid(4) drops that
    // prefix, leaving a standard zlib stream.
    const QByteArray zlib = qCompress(text).mid(4);
    // Dropping the 2-byte zlib header and the 4-byte Adler-32 trailer leaves the bare deflate
    // data. inflateAny must recognise that form as well.
    const QByteArray raw = zlib.mid(2, zlib.size() - 6);
    std::string out;
    // 1 << 20 is a 1,048,576-byte output cap, far above the 380 bytes expected here.
    QVERIFY(Decoder::inflateAny(zlib.toStdString(), out, 1 << 20));
    QCOMPARE(QByteArray::fromStdString(out), text);
    QVERIFY(Decoder::inflateAny(raw.toStdString(), out, 1 << 20));
    QCOMPARE(QByteArray::fromStdString(out), text);
    // The output cap holds against a bomb.
    const QByteArray bomb = qCompress(QByteArray(50 << 20, 'a')).mid(4);
    // The return value is ignored. Only the amount written matters here, whether inflateAny
    // reports success or failure.
    Decoder::inflateAny(bomb.toStdString(), out, 1 << 20);
    // The bound is the cap plus 16384, that is 1,064,960 bytes. Output may pass the cap slightly
    // but must stop long before the 52 MB the stream holds.
    QVERIFY(out.size() <= (1u << 20) + 16384);
}

void TestZvUnits::displayPath_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("ascii") << QByteArray("/srv/www/a b,c.php") << QByteArray("/srv/www/a b,c.php");
    QTest::newRow("utf-8") << QByteArray("/srv/中文/后门.php") << QByteArray("/srv/中文/后门.php");
    // Bytes that are not valid UTF-8 appear as \x followed by two upper-case hex digits, so 0xE9
    // alone becomes \xE9.
    QTest::newRow("latin-1 byte") << QByteArray("/srv/caf\xe9.php") << QByteArray("/srv/caf\\xE9.php");
    // The two bytes of an unfinished three-byte sequence are each escaped on their own. The
    // following ".php" is still read as plain text.
    QTest::newRow("truncated sequence")
        << QByteArray("/srv/\xe4\xb8.php") << QByteArray("/srv/\\xE4\\xB8.php");
    // An overlong two-byte form is refused and escaped byte by byte instead of being shown as the
    // character it would encode.
    QTest::newRow("overlong slash") << QByteArray("/srv/\xc0\xaf.php") << QByteArray("/srv/\\xC0\\xAF.php");
    // A UTF-16 surrogate encoded in three bytes is not valid UTF-8, so all three bytes are
    // escaped.
    QTest::newRow("surrogate") << QByteArray("/srv/\xed\xa0\x80.php")
                               << QByteArray("/srv/\\xED\\xA0\\x80.php");
    // Only the stray byte is escaped. The valid characters on either side stay as they are.
    QTest::newRow("mixed") << QByteArray("/中\xff文") << QByteArray("/中\\xFF文");
}

void TestZvUnits::displayPath()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, shown);
    const std::string out = PathText::display(raw.toStdString());
    QCOMPARE(QByteArray::fromStdString(out), shown);
    // The shown form must itself be valid UTF-8 in every row, so it can be stored and displayed
    // without loss.
    QVERIFY(PathText::isValidUtf8(out));
}

void TestZvUnits::absoluteTarget_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // The relative rows expect the process's current directory as their prefix. absoluteTarget
    // therefore resolves against the working directory at call time, which this test never
    // changes.
    const QString cwd = QDir::currentPath();
    QTest::newRow("absolute") << "/srv/www"
                              << "/srv/www";
    QTest::newRow("trailing slash") << "/srv/www/"
                                    << "/srv/www";
    // Doubled slashes collapse everywhere, including a leading "//".
    QTest::newRow("double slashes") << "//srv//www//"
                                    << "/srv/www";
    QTest::newRow("dot parts") << "/srv/./www/."
                               << "/srv/www";
    // The root keeps its single slash and is not trimmed to an empty string by the trailing-slash
    // rule.
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("relative") << "www/sub" << cwd + "/www/sub";
    // "." becomes the working directory itself, with no "/." left on the end.
    QTest::newRow("dot") << "." << cwd;
}

void TestZvUnits::absoluteTarget()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QCOMPARE(QString::fromStdString(PathText::absoluteTarget(given.toStdString())), stored);
}

void TestZvUnits::languageOf_data()
{
    using L = Analysis::Language;
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("language");
    // The extension match ignores case and includes numbered forms such as php5.
    QTest::newRow("php by name") << "a/x.PHP5" << QByteArray("echo 1;") << int(L::Php);
    // A .inc file with no opening tag still counts as PHP on its name alone.
    QTest::newRow("fragment without opening") << "x.inc" << QByteArray("$a = 1;") << int(L::Php);
    // A page directive in the content outweighs the .php name.
    QTest::newRow("jsp saved as php")
        << "x.php" << QByteArray("<%@ page import=\"java.io.*\" %>") << int(L::Jsp);
    QTest::newRow("aspx saved as php")
        << "x.php" << QByteArray("<%@ Page Language=\"C#\" %>") << int(L::AspNet);
    // The PHP opening tag comes first, so JSP-looking text inside a PHP string does not change the
    // language.
    QTest::newRow("php holding jsp text")
        << "x.php" << QByteArray("<?php echo '<%@ page import=x %>';") << int(L::Php);
    QTest::newRow("asp directive saved as php")
        << "x.php" << QByteArray("<%@ LANGUAGE = \"VBScript\" CODEPAGE=936 %>\n<html>") << int(L::Asp);
    QTest::newRow("asp code saved as php")
        << "x.php"
        << QByteArray("<html>\n<%\nSet f = Server.CreateObject(\"Scripting.FileSystemObject\")\n"
                      "Response.Write \"<?xml version=1.0 ?>\"\n%>")
        << int(L::Asp);
    QTest::newRow("php holding asp text")
        << "x.php" << QByteArray("<? echo '<% Server.CreateObject(1) : Response.Write 2 %>';") << int(L::Php);
    // <% %> tags with no ASP directive and no ASP objects stay PHP, as template fragments do.
    QTest::newRow("template tags in a php fragment")
        << "x.php" << QByteArray("<% if (user) { %><b><%= name %></b><% } %>") << int(L::Php);
    QTest::newRow("asp directive, any name")
        << "x.txt" << QByteArray("<%@language=vbscript%>") << int(L::Asp);
    // These rows have empty content, so the name alone decides the language.
    QTest::newRow("jsp by name") << "x.jspx" << QByteArray() << int(L::Jsp);
    QTest::newRow("classic asp") << "x.cer" << QByteArray() << int(L::Asp);
    QTest::newRow("perl cgi") << "x.cgi" << QByteArray() << int(L::Perl);
    // The image extension is overridden by a PHP opening tag found in the content.
    QTest::newRow("image holding php")
        << "x.jpg" << QByteArray("\xff\xd8 junk <?php eval($_POST[1]);") << int(L::Php);
    // With no extension, the interpreter named in the #! line decides.
    QTest::newRow("perl by its first line") << "run" << QByteArray("#!/usr/bin/perl -w\n") << int(L::Perl);
    QTest::newRow("plain text") << "x.txt" << QByteArray("hello") << int(L::Unknown);
}

void TestZvUnits::languageOf()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(int, language);
    // The language is stored and compared as int because the data column holds an int.
    QCOMPARE(int(Analysis::languageOf(path.toStdString(), content.toStdString())), language);
}

void TestZvUnits::scriptNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("script");
    for (const char* n :
         {"index.php", "A.PHP", "x.php5", "x.phtml", "x.inc", "x.jsp", "x.jspx", "x.jspf", "x.asp", "x.aspx",
          "x.asa", "x.ashx", "x.asmx", "x.ascx", "x.cer", "x.cfm", "x.cgi", "x.pht"})
        QTest::newRow(n) << QString(n) << true;
    // Rejected names include ones with no dot, an empty extension, a backup suffix after .php, a
    // longer look-alike extension, and client-side files.
    for (const char* n : {"x.jpg", "x.txt", "x.js", "x.json", "php", "x.", ".php.bak", "x.phpx", "x.html"})
        QTest::newRow(n) << QString(n) << false;
}

void TestZvUnits::scriptNames()
{
    QFETCH(QString, name);
    QFETCH(bool, script);
    QCOMPARE(Walker::isScriptName(name.toStdString()), script);
}

void TestZvUnits::splitDescription_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("advice");
    // parse splits at the first dash: the type comes before it and the advice after it.
    // adviceWithoutLink then removes the trailing text that carries Description::kAdviceLink,
    // leaving only 请删除.
    QTest::newRow("confirmed with link")
        << QString("PHPEvalBackdoor-请删除，详见 ") + Description::kAdviceLink << "PHPEvalBackdoor"
        << "请删除";
    // A leading 疑似 before the type is not part of the type.
    QTest::newRow("suspicious") << "疑似JSPCmdShell-人工核查"
                                << "JSPCmdShell"
                                << "人工核查";
    // Only the first dash splits, so "ASPX-a-b" gives the type "ASPX" and the advice "a-b".
    QTest::newRow("dash in advice") << "ASPX-a-b"
                                    << "ASPX"
                                    << "a-b";
    // With no dash, the whole text is the type and the advice is empty.
    QTest::newRow("no dash") << "NoDash"
                             << "NoDash"
                             << "";
}

void TestZvUnits::splitDescription()
{
    QFETCH(QString, description);
    QFETCH(QString, type);
    QFETCH(QString, advice);
    const Description::Parts parts = Description::parse(description.toStdString());
    QCOMPARE(QString::fromStdString(parts.type), type);
    QCOMPARE(QString::fromStdString(Description::adviceWithoutLink(parts.advice)), advice);
}

void TestZvUnits::csvQuoting()
{
    ReportData data;
    // The bool picks the level column: true is written as 确认 and false as 疑似. The evidence fields
    // are left at their defaults.
    data.rows.push_back({"/w/a,b.php", "PHPX", "建议", "0123", true});
    data.rows.push_back({"/w/say \"hi\".php", "PHPY", "line\nbreak", "4567", false});
    // This row also fills the four evidence fields: rule, line, excerpt and decode chain.
    data.rows.push_back(
        {"/w/c.php", "PHPZ", "", "89", true, "zv_x", 7, "eval(\"a,b\")", "base64 → gzinflate"});
    const std::string csv = reportCsv(data);
    // rfind with start position 0 is a starts-with test: the CSV must open with the UTF-8
    // byte-order mark.
    QVERIFY(csv.rfind("\xEF\xBB\xBF", 0) == 0);
    // Results without evidence leave its columns (rule, line, excerpt, chain) empty.
    QVERIFY(csv.find("1,\"/w/a,b.php\",PHPX,确认,建议,0123,,,,\r\n") != std::string::npos);
    // Inner quotes are doubled inside a quoted field. A bare line break inside a quoted field
    // stays as \n, while the record itself still ends in \r\n.
    QVERIFY(csv.find("2,\"/w/say \"\"hi\"\".php\",PHPY,疑似,\"line\nbreak\",4567,,,,\r\n") !=
            std::string::npos);
    // Fields with no comma, quote or line break, including the arrow in the chain, are written
    // unquoted.
    QVERIFY(csv.find("3,/w/c.php,PHPZ,确认,,89,zv_x,7,\"eval(\"\"a,b\"\")\",base64 → gzinflate\r\n") !=
            std::string::npos);
}

void TestZvUnits::machineIdentifierIsStable()
{
    const std::string id = machineIdentifier();
    // The identifier is exactly 32 characters from lower-case letters and digits. A second call
    // must return the same value.
    QVERIFY(QRegularExpression("^[a-z0-9]{32}$").match(QString::fromStdString(id)).hasMatch());
    QCOMPARE(machineIdentifier(), id);
    QCOMPARE(machineIdentifierFrom("abc"), machineIdentifierFrom("abc"));
    // Inputs differing in one character must give different identifiers.
    QVERIFY(machineIdentifierFrom("abc") != machineIdentifierFrom("abd"));
    // The identifier is kept across versions: the MD5 of the salted source, in lower-case hex.
    QCOMPARE(QByteArray::fromStdString(machineIdentifierFrom("abc")),
             QCryptographicHash::hash("zv machine:abc", QCryptographicHash::Md5).toHex());
    // The identifier is checked against the first line of /etc/machine-id, trimmed, only when that
    // file can be opened. Otherwise the check is skipped.
    QFile f("/etc/machine-id");
    if (f.open(QIODevice::ReadOnly))
        QCOMPARE(id, machineIdentifierFrom(f.readLine().trimmed().toStdString()));
}

// The engine's Base64 stands where Qt's strict decoding did: same results, padding and stray
// bytes included.
void TestZvUnits::base64LikeQt_data()
{
    QTest::addColumn<QByteArray>("text");
    // The rows cover correct, missing, partial and misplaced padding, lengths that are not a
    // multiple of four, URL-safe characters, whitespace and the empty string. Each row is named by
    // its own text.
    for (const char* text : {"",     "QQ",    "QQ==",  "QQ=",    "QQ=A",   "Q===",     "QUJD",    "QUJ=",
                             "QU==", "QUJ=D", "QUJD=", "=QUJ",   "QUJDRA", "QUJDRA==", "QUJDRA=", "QUJDR",
                             "////", "++++",  "a-b_",  "QUJD\n", "QU JD",  "QUJD\r\n", "Q",       "QU=J"})
        QTest::newRow(text) << QByteArray(text);
}

void TestZvUnits::base64LikeQt()
{
    QFETCH(QByteArray, text);
    std::string ours;
    const bool ok = TextBytes::decodeBase64Strict(text.toStdString(), ours);
    const auto qt = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Accepting and rejecting must match Qt's aborting mode. Decoded bytes are compared only when
    // both accept.
    QCOMPARE(ok, bool(qt));
    if (ok)
        QCOMPARE(QByteArray::fromStdString(ours), qt.decoded);
    // Encoding: every length of the last group.
    const QByteArray raw = text + "\xff\x80";
    QCOMPARE(QByteArray::fromStdString(TextBytes::encodeBase64(raw.toStdString())), raw.toBase64());
}

void TestZvUnits::rulesLoadInYara()
{
    // Every rule file loads in Debian's yara as it stands, alone and together.
    QStringList files;
    QDirIterator it(ZV_RULES_DIR, {"*.yar"}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    // At least three rule files must be found under ZV_RULES_DIR, so a wrong directory cannot pass
    // with nothing to check.
    QVERIFY(files.size() >= 3);
    for (const QString& f : files) {
        QProcess p;
        p.start("yara", {f, "/dev/null"});
        QVERIFY(p.waitForFinished(30000));
        // Alone, each file must exit 0 with nothing on stderr, so a warning also fails the test.
        // Scanning /dev/null only exercises compiling.
        QVERIFY2(p.exitCode() == 0 && p.readAllStandardError().isEmpty(), qPrintable(f));
    }
    QProcess all;
    // All files are also compiled in one run. Here only the exit code is checked, and stderr is
    // printed on failure.
    all.start("yara", files + QStringList{"/dev/null"});
    QVERIFY(all.waitForFinished(30000));
    QVERIFY2(all.exitCode() == 0, all.readAllStandardError().constData());
}

namespace {

// yr_rules_foreach walks every compiled rule. The names are sorted so two sets compare equal
// whatever their order.
QStringList ruleNames(YR_RULES* rules)
{
    QStringList names;
    const YR_RULE* rule;
    yr_rules_foreach(rules, rule)
    {
        names << QString::fromUtf8(rule->identifier);
    }
    names.sort();
    return names;
}

} // namespace

void TestZvUnits::compiledRulesMatchSources()
{
    // The rule sets compiled at build time are the ones the sources give: the
    // full set and the one for plain PHP pages (no other language's rules).
    QVERIFY(!embeddedCompiledRules(false).empty());
    QVERIFY(!embeddedCompiledRules(true).empty());
    // With ZV_RULES unset, RuleSet takes its rules from the sets compiled at build time.
    qunsetenv("ZV_RULES");
    QStringList loadedAll, loadedPhp;
    {
        const RuleSet built; // loaded from the saved sets
        loadedAll = ruleNames(built.rules());
        loadedPhp = ruleNames(built.phpRules());
    }
    // With ZV_RULES pointing at the source directory, RuleSet compiles from the .yar files.
    qputenv("ZV_RULES", ZV_RULES_DIR);
    const RuleSet fromSources;
    // The variable is cleared right away so later RuleSets in this process go back to the built
    // sets.
    qunsetenv("ZV_RULES");
    QCOMPARE(loadedAll, ruleNames(fromSources.rules()));
    QCOMPARE(loadedPhp, ruleNames(fromSources.phpRules()));
    // The PHP set must be strictly smaller, keeping a hint rule and dropping a JSP rule.
    QVERIFY(loadedPhp.size() < loadedAll.size());
    QVERIFY(loadedPhp.contains("zv_decode_hint"));
    QVERIFY(!loadedPhp.contains("zv_jsp_cmd_shell"));
}

void TestZvUnits::ruleMetadata()
{
    // Detections carry a type the front end can count, advice without a dash
    // (the front end splits at the first one) and a known level.
    const QRegularExpression rule("^\\s*(private\\s+)?rule\\s+(\\w+)", QRegularExpression::MultilineOption);
    // Group 1 captures the key. Group 3 captures a quoted value and group 4 an unquoted integer.
    const QRegularExpression meta("^\\s*(\\w+)\\s*=\\s*(\"([^\"]*)\"|(\\d+))",
                                  QRegularExpression::MultilineOption);
    // The type must be a language prefix followed by letters or digits only, for example
    // "PHPEvalBackdoor".
    const QRegularExpression typeName("^(PHP|JSP|ASP|Perl|CFM)[A-Za-z0-9]+$");
    QDirIterator it(ZV_RULES_DIR, {"*.yar"}, QDir::Files);
    int detections = 0;
    QSet<QString> names;
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        auto rules = rule.globalMatch(text);
        while (rules.hasNext()) {
            const auto r = rules.next();
            const QString name = r.captured(2);
            // Rule names must be unique across every file, not only within one.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            const int start = r.capturedEnd();
            const int metaStart = text.indexOf("meta:", start);
            const int stringsOrCondition = text.indexOf(QRegularExpression("strings:|condition:"), start);
            // Private rules are skipped. So are rules with no meta: section between their header
            // and their first strings: or condition:, meaning the next meta: belongs to a later
            // rule.
            if (r.captured(1).size() || metaStart < 0 || metaStart > stringsOrCondition)
                continue;
            QHash<QString, QString> values;
            // Skipping 5 characters passes over "meta:". The slice ends where strings: or
            // condition: begins, so only this rule's metadata is read.
            auto metas = meta.globalMatch(text.mid(metaStart + 5, stringsOrCondition - metaStart - 5));
            while (metas.hasNext()) {
                const auto m = metas.next();
                // A quoted value is used when it is not empty. Otherwise the integer from group 4
                // is used.
                values.insert(m.captured(1), m.captured(3).isEmpty() ? m.captured(4) : m.captured(3));
            }
            // Rules with level "hint" are not detections, so their metadata is not held to these
            // rules.
            if (values.value("level") == "hint")
                continue;
            ++detections;
            QVERIFY2(typeName.match(values.value("type")).hasMatch(), qPrintable(name));
            const QString advice = values.value("advice");
            // Advice must be non-empty and have no dash, because Description::parse splits at the
            // first dash. It must also have no whitespace.
            QVERIFY2(!advice.isEmpty() && !advice.contains('-') &&
                         !advice.contains(QRegularExpression("\\s")),
                     qPrintable(name));
            QVERIFY2(values.value("level") == "confirmed" || values.value("level") == "suspicious",
                     qPrintable(name));
            // toInt returns 0 for a missing or non-numeric score, so such rules fail here along
            // with zero or negative scores.
            QVERIFY2(values.value("score").toInt() > 0, qPrintable(name));
        }
    }
    // At least 30 detection rules must have been checked, so an empty or misparsed rule directory
    // cannot pass.
    QVERIFY(detections >= 30);
}

QTEST_GUILESS_MAIN(TestZvUnits)
#include "tst_zv_units.moc"
