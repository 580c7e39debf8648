// The report job against the stand-in engine in a temporary application directory:
// it records its arguments and behaves as its script tells it.
#include "AppDir.h"
#include "AsyncDoReport.h"

#include "StandInEngine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

class TestAsyncDoReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_appDir = nullptr;

    QString appFile(const QString& name) const { return m_appDir->filePath(name); }

    void installEngine(const QByteArray& body) { QVERIFY(installStandInEngine(m_appDir->path(), body)); }

    QStringList recordedArguments() const { return standInArguments(m_appDir->path()); }

    static bool runJob(AsyncDoReport& job, int format, const QString& name)
    {
        QSignalSpy done(&job, &AsyncDoReport::reportDone);
        job.setParams(format, name);
        job.start();
        if (!done.wait(20000) || done.count() != 1)
            return false;
        job.wait();
        return done.first().first().toBool();
    }

private slots:
    void init()
    {
        m_appDir = new QTemporaryDir;
        QVERIFY(m_appDir->isValid());
        AppDir::setPathForTesting(m_appDir->path());
    }

    void cleanup()
    {
        AppDir::setPathForTesting(QString());
        delete m_appDir;
        m_appDir = nullptr;
    }

    void engineWritesTheReport_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("pdf") << 0 << "report"
                             << "report.pdf";
        QTest::newRow("doc") << 1 << "report"
                             << "report.doc";
        QTest::newRow("csv") << 2 << "report"
                             << "report.csv";
        QTest::newRow("blank in the name") << 0 << "my report"
                                           << "my report.pdf";
        QTest::newRow("double quote in the name") << 2 << "say \"hi\""
                                                  << "say \"hi\".csv";
        QTest::newRow("non-ascii name") << 1 << QString::fromUtf8("报告") << QString::fromUtf8("报告.doc");
    }

    void engineWritesTheReport()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, written);
        installEngine("touch $5.$3\n");

        AsyncDoReport job;
        QVERIFY(runJob(job, format, name));

        const QString type = AsyncDoReport::extension(format).mid(1);
        QCOMPARE(recordedArguments(), (QStringList{QStringLiteral("report"), QStringLiteral("-t"), type,
                                                   QStringLiteral("-o"), name}));
        QVERIFY(QFile::exists(appFile(written)));
        QCOMPARE(job.reportFile(), appFile(written));
        QVERIFY(job.failureReason().isEmpty());
    }

    void absoluteNameIsKept()
    {
        installEngine("touch $5.$3\n");
        QTemporaryDir elsewhere;
        const QString name = elsewhere.filePath(QStringLiteral("out"));
        AsyncDoReport job;
        QVERIFY(runJob(job, 1, name));
        QCOMPARE(recordedArguments().last(), name);
        QVERIFY(QFile::exists(name + QStringLiteral(".doc")));
    }

    void failedRunsAreReported_data()
    {
        QTest::addColumn<QByteArray>("engine");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("reason");
        QTest::newRow("engine fails")
            << QByteArray("out writing\\n\nout no results: data.db missing\\n\nexit 3\n") << 0
            << "no results: data.db missing";
        QTest::newRow("engine fails silently") << QByteArray("exit 2\n") << 0 << "engine exit code 2";
        QTest::newRow("exit 0 but no file") << QByteArray("exit 0\n") << 2 << "engine wrote no";
        QTest::newRow("file under another name") << QByteArray("touch $5.txt\n") << 0 << "engine wrote no";
        QTest::newRow("engine crashes") << QByteArray("touch $5.$3\nsignal 11\n") << 0 << "engine crashed";
        QTest::newRow("no engine") << QByteArray() << 0 << "engine not started";
        QTest::newRow("unknown format") << QByteArray("touch $5.$3\n") << 3 << "unknown report format 3";
    }

    void failedRunsAreReported()
    {
        QFETCH(QByteArray, engine);
        QFETCH(int, format);
        QFETCH(QString, reason);
        if (!engine.isEmpty())
            installEngine(engine);

        AsyncDoReport job;
        QVERIFY(!runJob(job, format, QStringLiteral("report")));
        QVERIFY2(job.failureReason().startsWith(reason), qPrintable(job.failureReason()));
        if (format == 3)
            QCOMPARE(recordedArguments(), QStringList{QStringLiteral("<engine not run>")});
    }

    void engineOutlivingTheWaitIsEnded()
    {
        installEngine("pid pid.txt\nsleep 60000\ntouch $5.$3\n");
        AsyncDoReport job;
        job.setWaitLimit(1000);
        QVERIFY(!runJob(job, 0, QStringLiteral("report")));
        QVERIFY(job.failureReason().contains(QStringLiteral("still running")));

        QFile pidFile(appFile(QStringLiteral("pid.txt")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pidFile.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1); // gone, not left running
    }

    void jobServesSeveralRuns()
    {
        installEngine("if $3 doc exit 1\ntouch $5.$3\n");
        AsyncDoReport job;
        QVERIFY(runJob(job, 0, QStringLiteral("a")));
        QVERIFY(!runJob(job, 1, QStringLiteral("b")));
        QVERIFY(runJob(job, 2, QStringLiteral("c")));
        QVERIFY(job.failureReason().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAsyncDoReport)
#include "tst_asyncdoreport.moc"
