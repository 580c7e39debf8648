// The remembered folder list in qzv.conf: its text form, Base64 storage and the settings file.
#include "PathList.h"
#include "SSettings.h"
#include "ScanFixture.h"

#include <QSettings>
#include <QtTest>

using Entries = QList<PathList::Entry>;
Q_DECLARE_METATYPE(Entries)

class TestPathList : public QObject
{
    Q_OBJECT
private slots:
    void textForm_data();
    void textForm();
    void readsText_data();
    void readsText();
    void storedAsBase64InUiSection();
    void readingCreatesNoFile();
    void undecodableValueReadsEmpty_data();
    void undecodableValueReadsEmpty();
    void settingsFileBesideProgram();
};

// Each row pairs a list with the exact text toText must produce. Entries with empty paths go in
// but never come out, so textForm drops them from what it expects back.
void TestPathList::textForm_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << Entries{} << "";
    // Each entry becomes "|path,flag", with 1 for checked and 0 for unchecked. When no escaping is
    // needed, the text starts straight away with the bar.
    QTest::newRow("two rows") << Entries{{"D:/www", true}, {"E:/site", false}} << "|D:/www,1|E:/site,0";
    QTest::newRow("empty path left out") << Entries{{"", true}, {"/srv", true}} << "|/srv,1";
    // A comma inside a name is written unchanged, because fromText takes the flag from after the
    // last comma, as the readsText rows show.
    QTest::newRow("comma in name") << Entries{{"/srv/a,b", false}} << "|/srv/a,b,0";
    QTest::newRow("chinese") << Entries{{"/srv/网站", true}} << "|/srv/网站,1";
    // A "|" in any name escapes the whole list; the other names come back unchanged too.
    QTest::newRow("bar in name") << Entries{{"/srv/a|b", true}, {"/srv/100%,x", false}}
                                 << "2|/srv/a%7Cb,1|/srv/100%25,x,0";
    // In the escaped form "%" itself becomes "%25". So a name that literally holds "%7C" is
    // written as "%257C" and does not come back as a bar.
    QTest::newRow("bar alone") << Entries{{"|", false}, {"/srv/%7C", true}} << "2|%7C,0|/srv/%257C,1";
}

// Checks three things: the exact text, reading that text back, and the encode/decode round trip.
// Both reads expect the input with empty-path entries left out.
void TestPathList::textForm()
{
    QFETCH(Entries, entries);
    QFETCH(QString, text);
    QCOMPARE(PathList::toText(entries), text);
    Entries expected;
    for (const auto& entry : entries)
        if (!entry.path.isEmpty())
            expected << entry;
    QCOMPARE(PathList::fromText(text), expected);
    // Covers the encode/decode round trip separately from toText/fromText.
    QCOMPARE(PathList::decode(PathList::encode(entries)), expected);
}

void TestPathList::readsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entries>("entries");
    // Files written by older versions read as they always did.
    QTest::newRow("old file") << "|D:/www,1|E:/site,0" << Entries{{"D:/www", true}, {"E:/site", false}};
    // A part with no comma has no flag, so it is dropped rather than read as a bare path.
    QTest::newRow("entry without comma skipped") << "|nocomma|/a,1" << Entries{{"/a", true}};
    QTest::newRow("empty parts skipped") << "||/a,1||" << Entries{{"/a", true}};
    // Only the exact flag "1" counts as checked; "yes", "2" and anything else read as unchecked.
    QTest::newRow("flag other than 1") << "|/a,yes|/b,2" << Entries{{"/a", false}, {"/b", false}};
    QTest::newRow("empty path skipped") << "|,1|/b,1" << Entries{{"/b", true}};
    // A folder named with commas keeps its whole name and its own check mark.
    QTest::newRow("comma path ticked") << "|/srv/a,1,b,1" << Entries{{"/srv/a,1,b", true}};
    // The last comma splits name from flag: in "/srv/x,1,0" the name is "/srv/x,1" and the flag is
    // 0.
    QTest::newRow("comma path unticked") << "|/srv/x,1,0" << Entries{{"/srv/x,1", false}};
    QTest::newRow("empty text") << "" << Entries{};
    // Old files never hold the escapes' meaning: "%7C" there is a folder's own name.
    QTest::newRow("percent in old file") << "|/srv/%7C,1" << Entries{{"/srv/%7C", true}};
}

void TestPathList::readsText()
{
    QFETCH(QString, text);
    QFETCH(Entries, entries);
    QCOMPARE(PathList::fromText(text), entries);
}

// Saves through PathList, then reads the raw file. This pins the on-disk form (the Base64 of the
// text form under [UI]) and checks that both SSettings and PathList::load read back the same
// value.
void TestPathList::storedAsBase64InUiSection()
{
    AppDirFixture app;
    const Entries entries{{"D:/www", true}, {"E:/site", false}};
    PathList::save(entries);

    QFile file(app.file("qzv.conf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QVERIFY2(content.contains("[UI]"), qPrintable(content));
    const QString expected = QString::fromLatin1(QByteArray("|D:/www,1|E:/site,0").toBase64());
    // The toolkit's INI quoting puts a value holding "=" between double quotes.
    QVERIFY2(content.contains("Path=\"" + expected + "\""), qPrintable(content));

    QCOMPARE(SSettings(app.file("qzv.conf")).getValue("UI/Path"), expected);
    QCOMPARE(PathList::load(), entries);
}

// With no qzv.conf present, both SSettings and load return empty results, and the test then
// confirms that reading did not create the file.
void TestPathList::readingCreatesNoFile()
{
    AppDirFixture app;
    QCOMPARE(SSettings(SSettings::defaultFileName()).getValue("UI/Path"), QString());
    QCOMPARE(PathList::load(), Entries{});
    QVERIFY(!QFile::exists(app.file("qzv.conf")));
}

// Each of these stored values must load as an empty list: text that is not Base64, an empty value,
// and valid Base64 whose decoded text holds no "|path,flag" part.
void TestPathList::undecodableValueReadsEmpty_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("not base64") << "%%%not base64%%%";
    QTest::newRow("empty") << "";
    QTest::newRow("base64 without entries") << QString::fromLatin1(QByteArray("garbage").toBase64());
}

void TestPathList::undecodableValueReadsEmpty()
{
    AppDirFixture app;
    QFETCH(QString, stored);
    {
        QSettings settings(app.file("qzv.conf"), QSettings::IniFormat);
        settings.setValue("UI/Path", stored);
    }
    QCOMPARE(PathList::load(), Entries{});
}

// defaultFileName must resolve to the fixture's directory plus "/qzv.conf".
void TestPathList::settingsFileBesideProgram()
{
    AppDirFixture app;
    QCOMPARE(SSettings::defaultFileName(), app.path() + "/qzv.conf");
}

QTEST_GUILESS_MAIN(TestPathList)
#include "tst_pathlist.moc"
