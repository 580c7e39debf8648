#include "RegexExtractor.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QtTest>

#include <string>

class TestRegexExtractor : public QObject
{
    Q_OBJECT

private slots:
    void extract_data();
    void extract();
    void setFlagsChains();
    void brokenPatternGivesEmpty_data();
    void brokenPatternGivesEmpty();
    void workOnBytes();
};

void TestRegexExtractor::extract_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray versionLine = "(\\d+\\.\\d+\\.\\d+.*?)\n";
    const QByteArray mid = "([a-z0-9]{32})";
    const QByteArray hex40 = "0123456789abcdef0123456789abcdef01234567";

    QTest::newRow("one-digit third component")
        << QByteArray("(\\d+\\.\\d+\\.\\d)") << QByteArray("engine 2.1.15 ready") << false << 0
        << QByteArray("2.1.1");
    QTest::newRow("whole third component")
        << QByteArray("(\\d+\\.\\d+\\.\\d+)") << QByteArray("engine 2.1.15 ready") << false << 0
        << QByteArray("2.1.15");
    QTest::newRow("first 32 of a 40-char hex run at 5")
        << mid << QByteArray("mid: " + hex40 + " end") << false << 0 << hex40.left(32);
    QTest::newRow("leftmost of two runs")
        << mid << QByteArray(hex40.left(32) + " " + QByteArray(32, 'z')) << false << 0 << hex40.left(32);
    QTest::newRow("31 chars are no match") << mid << hex40.left(31) << false << 0 << QByteArray();
    QTest::newRow("upper case breaks the run")
        << mid << QByteArray("0123456789ABCDEF0123456789abcdef") << false << 0 << QByteArray();
    QTest::newRow("lazy version line up to the first line feed")
        << versionLine << QByteArray("zv 2.1.15 (build 7)\n" + hex40 + "\n") << false << 0
        << QByteArray("2.1.15 (build 7)\n");
    QTest::newRow("carriage return stays in the line")
        << versionLine << QByteArray("2.1.15\r\nnext\n") << false << 0 << QByteArray("2.1.15\r\n");
    QTest::newRow("version without line feed")
        << versionLine << QByteArray("zv 2.1.15") << false << 0 << QByteArray();
    QTest::newRow("empty text") << versionLine << QByteArray() << false << 0 << QByteArray();
    QTest::newRow("no match") << QByteArray("(\\d+\\.\\d+\\.\\d+)") << QByteArray("no version here") << false
                              << 0 << QByteArray();
    QTest::newRow("parentheses make no difference")
        << QByteArray("\\d+\\.\\d+") << QByteArray("v10.20.") << false << 0 << QByteArray("10.20");
    QTest::newRow("greedy takes most")
        << QByteArray("a.*b") << QByteArray("xxaabab") << false << 0 << QByteArray("aabab");
    QTest::newRow("lazy takes least")
        << QByteArray("a.*?b") << QByteArray("xxaabab") << false << 0 << QByteArray("aab");
    QTest::newRow("dot stops at line feed by default")
        << QByteArray("a.b") << QByteArray("a\nb") << false << 0 << QByteArray();
    QTest::newRow("dotall flag") << QByteArray("a.b") << QByteArray("a\nb") << false << int(PCRE2_DOTALL)
                                 << QByteArray("a\nb");
    QTest::newRow("case-sensitive by default")
        << QByteArray("zv") << QByteArray("ZV") << false << 0 << QByteArray();
    QTest::newRow("caseless flag") << QByteArray("zv") << QByteArray("ZV") << false << int(PCRE2_CASELESS)
                                   << QByteArray("ZV");
    QTest::newRow("exact matches the whole text")
        << QByteArray("\\d+\\.\\d+") << QByteArray("2.1") << true << 0 << QByteArray("2.1");
    QTest::newRow("exact refuses a partial match")
        << QByteArray("\\d+\\.\\d+") << QByteArray("v2.1") << true << 0 << QByteArray();
    QTest::newRow("exact refuses trailing text")
        << QByteArray("\\d+\\.\\d+") << QByteArray("2.1 ") << true << 0 << QByteArray();
    QTest::newRow("exact backtracks to reach the end")
        << QByteArray("a.*?") << QByteArray("abc") << true << 0 << QByteArray("abc");
    QTest::newRow("empty match is empty")
        << QByteArray("x*") << QByteArray("abc") << false << 0 << QByteArray();
}

void TestRegexExtractor::extract()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, text);
    QFETCH(bool, exact);
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);

    RegexExtractor extractor;
    extractor.setFlags(flags);
    const std::string viaPointers = extractor.extract(pattern.constData(), text.constData(), exact);
    QCOMPARE(QByteArray::fromStdString(viaPointers), expected);
    const std::string viaStrings = extractor.extract(pattern.toStdString(), text.toStdString(), exact);
    QCOMPARE(QByteArray::fromStdString(viaStrings), expected);
}

void TestRegexExtractor::setFlagsChains()
{
    RegexExtractor extractor;
    RegexExtractor& same = extractor.setFlags(PCRE2_CASELESS);
    QCOMPARE(&same, &extractor);
    QCOMPARE(extractor.flags(), int32_t(PCRE2_CASELESS));
    QCOMPARE(extractor.setFlags(0).extract("ZV", "zv ZV"), std::string("ZV"));
}

void TestRegexExtractor::brokenPatternGivesEmpty_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("unclosed group") << QByteArray("(\\d+");
    QTest::newRow("unclosed class") << QByteArray("[a-z");
    QTest::newRow("nothing to repeat") << QByteArray("*a");
    QTest::newRow("bad escape") << QByteArray("\\");
    QTest::newRow("reversed range") << QByteArray("[z-a]");
}

void TestRegexExtractor::brokenPatternGivesEmpty()
{
    QFETCH(QByteArray, pattern);
    QCOMPARE(RegexExtractor().extract(pattern.constData(), "abc 1.2.3 (\\d"), std::string());
    QCOMPARE(RegexExtractor().extract(nullptr, "abc"), std::string());
    QCOMPARE(RegexExtractor().extract("a", nullptr), std::string());
}

void TestRegexExtractor::workOnBytes()
{
    // Not UTF-8: the engine must take the bytes as they are and not refuse the text.
    const std::string text = "\xff\xfe version 1.2.3 \xe9\n";
    QCOMPARE(RegexExtractor().extract("\\d+\\.\\d+\\.\\d+.*?\n", text), std::string("1.2.3 \xe9\n"));
    // A NUL byte ends a C string text; the string form looks past it.
    const std::string withNul("a\0 1.2.3", 8);
    QCOMPARE(RegexExtractor().extract("\\d+\\.\\d+\\.\\d+", withNul.c_str()), std::string());
    QCOMPARE(RegexExtractor().extract(std::string("\\d+\\.\\d+\\.\\d+"), withNul), std::string("1.2.3"));
}

QTEST_APPLESS_MAIN(TestRegexExtractor)
#include "tst_regexextractor.moc"
