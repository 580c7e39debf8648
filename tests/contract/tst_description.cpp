// The description column: what the engine writes, every reader takes apart the same way.
#include "Description.h"

#include <QtTest>

// Checks Description::write and Description::parse as one contract: every written description must
// parse back to the same type, and adviceWithoutLink must strip the appended advice link to give
// back the original advice. A second table feeds hand-made strings to parse. It pins where the
// type ends, how the suspect marker is dropped, and what empty or dashless input gives.
class TestDescription : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void parse_data();
    void parse();
};

void TestDescription::roundTrip_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("advice");
    QTest::newRow("confirmed") << true << "PHPEvalBackdoor"
                               << "一句话后门，请立即删除该文件";
    QTest::newRow("suspicious") << false << "JSPCmdShell"
                                << "请人工核查";
    // Only the first dash separates type from advice, so dashes inside the advice must survive the
    // round trip.
    QTest::newRow("dash in advice") << true << "ASPXSpy"
                                    << "删除-再查";
    // A blank and then a dash in the advice once moved the type into the advice for one reader.
    QTest::newRow("blank then dash in advice") << false << "PHPFileManager"
                                               << "删除 该文件-并排查";
    QTest::newRow("marker in advice stays") << true << "PHPSpy"
                                            << "疑似被篡改，请核查";
    // Even with no advice the written text still ends with the advice link, which
    // adviceWithoutLink must take off to leave an empty string.
    QTest::newRow("empty advice") << true << "CFMCmdShell"
                                  << "";
}

void TestDescription::roundTrip()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, type);
    QFETCH(QString, advice);
    const std::string written = Description::write(confirmed, type.toStdString(), advice.toStdString());
    // A suspicious description, and only a suspicious one, begins with the suspect marker.
    QCOMPARE(QString::fromStdString(written).startsWith(QString::fromUtf8(Description::kSuspectMarker)),
             !confirmed);
    QVERIFY(QString::fromStdString(written).endsWith(QString::fromLatin1(Description::kAdviceLink)));
    const Description::Parts parts = Description::parse(written);
    QCOMPARE(QString::fromStdString(parts.type), type);
    QCOMPARE(QString::fromStdString(Description::adviceWithoutLink(parts.advice)), advice);
}

void TestDescription::parse_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("advice");
    // Where the report and the results list used to disagree: the type is the text before the
    // first dash, blanks included, whatever the advice holds.
    QTest::newRow("leading word") << "后门 PHPSpy-请删除"
                                  << "后门 PHPSpy"
                                  << "请删除";
    QTest::newRow("blank and dash in advice") << "x y-a b-c"
                                              << "x y"
                                              << "a b-c";
    QTest::newRow("link with a dash") << "PHPSpy-删除，详见 https://x.example/a-b"
                                      << "PHPSpy"
                                      << "删除，详见 https://x.example/a-b";
    // The marker is taken out of the type wherever it appears, so PHP疑似Spy reads as PHPSpy.
    QTest::newRow("marker inside type") << "PHP疑似Spy-x"
                                        << "PHPSpy"
                                        << "x";
    // Without a dash the whole text is the type and the advice is empty.
    QTest::newRow("no dash") << "NoDash"
                             << "NoDash"
                             << "";
    QTest::newRow("starts with dash") << "-advice"
                                      << ""
                                      << "advice";
    // A lone marker leaves an empty type once it is removed.
    QTest::newRow("only marker") << "疑似"
                                 << ""
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // adviceWithoutLink also drops the blank before the link, so "A-请删除 " followed by the link
    // gives the advice 请删除.
    QTest::newRow("older lead") << QString("A-请删除 ") + Description::kAdviceLink << "A"
                                << "请删除";
}

void TestDescription::parse()
{
    QFETCH(QString, description);
    QFETCH(QString, type);
    QFETCH(QString, advice);
    const Description::Parts parts = Description::parse(description.toStdString());
    QCOMPARE(QString::fromStdString(parts.type), type);
    QCOMPARE(QString::fromStdString(Description::adviceWithoutLink(parts.advice)), advice);
}

QTEST_GUILESS_MAIN(TestDescription)
#include "tst_description.moc"
