// The scan thread against real engine processes: the scriptable stand-in for exact behaviour.
#include "AsyncScanThread.h"
#include "ScanFixture.h"
#include "ScanRecorder.h"

#include <QtTest>

#include <csignal>
#include <sys/types.h>

class TestAsyncScanThread : public QObject
{
    Q_OBJECT
private slots:
    void parseProgress_data();
    void parseProgress();
    void commandText_data();
    void commandText();
    void pathsArriveAsSingleArguments_data();
    void pathsArriveAsSingleArguments();
    void successKeepsLastListAndProgress();
    void failureSendsEmptyListThenReason();
    void signalIsNoExitCode();
    void missingOrUnstartableEngineFails_data();
    void missingOrUnstartableEngineFails();
    void stopKillsEngineWithoutFinish();
    void destroyingMidScanKillsEngine();
    void threadServesScanAfterScan();
    void largeStandardErrorDoesNotBlockEngine();
};

void TestAsyncScanThread::parseProgress_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("expected");
    QTest::newRow("12%") << "12%" << 5 << 12;
    QTest::newRow("first percentage counts") << "12%\n13%" << 5 << 12;
    QTest::newRow("blank before percent keeps value") << "12 %" << 5 << 5;
    QTest::newRow("word without percent gives 0") << "done" << 5 << 0;
    QTest::newRow("empty chunk keeps value") << "" << 5 << 5;
    QTest::newRow("last word before percent") << "scanning 45%" << 5 << 45;
    QTest::newRow("100%") << "100%\n" << 99 << 100;
    QTest::newRow("word that is no number") << "abc%" << 7 << 0;
}

void TestAsyncScanThread::parseProgress()
{
    QFETCH(QString, chunk);
    QFETCH(int, previous);
    QFETCH(int, expected);
    QCOMPARE(AsyncScanThread::parseProgress(chunk, previous), expected);
}

void TestAsyncScanThread::commandText_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QString>("command");
    const QString program = QString::fromLatin1(FileNames::kProgram);
    QTest::newRow("empty list") << QStringList{} << false << program + " scan ";
    QTest::newRow("empty list deep") << QStringList{} << true << program + " deepscan ";
    QTest::newRow("two paths") << QStringList{"/srv/a", "/srv/b c"} << false
                               << program + " scan \"/srv/a\" \"/srv/b c\" ";
    QTest::newRow("backslashes") << QStringList{"D:\\www\\html"} << true
                                 << program + " deepscan \"D:/www/html\" ";
}

void TestAsyncScanThread::commandText()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, deep);
    QFETCH(QString, command);
    QCOMPARE(AsyncScanThread::buildCommandText(paths, deep), command);
    AsyncScanThread thread;
    thread.setDeepScan(deep);
    thread.startEngine(paths);
    QCOMPARE(thread.commandText(), command);
    QCOMPARE(thread.paths(), paths);
}

void TestAsyncScanThread::pathsArriveAsSingleArguments_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("blanks") << QStringList{"/srv/my site", "/srv/b"} << false
                            << QStringList{"scan", "/srv/my site", "/srv/b"};
    QTest::newRow("backslashes") << QStringList{"C:\\inetpub\\wwwroot"} << false
                                 << QStringList{"scan", "C:/inetpub/wwwroot"};
    QTest::newRow("double quotes") << QStringList{"/srv/a \"quoted\" b", "/srv/\" x"} << true
                                   << QStringList{"deepscan", "/srv/a \"quoted\" b", "/srv/\" x"};
    QTest::newRow("chinese") << QStringList{"/srv/网站 根目录"} << false
                             << QStringList{"scan", "/srv/网站 根目录"};
    QTest::newRow("no paths") << QStringList{} << true << QStringList{"deepscan"};
}

void TestAsyncScanThread::pathsArriveAsSingleArguments()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, deep);
    QFETCH(QStringList, arguments);
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({"exit 0"}));
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.setDeepScan(deep);
    thread.startEngine(paths);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount(), 1, 20000);
    QCOMPARE(recorder.lastFinished()->exitCode, 0);
    QCOMPARE(app.engineArguments(), arguments);
    QCOMPARE(AsyncScanThread::engineArguments(paths, deep), arguments);
}

void TestAsyncScanThread::successKeepsLastListAndProgress()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({
        "out 12%\\n",
        "row b 1 /srv/www/a.php\tPHPSpy-delete it",
        "sleep 700",
        "out 60%\\n",
        "row s 2 /srv/www/b.php\tJSPCmd-system file",
        "row b 3 /srv/www/c.php\tASPShell-delete it",
        "sleep 700",
        "out 100%\\n",
        "out all done\\n",
        "exit 0",
    }));
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.setDeepScan(false);
    thread.startEngine({app.path()});
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount(), 1, 20000);
    QVERIFY(thread.wait(5000));

    const ScanEvent* finished = recorder.lastFinished();
    QCOMPARE(finished->exitCode, 0);
    QVERIFY2(recorder.events.last().kind == ScanEvent::Finished, "the notice comes last");

    // The last list holds every row of the database: tbl_b first, then tbl_s.
    const ScanEvent* last = recorder.lastInfo();
    QCOMPARE(last->list.size(), size_t(3));
    QCOMPARE(last->list[0].filepath, std::string("/srv/www/a.php"));
    QCOMPARE(last->list[1].filepath, std::string("/srv/www/c.php"));
    QCOMPARE(last->list[2].filepath, std::string("/srv/www/b.php"));
    QVERIFY(last->list[0].deletable);
    QVERIFY(!last->list[2].deletable);

    // Progress came from the console while the engine ran, in order.
    const QList<int> progress = recorder.progressValues();
    QVERIFY2(progress.contains(12) && progress.contains(60), qPrintable(QString::number(progress.size())));
    QVERIFY(progress.indexOf(12) < progress.indexOf(60));
    // Lists grow while the engine runs: an earlier list held fewer rows than the last.
    QVERIFY(recorder.events.first().list.size() < 3);
}

void TestAsyncScanThread::failureSendsEmptyListThenReason()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({
        "out 10%\\n",
        "row b 1 /srv/www/a.php\tPHPSpy-delete it",
        "sleep 400",
        "out path not found: /nowhere",
        "exit 3",
    }));
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.startEngine({"/nowhere"});
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount(), 1, 20000);
    QCOMPARE(recorder.lastFinished()->exitCode, 3);
    QCOMPARE(recorder.lastFinished()->msg, QString("path not found: /nowhere"));

    const int n = int(recorder.events.size());
    QVERIFY(n >= 3);
    QCOMPARE(recorder.events[n - 1].kind, ScanEvent::Finished);
    QCOMPARE(recorder.events[n - 2].kind, ScanEvent::Info);
    QVERIFY2(recorder.events[n - 2].list.empty(), "an empty list right before the failure");
    // The list before it still held the row the engine wrote.
    QCOMPARE(recorder.events[n - 3].list.size(), size_t(1));
}

// Killed by a signal, the engine has no exit code of its own: that must not read as one (9 would
// pass for an engine reason, 0 for success).
void TestAsyncScanThread::signalIsNoExitCode()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({"out 10%\\n", "row b 1 /srv/www/a.php\tPHPSpy-delete it", "signal 9"}));
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.startEngine({"/srv"});
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount(), 1, 20000);
    QCOMPARE(recorder.lastFinished()->exitCode, AsyncScanThread::kEngineCrashed);
    QCOMPARE(recorder.lastFinished()->msg, QString("9"));
    const int n = int(recorder.events.size());
    QVERIFY2(n >= 2 && recorder.events[n - 2].list.empty(), "an empty list right before the failure");
}

void TestAsyncScanThread::missingOrUnstartableEngineFails_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestAsyncScanThread::missingOrUnstartableEngineFails()
{
    QFETCH(bool, present);
    AppDirFixture app;
    if (present) {
        QFile file(app.enginePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();
        QFile::setPermissions(app.enginePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.startEngine({app.path()});
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount(), 1, 20000);
    // Never a clean exit code: the page must not say the folders are clean.
    QCOMPARE(recorder.lastFinished()->exitCode, AsyncScanThread::kEngineNotStarted);
    QVERIFY(!recorder.lastFinished()->msg.isEmpty());
    QCOMPARE(recorder.events.size(), qsizetype(2));
    QCOMPARE(recorder.events[0].kind, ScanEvent::Info);
    QVERIFY(recorder.events[0].list.empty());
}

static bool processAlive(const AppDirFixture& app)
{
    QFile file(app.file("standin.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    // A killed child not yet reaped would still answer; QProcess reaps it before returning.
    return pid > 0 && ::kill(pid, 0) == 0;
}

void TestAsyncScanThread::stopKillsEngineWithoutFinish()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({"out 5%\\n", "row b 1 /srv/a.php\tPHPSpy-x", "sleep 120000", "exit 0"}));
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.startEngine({app.path()});
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty() && recorder.lastInfo()->progress == 5, 20000);
    QVERIFY(processAlive(app));

    thread.stop();
    QVERIFY(thread.isFinished());
    QVERIFY(!processAlive(app));
    // Nothing more is sent for a stopped scan.
    const qsizetype seen = recorder.events.size();
    QTest::qWait(1000);
    QCOMPARE(recorder.finishedCount(), 0);
    QCOMPARE(recorder.events.size(), seen);
}

void TestAsyncScanThread::destroyingMidScanKillsEngine()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({"sleep 120000", "exit 0"}));
    {
        AsyncScanThread thread;
        thread.startEngine({app.path()});
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(processAlive(app), 20000);
    }
    QVERIFY(!processAlive(app));
}

void TestAsyncScanThread::threadServesScanAfterScan()
{
    AppDirFixture app;
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    // A stopped scan, then two that run to their end, on the one thread object.
    QVERIFY(app.installFakeEngine({"sleep 120000"}));
    thread.startEngine({"/first"});
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(processAlive(app), 20000);
    thread.stop();

    for (int code : {0, 4}) {
        QVERIFY(app.writeScript({"out 50%", QString("exit %1").arg(code)}));
        thread.startEngine({"/next"});
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.lastFinished() && recorder.lastFinished()->exitCode == code &&
                                     recorder.finishedCount() == (code == 0 ? 1 : 2),
                                 20000);
        QCOMPARE(app.engineArguments(), QStringList({"scan", "/next"}));
    }
}

void TestAsyncScanThread::largeStandardErrorDoesNotBlockEngine()
{
    AppDirFixture app;
    QStringList script;
    const QString line = "err " + QString(1000, 'e') + "\\n";
    for (int i = 0; i < 200; ++i) // 200 KB, more than a pipe holds
        script << line;
    script << "out 100%"
           << "exit 0";
    QVERIFY(app.installFakeEngine(script));
    AsyncScanThread thread;
    ScanRecorder recorder(&thread);
    thread.startEngine({app.path()});
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount(), 1, 20000);
    QCOMPARE(recorder.lastFinished()->exitCode, 0);
}

QTEST_GUILESS_MAIN(TestAsyncScanThread)
#include "tst_asyncscanthread.moc"
