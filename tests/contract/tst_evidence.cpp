// The excerpt of a detection: short, around the match, always valid UTF-8.
#include "Evidence.h"

#include <QtTest>

// Feeds byte buffers to Evidence::excerpt with the offset and length of a match and checks the
// text it returns. That text is the matched line without indentation or line end, with control
// bytes, invalid bytes and reordering marks escaped. Long lines are cut to at most kMaxExcerpt
// code points around the match and must stay valid UTF-8. lineAt and chain are checked on small
// fixed inputs.
class TestEvidence : public QObject
{
    Q_OBJECT

private slots:
    void excerpt_data();
    void excerpt();
    void longLines_data();
    void longLines();
    void lines();
};

void TestEvidence::excerpt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("match");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short line, indent left out")
        << QByteArray("<?php\n    eval($_POST[1]);\n?>") << QByteArray("eval(") << "eval($_POST[1]);";
    QTest::newRow("line end and carriage return left out")
        << QByteArray("a\r\nsystem($c);\r\nb") << QByteArray("system") << "system($c);";
    // Only the indentation before the line is dropped; the tab after the leading x stays and is
    // written as \t.
    QTest::newRow("tab and control bytes escaped")
        << QByteArray("x\tassert(\x01$a);") << QByteArray("assert") << "x\\tassert(\\x01$a);";
    // Invalid bytes come out as \x with two upper-case hex digits, while the blanks around the
    // call are kept.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xff\xfe eval($x); \xe4\xb8")
                                              << QByteArray("eval") << "\\xFF\\xFE eval($x); \\xE4\\xB8";
    QTest::newRow("Chinese kept") << QByteArray("// 后门\neval('后门');") << QByteArray("eval")
                                  << QString::fromUtf8("eval('后门');");
    QTest::newRow("reordering marks escaped")
        << QByteArray("eval(\xe2\x80\xae$x);") << QByteArray("eval") << "eval(\\u202E$x);";
    QTest::newRow("match at the end without line end") << QByteArray("a\nb") << QByteArray("b") << "b";
}

void TestEvidence::excerpt()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, match);
    QFETCH(QString, expected);
    // The match offset is taken from the data itself, so each row's match must occur in it, and
    // its first occurrence is used.
    const qsizetype at = data.indexOf(match);
    QVERIFY(at >= 0);
    const std::string text =
        Evidence::excerpt(data.constData(), size_t(data.size()), size_t(at), size_t(match.size()));
    QCOMPARE(QString::fromUtf8(text.data(), qsizetype(text.size())), expected);
}

void TestEvidence::longLines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("match");
    const QByteArray pad(5000, 'A');
    // 3000 copies of the three-byte sequence make a 9000-byte run for each side of the match.
    const QByteArray wide = QByteArray("\xe4\xb8\xad").repeated(3000);
    QTest::newRow("match in the middle")
        << pad + "eval($_REQUEST[z]);" + pad << QByteArray("eval($_REQUEST[z]);");
    QTest::newRow("match at the start") << "eval($x);" + pad << QByteArray("eval($x);");
    QTest::newRow("match at the end") << pad + "assert($x);" << QByteArray("assert($x);");
    QTest::newRow("wide characters") << wide + "eval($x);" + wide << QByteArray("eval($x);");
    QTest::newRow("invalid bytes") << QByteArray(3000, '\xff') + "eval($x);" + QByteArray(3000, '\x80')
                                   << QByteArray("eval($x);");
    // The single leading byte shifts the wide run by one byte, so a cut at a fixed byte count can
    // fall inside a character.
    QTest::newRow("cut inside a character")
        << QByteArray("x") + wide + "eval($x);" << QByteArray("eval($x);");
}

void TestEvidence::longLines()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, match);
    const qsizetype at = data.indexOf(match);
    const std::string text =
        Evidence::excerpt(data.constData(), size_t(data.size()), size_t(at), size_t(match.size()));
    const QByteArray bytes = QByteArray::fromStdString(text);
    QVERIFY2(QUtf8StringView(bytes).isValidUtf8(), bytes.constData());
    const QString shown = QString::fromUtf8(bytes);
    // toUcs4 counts code points, so each wide character counts once against kMaxExcerpt whatever
    // its byte length.
    QVERIFY2(shown.toUcs4().size() <= qsizetype(Evidence::kMaxExcerpt), qPrintable(shown));
    QVERIFY2(shown.contains(QString::fromUtf8(match)), qPrintable(shown));
    // A cut before the match is shown by a leading ellipsis, which may be missing only when the
    // match starts the data.
    QVERIFY(shown.startsWith(QStringLiteral("…")) || at == 0);
}

void TestEvidence::lines()
{
    const QByteArray data("a\nb\r\n\nd");
    QCOMPARE(Evidence::lineAt(data.constData(), size_t(data.size()), 0), size_t(1));
    QCOMPARE(Evidence::lineAt(data.constData(), size_t(data.size()), 2), size_t(2));
    QCOMPARE(Evidence::lineAt(data.constData(), size_t(data.size()), 6), size_t(4));
    // An offset past the end gives the last line.
    QCOMPARE(Evidence::lineAt(data.constData(), size_t(data.size()), 99), size_t(4));
    // Empty names are left out of the chain.
    QCOMPARE(QString::fromStdString(Evidence::chain({"", "base64", "gzinflate"})),
             QString::fromUtf8("base64 → gzinflate"));
}

QTEST_GUILESS_MAIN(TestEvidence)
#include "tst_evidence.moc"
