// The trust list file: exact bytes of any name survive, a line is always valid UTF-8, and what
// one side writes the other reads back unchanged.
#include "TrustList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Entries = std::vector<TrustList::Entry>;

class TestTrustList : public QObject
{
    Q_OBJECT

private slots:
    void escaping_data();
    void escaping();
    void roundTripThroughTheFile();
    void readsWhatItCan_data();
    void readsWhatItCan();
    void missingFileIsEmpty();
};

void TestTrustList::escaping_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("/var/www/a.php") << QByteArray("/var/www/a.php");
    QTest::newRow("chinese stays") << QByteArray("/srv/网站/后门.php") << QByteArray("/srv/网站/后门.php");
    QTest::newRow("tab and line feed") << QByteArray("/a\tb\nc") << QByteArray("/a\\x09b\\x0Ac");
    QTest::newRow("backslash") << QByteArray("/a\\xFF") << QByteArray("/a\\x5CxFF");
    QTest::newRow("invalid UTF-8") << QByteArray("/shell\xff.php") << QByteArray("/shell\\xFF.php");
    QTest::newRow("cut sequence") << QByteArray("/a\xe7\xbd") << QByteArray("/a\\xE7\\xBD");
    QTest::newRow("overlong") << QByteArray("/\xc0\xaf") << QByteArray("/\\xC0\\xAF");
    QTest::newRow("surrogate") << QByteArray("/\xed\xa0\x80") << QByteArray("/\\xED\\xA0\\x80");
    QTest::newRow("DEL") << QByteArray("/\x7f") << QByteArray("/\\x7F");
}

void TestTrustList::escaping()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    const std::string escaped = TrustList::escapePath(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(escaped), text);
    QVERIFY(QString::fromUtf8(text).toUtf8() == text);
    QCOMPARE(QByteArray::fromStdString(TrustList::unescapePath(escaped)), bytes);
}

void TestTrustList::roundTripThroughTheFile()
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(TrustList::kFileName).toStdString();
    const Entries written = {
        {"0123456789abcdef0123456789abcdef", "2026-12-12 21:30:00", "/var/www/html/admin.php"},
        {"ffffffffffffffffffffffffffffffff", "2026-12-12 21:31:00", "/srv/a\tb\nc\\xFF\xff.php"},
    };
    std::string error;
    QVERIFY2(TrustList::write(file, written, &error), error.c_str());
    Entries read;
    QVERIFY(TrustList::read(file, read, &error));
    QVERIFY(read == written);
    QVERIFY(!QFile::exists(QString::fromStdString(file + ".new")));
}

void TestTrustList::readsWhatItCan_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("entries");
    const QByteArray good = "0123456789abcdef0123456789abcdef\t2026-12-12 00:00:00\t/a.php\n";
    QTest::newRow("one") << good << 1;
    QTest::newRow("CR LF") << QByteArray(good).replace("\n", "\r\n") << 1;
    QTest::newRow("comments and blank lines") << "# list\n\n" + good + "#x\n" << 1;
    QTest::newRow("upper-case md5 refused") << QByteArray(good).toUpper() << 0;
    QTest::newRow("short md5") << QByteArray("abc\tdate\t/a.php\n") << 0;
    QTest::newRow("hash of a large file's head")
        << QByteArray("0123456789abcdef0123456789abcdef+1099511627776\td\t/a\n") << 1;
    QTest::newRow("size that is no number")
        << QByteArray("0123456789abcdef0123456789abcdef+12x\td\t/a\n") << 0;
    QTest::newRow("no path") << QByteArray("0123456789abcdef0123456789abcdef\tdate\t\n") << 0;
    QTest::newRow("one field") << QByteArray("0123456789abcdef0123456789abcdef\n") << 0;
    QTest::newRow("good after bad") << "garbage\n" + good << 1;
}

void TestTrustList::readsWhatItCan()
{
    QFETCH(QByteArray, content);
    QFETCH(int, entries);
    QTemporaryDir dir;
    QFile file(dir.filePath("trust.list"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    Entries read;
    QVERIFY(TrustList::read(file.fileName().toStdString(), read));
    QCOMPARE(int(read.size()), entries);
}

void TestTrustList::missingFileIsEmpty()
{
    QTemporaryDir dir;
    Entries read = {{"x", "y", "z"}};
    std::string error;
    QVERIFY(TrustList::read(dir.filePath("none").toStdString(), read, &error));
    QVERIFY(read.empty());
    // A folder standing where the list belongs is never replaced.
    QVERIFY(!TrustList::write(dir.path().toStdString(), {}, &error));
}

QTEST_GUILESS_MAIN(TestTrustList)
#include "tst_trustlist.moc"
