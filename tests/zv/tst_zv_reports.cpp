// zv report -t pdf|doc|csv: the files open with standard tools and carry the
// Chinese text and paths with commas, quotes and non-ASCII characters intact.

#include "ZvTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one external tool run; code stays -1 when the program could not be started, and out
// and err then stay empty.
struct Tool
{
    int code = -1;
    QByteArray out, err;
};

// Runs a program to completion and captures its exit code, stdout and stderr. If it fails to start
// within 10 s the default Tool comes back, so callers comparing code with 0 fail instead of
// hanging.
Tool runTool(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    Tool t;
    if (!p.waitForStarted(10000))
        return t;
    p.write(input);
    // Closing the write channel gives the tool end-of-input, so a program that reads stdin stops
    // waiting even when input is empty.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    t.code = p.exitCode();
    t.out = p.readAllStandardOutput();
    t.err = p.readAllStandardError();
    return t;
}

// Parses a CSV file with Python's csv module and returns the rows as JSON.
const char kCsvToJson[] = "import csv, json, sys\n"
                          "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                          "    print(json.dumps(list(csv.reader(f, strict=True))))\n";

// Feeds the .doc through Python's HTML parser: tags must nest, the text is returned.
const char kDocToText[] = "import sys, html.parser\n"
                          "class P(html.parser.HTMLParser):\n"
                          "    void = {'meta', 'br', 'link', 'img', 'hr', 'col', 'input'}\n"
                          "    def __init__(self):\n"
                          "        super().__init__(); self.stack = []; self.text = []\n"
                          "    def handle_starttag(self, tag, attrs):\n"
                          "        if tag not in self.void: self.stack.append(tag)\n"
                          "    def handle_endtag(self, tag):\n"
                          "        if self.stack.pop() != tag: sys.exit('bad nesting at ' + tag)\n"
                          "    def handle_data(self, d): self.text.append(d)\n"
                          "p = P()\n"
                          "p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
                          "if p.stack: sys.exit('unclosed ' + str(p.stack))\n"
                          "print(''.join(p.text))\n";

} // namespace

class TestZvReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csv();
    void pdf();
    void doc();
    void emptyResults_data();
    void emptyResults();

private:
    // Holds the scanned www folder and the data.db the scan writes; every test except emptyResults
    // reports from it, so initTestCase must run first.
    QTemporaryDir m_tmp;
    QStringList m_paths; // the detected files as the user knows them
};

// Builds the shared scan. Three eval shells sit at paths with a comma, a double quote and Chinese
// folder and file names, which test CSV quoting and encoding. One include file is expected to be
// the single suspicious result.
void TestZvReports::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    const QString www = m_tmp.filePath("www");
    m_paths = {www + "/a,b.php", www + "/say \"hi\".php", www + "/中文目录/后门.php"};
    for (const QString& p : m_paths)
        QVERIFY(writeFile(p, "<?php @eval($_POST['k']); ?>"));
    QVERIFY(writeFile(www + "/inc.php", "<?php include($_GET['p']); ?>"));
    // Appended after the loop so it is not overwritten with the eval body; its last place in
    // m_paths is what csv() compares against the last report row.
    m_paths << www + "/inc.php";
    // The working directory is m_tmp, which is where the test then reads data.db from.
    const ZvRun r = runZv({"scan", www}, m_tmp.path());
    QCOMPARE(r.code, 0);
    QCOMPARE(readRows(m_tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size(), size_t(3));
    QCOMPARE(readRows(m_tmp.filePath("data.db"), ResultsSchema::kSuspiciousTable).size(), size_t(1));
}

// Runs the report twice. The first run targets a folder that does not exist yet, and the second
// runs after the folder is created, so one test covers both the failure code and a silent success.
void TestZvReports::csv()
{
    const ZvRun r = runZv({"report", "-t", "csv", "-o", m_tmp.filePath("out/report")}, m_tmp.path());
    QDir().mkpath(m_tmp.filePath("out"));
    const ZvRun again = runZv({"report", "-t", "csv", "-o", m_tmp.filePath("out/report")}, m_tmp.path());
    QCOMPARE(r.code, 7); // the folder did not exist yet
    QCOMPARE(again.code, 0);
    QVERIFY(again.out.isEmpty());
    QFile f(m_tmp.filePath("out/report.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(3) == "\xEF\xBB\xBF"); // a byte-order mark for spreadsheet programs
    // csv.reader with strict=True makes Python exit non-zero on malformed quoting, and a failure
    // shows its stderr.
    const Tool t = runTool("python3", {"-c", kCsvToJson, f.fileName()});
    QVERIFY2(t.code == 0, t.err);
    const QJsonArray rows = QJsonDocument::fromJson(t.out).array();
    // Five rows: the header plus 3 confirmed and 1 suspicious result.
    QCOMPARE(rows.size(), 5);
    const QJsonArray header = rows[0].toArray();
    QCOMPARE(header[1].toString(), QStringLiteral("文件路径"));
    QStringList paths;
    for (int i = 1; i < rows.size(); ++i) {
        const QJsonArray row = rows[i].toArray();
        // Equal field counts show that the comma and quote in the paths did not split or merge
        // fields.
        QCOMPARE(row.size(), header.size());
        paths << row[1].toString();
        QVERIFY(row[2].toString().startsWith("PHP"));
        QCOMPARE(row[5].toString().size(), 32); // MD5
        // The evidence: the rule, and for the eval shells (matched by a rule's text, not found by
        // the analysis) the line and the matched text.
        QVERIFY(row[6].toString().startsWith("zv_"));
        if (row[2].toString() == "PHPEvalBackdoor") {
            QCOMPARE(row[7].toString(), QString("1"));
            QCOMPARE(row[8].toString(), QString("<?php @eval($_POST['k']); ?>"));
        }
        QCOMPARE(row[9].toString(), QString()); // nothing was decoded
    }
    QCOMPARE(header[6].toString(), QStringLiteral("规则"));
    QCOMPARE(header[7].toString(), QStringLiteral("行号"));
    QCOMPARE(header[8].toString(), QStringLiteral("摘录"));
    // Confirmed rows first (in the order found), the suspicious one last.
    QCOMPARE(paths.last(), m_paths.last());
    // Confirmed rows come in the order found, so only the sorted sets are compared.
    QStringList sorted = paths, expected = m_paths;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected);
    // Column 3 is the status: rows[4], the last data row, is the suspicious include; rows[1] is
    // the first confirmed shell.
    QCOMPARE(rows[4].toArray()[3].toString(), QStringLiteral("疑似"));
    QCOMPARE(rows[1].toArray()[3].toString(), QStringLiteral("确认"));
}

void TestZvReports::pdf()
{
    // A space and Chinese in the output name check that the tool adds ".pdf" and handles such
    // names.
    const QString name = m_tmp.filePath("报告 1");
    const ZvRun r = runZv({"report", "-t", "pdf", "-o", name}, m_tmp.path());
    QVERIFY2(r.code == 0, r.out + r.err);
    const Tool info = runTool("pdfinfo", {name + ".pdf"});
    QVERIFY2(info.code == 0, info.err);
    QVERIFY(info.out.contains("Pages:"));
    // With "-" as the output file, pdftotext writes the UTF-8 text to stdout.
    const Tool text = runTool("pdftotext", {"-enc", "UTF-8", name + ".pdf", "-"});
    QCOMPARE(text.code, 0);
    const QString body = QString::fromUtf8(text.out);
    QVERIFY2(body.contains(QStringLiteral("Webshell 扫描报告")), text.out);
    QVERIFY(body.contains(QStringLiteral("扫描时间")));
    QVERIFY(body.contains("PHPEvalBackdoor"));
    QVERIFY(body.contains("PHPFileInclude"));
    QVERIFY(body.contains(QStringLiteral("检测依据")));
    for (const QString& p : m_paths)
        QVERIFY2(body.contains(p), qPrintable(p));
    // Every font is embedded, so the Chinese shows on machines without it.
    const Tool fonts = runTool("pdffonts", {name + ".pdf"});
    QCOMPARE(fonts.code, 0);
    const QList<QByteArray> lines = fonts.out.split('\n');
    QVERIFY(lines.size() > 3);
    // pdffonts prints a title line and a dashed line first, so font rows start at index 2. The emb
    // flag is read as the fifth field from the right because the name and type fields may hold
    // spaces, while the last four fields (sub, uni and the two-part object ID) do not.
    for (int i = 2; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QList<QByteArray> cols = lines[i].simplified().split(' ');
        QVERIFY2(cols.size() >= 5 && cols[cols.size() - 5] == "yes", lines[i].constData());
    }
}

// The .doc is HTML carrying Word's namespace. kDocToText exits non-zero on a misnested or unclosed
// tag and otherwise prints the text for the checks below.
void TestZvReports::doc()
{
    const ZvRun r = runZv({"report", "-t", "doc", "-o", m_tmp.filePath("report")}, m_tmp.path());
    QCOMPARE(r.code, 0);
    QFile f(m_tmp.filePath("report.doc"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(400);
    QVERIFY(head.startsWith("<html"));
    QVERIFY(head.contains("urn:schemas-microsoft-com:office:word"));
    const Tool t = runTool("python3", {"-c", kDocToText, f.fileName()});
    QVERIFY2(t.code == 0, t.err);
    const QString text = QString::fromUtf8(t.out);
    QVERIFY(text.contains(QStringLiteral("Webshell 扫描报告")));
    QVERIFY(text.contains(QStringLiteral("按类型统计")));
    for (const QString& p : m_paths)
        QVERIFY2(text.contains(p), qPrintable(p));
    QVERIFY(text.contains(QStringLiteral("检测依据")));
    QVERIFY(text.contains(QStringLiteral("规则 zv_")));
    QVERIFY(text.contains(QStringLiteral("第 1 行：<?php @eval($_POST['k']); ?>")));
}

// One row per report format, so emptyResults runs three times.
void TestZvReports::emptyResults_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("doc") << "doc";
    QTest::newRow("csv") << "csv";
}

void TestZvReports::emptyResults()
{
    QFETCH(QString, format);
    // A fresh directory keeps m_tmp's data.db with its findings apart; scanning an empty folder
    // gives a database with no results.
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("clean"));
    QCOMPARE(runZv({"scan", tmp.filePath("clean")}, tmp.path()).code, 0);
    const ZvRun r = runZv({"report", "-t", format, "-o", tmp.filePath("r")}, tmp.path());
    QCOMPARE(r.code, 0);
    // Even with no results, each format must still produce a non-empty file.
    QVERIFY(QFileInfo(tmp.filePath("r." + format)).size() > 0);
}

QTEST_GUILESS_MAIN(TestZvReports)
#include "tst_zv_reports.moc"
