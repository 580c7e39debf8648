// What the engine prints and the front end reads: progress lines, exit codes and their reasons.
#include "ExitCode.h"
#include "ProgressLine.h"

#include <QtTest>

// Pins the text protocol between engine and front end. ProgressLine writes and parses percent
// lines, reasonFor maps each ExitCode to a fixed reason, and FailureLine writes one failure line
// and reads the reason back from the end of an output stream. Table rows cover the chunks the
// front end may receive, including empty, garbled and overflowing ones.
class TestEngineOutput : public QObject
{
    Q_OBJECT

private slots:
    void progressRoundTrip();
    void progressChunks_data();
    void progressChunks();
    void reasons_data();
    void reasons();
    void failureLine();
    void reasonOfOutput_data();
    void reasonOfOutput();
};

void TestEngineOutput::progressRoundTrip()
{
    for (int percent = 0; percent <= 100; ++percent) {
        const std::string line = ProgressLine::write(percent);
        QCOMPARE(line, std::to_string(percent) + "%\n");
        // A previous value of -1 can never be the expected result here, so every written line must
        // parse on its own.
        QCOMPARE(ProgressLine::parse(line, -1), percent);
    }
}

void TestEngineOutput::progressChunks_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("expected");
    QTest::newRow("one line") << QByteArray("42%\n") << 5 << 42;
    QTest::newRow("first of several counts") << QByteArray("12%\n13%\n") << 5 << 12;
    // An empty chunk and a blank just before the percent sign keep the previous value; a word that
    // does not parse, a line without a percent sign or an overflowing number gives 0.
    QTest::newRow("empty chunk keeps") << QByteArray() << 5 << 5;
    QTest::newRow("blank before percent keeps") << QByteArray("12 %") << 5 << 5;
    QTest::newRow("last word before percent") << QByteArray("scanning 45%") << 5 << 45;
    QTest::newRow("word that is no number") << QByteArray("abc%") << 7 << 0;
    QTest::newRow("failure line without percent") << QByteArray("路径不存在: /x\n") << 30 << 0;
    // A leading line end does not hide the percent on the line after it.
    QTest::newRow("line end before the number") << QByteArray("\n7%") << 3 << 7;
    QTest::newRow("too large") << QByteArray("99999999999%") << 3 << 0;
    QTest::newRow("digits then text") << QByteArray("5x%") << 3 << 0;
}

void TestEngineOutput::progressChunks()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, previous);
    QFETCH(int, expected);
    QCOMPARE(ProgressLine::parse(chunk.toStdString(), previous), expected);
}

void TestEngineOutput::reasons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("0") << 0 << "完成";
    QTest::newRow("1") << 1 << "引擎内部错误";
    QTest::newRow("2") << 2 << "参数错误";
    QTest::newRow("3") << 3 << "路径不存在";
    QTest::newRow("4") << 4 << "结果数据库无法写入";
    QTest::newRow("5") << 5 << "规则加载失败";
    QTest::newRow("6") << 6 << "扫描结果无法读取";
    QTest::newRow("7") << 7 << "报告无法写入";
    QTest::newRow("8") << 8 << "另一个扫描正在进行";
    // A code outside 0 to 8 gets the same reason as code 1.
    QTest::newRow("unknown") << 42 << "引擎内部错误";
}

void TestEngineOutput::reasons()
{
    QFETCH(int, code);
    QFETCH(QString, reason);
    QCOMPARE(QString::fromUtf8(reasonFor(ExitCode(code))), reason);
}

void TestEngineOutput::failureLine()
{
    // A line break in the detail must not end the line early: the reason is read off the last one.
    const std::string line = FailureLine::write(ExitCode::NoTarget, "/srv/a\n/srv/b\r");
    QCOMPARE(QString::fromStdString(line), QString("路径不存在: /srv/a /srv/b "));
    // The reason is read off the last line, so the progress line before it and the trailing line
    // end are ignored.
    QCOMPARE(QString::fromStdString(FailureLine::reason("3%\n" + line + "\n")), QString("路径不存在"));
}

void TestEngineOutput::reasonOfOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("reason");
    QTest::newRow("progress then failure")
        << QByteArray("0%\n5%\n报告无法写入: C:/out/r.pdf\n") << "报告无法写入";
    // The reason is the text before the first colon; later colons belong to the detail.
    QTest::newRow("colon in the detail") << QByteArray("参数错误: report -o a:b") << "参数错误";
    QTest::newRow("no colon") << QByteArray("something\n") << "something";
    QTest::newRow("empty") << QByteArray() << "";
    // Blank and whitespace-only lines at the end are skipped before the last line is taken.
    QTest::newRow("blank lines after") << QByteArray("规则加载失败: x\n\n  \n") << "规则加载失败";
}

void TestEngineOutput::reasonOfOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, reason);
    QCOMPARE(QString::fromStdString(FailureLine::reason(output.toStdString())), reason);
}

QTEST_GUILESS_MAIN(TestEngineOutput)
#include "tst_engineoutput.moc"
