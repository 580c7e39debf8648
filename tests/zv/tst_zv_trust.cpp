// Trust and quarantine as the real engine sees them: a trusted file stays quiet only while its
// content is the trusted one, another list can be named, and the quarantine folder beside the
// results is never scanned, however the walk reaches it.
#include "ZvTestSupport.h"

#include "FileNames.h"
#include "TrustList.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kShell = "<?php system($_GET['c']); ?>\n";

// The rows of both tables, by path.
QStringList detectedPaths(const QString& workDir)
{
    QStringList paths;
    for (const char* table : {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable})
        for (const ZvRow& row : readRows(workDir + "/data.db", table))
            paths << QString::fromUtf8(row.filepath);
    paths.sort();
    return paths;
}

bool trust(const QString& listFile, const QByteArray& md5, const QString& path)
{
    std::vector<TrustList::Entry> entries;
    TrustList::read(listFile.toStdString(), entries);
    entries.push_back({md5.toStdString(), "2026-12-12 21:00:00", path.toStdString()});
    return TrustList::write(listFile.toStdString(), entries);
}

} // namespace

class TestZvTrust : public QObject
{
    Q_OBJECT

private slots:
    void trustFollowsContent_data();
    void trustFollowsContent();
    void anotherListByOption();
    void quarantineIsNeverScanned();
    void ownResultsAreNeverScanned();
};

void TestZvTrust::trustFollowsContent_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("scan") << "scan";
    QTest::newRow("deepscan") << "deepscan";
}

void TestZvTrust::trustFollowsContent()
{
    QFETCH(QString, mode);
    QTemporaryDir work;
    const QString www = work.filePath("www");
    QVERIFY(writeFile(www + "/ours.php", kShell));
    QVERIFY(writeFile(www + "/theirs.php", kShell + "// another copy\n"));

    ZvRun r = runZv({mode, www}, work.path());
    QVERIFY2(r.code == 0, r.out + r.err);
    QCOMPARE(detectedPaths(work.path()), (QStringList{www + "/ours.php", www + "/theirs.php"}));
    QByteArray md5;
    for (const ZvRow& row : readRows(work.path() + "/data.db", ResultsSchema::kConfirmedTable))
        if (row.filepath.endsWith("/ours.php"))
            md5 = row.md5;
    QCOMPARE(md5.size(), 32);

    // Trusted by its content: the same bytes are quiet, wherever they lie.
    QVERIFY(trust(work.filePath(TrustList::kFileName), md5, www + "/ours.php"));
    r = runZv({mode, www}, work.path());
    QVERIFY2(r.code == 0, r.out + r.err);
    QCOMPARE(detectedPaths(work.path()), QStringList{www + "/theirs.php"});

    // Changed later: scanned and reported again.
    QVERIFY(writeFile(www + "/ours.php", kShell + "system($_POST['d']);\n"));
    r = runZv({mode, www}, work.path());
    QCOMPARE(detectedPaths(work.path()), (QStringList{www + "/ours.php", www + "/theirs.php"}));
}

void TestZvTrust::anotherListByOption()
{
    QTemporaryDir work;
    const QString www = work.filePath("www");
    QVERIFY(writeFile(www + "/a.php", kShell));
    ZvRun r = runZv({"scan", www}, work.path());
    const QByteArray md5 = readRows(work.path() + "/data.db", ResultsSchema::kConfirmedTable).front().md5;
    QVERIFY(trust(work.filePath("other.list"), md5, www + "/a.php"));

    r = runZv({"scan", "--trust", work.filePath("other.list"), www}, work.path());
    QVERIFY2(r.code == 0, r.out + r.err);
    QCOMPARE(detectedPaths(work.path()), QStringList());
    // The default list knows nothing of it.
    r = runZv({"scan", www}, work.path());
    QCOMPARE(detectedPaths(work.path()), QStringList{www + "/a.php"});
    // An option without its file is a bad command line.
    r = runZv({"scan", "--trust"}, work.path());
    QCOMPARE(r.code, 2);
}

void TestZvTrust::quarantineIsNeverScanned()
{
    QTemporaryDir work;
    const QString quarantine = work.filePath(FileNames::kQuarantineFolder);
    QVERIFY(writeFile(quarantine + "/20261212-1", kShell));
    QVERIFY(writeFile(quarantine + "/kept.php", kShell));
    QVERIFY(writeFile(work.filePath("www/live.php"), kShell));
    // A link from the web root into the quarantine leads nowhere either.
    QVERIFY(QFile::link(quarantine, work.filePath("www/q")));

    for (const QString& mode : {QString("scan"), QString("deepscan")}) {
        for (const QStringList& targets : {QStringList{work.path()}, QStringList{work.filePath("www")},
                                           QStringList{quarantine, work.filePath("www")}}) {
            const ZvRun r = runZv(QStringList{mode} + targets, work.path());
            QVERIFY2(r.code == 0, r.out + r.err);
            QCOMPARE(detectedPaths(work.path()), QStringList{work.filePath("www/live.php")});
        }
    }
}

// data.db keeps excerpts of what was found, and a scan of the folder it lies in starts while the
// last scan's file is still there: neither it nor its journal or lock may turn up as a find.
void TestZvTrust::ownResultsAreNeverScanned()
{
    QTemporaryDir work;
    QVERIFY(writeFile(work.filePath("www/live.php"), kShell));
    // A lock file left with text in it is found at once, whatever the timing.
    QVERIFY(writeFile(work.filePath(QString(FileNames::kDatabase) + FileNames::kScanLockSuffix), kShell));
    // A look-alike name beside them is an ordinary file.
    QVERIFY(writeFile(work.filePath(QString(FileNames::kDatabase) + ".php"), kShell));
    const QStringList expected{work.filePath(QString(FileNames::kDatabase) + ".php"),
                               work.filePath("www/live.php")};
    for (int round = 0; round < 3; ++round) {
        const ZvRun r = runZv({"deepscan", work.path()}, work.path());
        QVERIFY2(r.code == 0, r.out + r.err);
        QStringList found = detectedPaths(work.path());
        found.sort();
        QCOMPARE(found, expected);
    }
}

QTEST_GUILESS_MAIN(TestZvTrust)
#include "tst_zv_trust.moc"
