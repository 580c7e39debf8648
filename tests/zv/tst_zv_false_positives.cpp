// Real code that nobody here wrote: the Debian packages wordpress, phpmyadmin,
// mediawiki and roundcube-core (tools/deps/tests.txt). Scanning their trees
// may give no confirmed detection and at most 10 suspicious ones over all four
// together, in both modes.

#include "ZvTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

class TestZvFalsePositives : public QObject
{
    Q_OBJECT

private slots:
    void realApplications_data();
    void realApplications();
};

void TestZvFalsePositives::realApplications_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("scan") << "scan";
    QTest::newRow("deepscan") << "deepscan";
}

void TestZvFalsePositives::realApplications()
{
    QFETCH(QString, mode);
    const QStringList trees = {"/usr/share/wordpress", "/usr/share/phpmyadmin", "/usr/share/mediawiki",
                               "/usr/share/roundcube"};
    for (const QString& t : trees)
        QVERIFY2(QFileInfo(t).isDir(), qPrintable(t + " is missing: run tools/install-deps.sh --tests"));
    QTemporaryDir tmp;
    const ZvRun r =
        runZv(QStringList{mode} + trees, tmp.path(), false, QProcessEnvironment::systemEnvironment(), 480000);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    const auto confirmed = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    const auto suspicious = readRows(tmp.filePath("data.db"), ResultsSchema::kSuspiciousTable);
    for (const ZvRow& row : confirmed)
        qWarning("confirmed: %s %s (%s)", row.filepath.constData(), row.description.constData(),
                 row.rule.constData());
    for (const ZvRow& row : suspicious)
        qWarning("suspicious: %s %s (%s)", row.filepath.constData(), row.description.constData(),
                 row.rule.constData());
    QCOMPARE(confirmed.size(), size_t(0));
    QVERIFY(suspicious.size() <= 10);
}

QTEST_GUILESS_MAIN(TestZvFalsePositives)
#include "tst_zv_false_positives.moc"
