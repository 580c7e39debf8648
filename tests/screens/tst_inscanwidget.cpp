// The in-scan page running real engine processes (the stand-in): live rows, the three summaries,
// the links, stopping with confirmation, the elapsed time and the cleanup before a scan.
#include "AsyncScanThread.h"
#include "InScanWidget.h"
#include "Prompts.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SProgressBar.h"
#include "SPushButton.h"
#include "ScanFixture.h"
#include "WebShellTableView.h"

#include <QAbstractItemModel>
#include <QStackedWidget>
#include <QTranslator>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Builds one scripted "row" line per index from 1 to rows, so rowsScript(2) gives two lines naming
// /srv/www/s1.php and /srv/www/s2.php, each with a tab-separated detail; a count of zero or less
// gives an empty list.
QStringList rowsScript(int rows)
{
    QStringList script;
    for (int i = 1; i <= rows; ++i)
        script << QString("row b %1 /srv/www/s%1.php\tPHPSpy-delete it").arg(i);
    return script;
}

// Reads the engine's process id from standin.pid in the app directory and reports false when that
// file cannot be opened.
bool engineAlive(const AppDirFixture& app)
{
    QFile file(app.file("standin.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // toLongLong yields 0 on text it cannot parse, so a garbled file reads as a dead engine.
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    // Signal 0 sends nothing and only checks that the process exists and may be signalled; pids of
    // zero or below are rejected first, because kill would then address a process group instead of
    // one process.
    return pid > 0 && ::kill(pid, 0) == 0;
}

} // namespace

// Each slot runs against a fresh AppDirFixture; scripted engines replay their command lists, and
// the tests read the outcome from named child widgets of the page.
class TestInScanWidget : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup by name after every test function, so prompt answers and watchers set
    // by one test are cleared before the next one runs.
    void cleanup();

    void construction();
    void finishes_data();
    void finishes();
    void failureReason_data();
    void failureReason();
    void missingEngineReportsFailure();
    void liveRowsWhileScanning();
    void stopConfirmed();
    void stopDeclinedKeepsScanning();
    void stopAnsweredAfterScanEnded();
    void elapsedTime();
    void startRemovesOldDatabaseWithWalFiles();
    void scanOfAnotherWindowKeepsItsResults();
    void deepFlagReachesEngine();
    void linksEmitPageSignals();
};

void TestInScanWidget::cleanup()
{
    Prompts::clear();
}

// Checks the idle page before any scan: state 0, the summary panel on top, a zeroed clock, a 735
// by 5 progress bar with maximum 100, and a three-column table.
void TestInScanWidget::construction()
{
    AppDirFixture app;
    InScanWidget page;
    QCOMPARE(page.pageState(), 0);
    QCOMPARE(page.findChild<QStackedWidget*>("topStack")->currentIndex(), int(InScanWidget::SummaryPanel));
    QCOMPARE(page.findChild<QStackedWidget*>("topStack")->height(), 100);
    QCOMPARE(page.findChild<SLabel*>("timeLabel")->text(), QString("00:00:00"));
    QCOMPARE(page.findChild<SProgressBar*>()->size(), QSize(735, 5));
    QCOMPARE(page.findChild<SProgressBar*>()->maximum(), 100);
    QCOMPARE(page.findChild<SLabel*>("statusLabel")->text(), QString("scanning, please wait..."));
    QCOMPARE(page.findChild<SPushButton*>("stopButton")->text(), QString("stop"));
    QCOMPARE(page.findChild<WebShellTableView*>("tableView")->model()->columnCount(), 3);
}

// Each row gives the engine script, the expected summary, the table's row count after finishing,
// and whether the report and view links show.
void TestInScanWidget::finishes_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("linksShown");
    QTest::newRow("done with 3") << (QStringList{"out 30%\\n"} + rowsScript(3) +
                                     QStringList{"out 100%\\n", "exit 0"})
                                 << "scan done, found 3 webshells" << 3 << true;
    QTest::newRow("done with none") << QStringList{"out 100%\\n", "exit 0"} << "scan done, found 0 webshells"
                                    << 0 << true;
    // Failed scans end with an empty table even when the engine printed rows first, and the
    // summary keeps only the text before the colon: "no such folder: /srv/gone" becomes "no such
    // folder".
    QTest::newRow("failed with reason")
        << (rowsScript(2) + QStringList{"out no such folder: /srv/gone", "exit 2"})
        << "scan failed no such folder" << 0 << false;
    // Progress lines come before the reason in the same output, and only the reason line counts.
    QTest::newRow("failed after progress lines")
        << QStringList{"out 45%\\n", "sleep 400", "out 50%\\nrules not loaded: broken file\\n", "exit 1"}
        << "scan failed rules not loaded" << 0 << false;
    // With no output and exit 5 the reason is empty, which leaves the trailing space after "scan
    // failed".
    QTest::newRow("failed silently") << QStringList{"exit 5"} << "scan failed " << 0 << false;
    // A signal is no reason of the engine's own: the summary says the engine stopped.
    QTest::newRow("killed") << (rowsScript(1) + QStringList{"out 30%\\n", "signal 9"})
                            << "scan failed the scan engine stopped unexpectedly (signal 9 SIGKILL)" << 0
                            << false;
    QTest::newRow("terminated") << QStringList{"signal 15"}
                                << "scan failed the scan engine stopped unexpectedly (signal 15 SIGTERM)" << 0
                                << false;
    // Folders the walk could not open are named in the summary of a clean scan.
    QTest::newRow("done, folders unreadable")
        << (rowsScript(1) + QStringList{"info unreadable 2", "out 100%\\n", "exit 0"})
        << "scan done, found 1 webshells, 2 folders could not be read" << 1 << true;
    // An unreadable count of 0 adds nothing to the summary, unlike the count of 2 in the row
    // above.
    QTest::newRow("done, every folder read")
        << (rowsScript(1) + QStringList{"info unreadable 0", "out 100%\\n", "exit 0"})
        << "scan done, found 1 webshells" << 1 << true;
}

// While scanning, the status panel is on top and both result links are hidden; after finishing,
// the summary panel is back, the clock is stopped and the return link always shows.
void TestInScanWidget::finishes()
{
    QFETCH(QStringList, script);
    QFETCH(QString, summary);
    QFETCH(int, rows);
    QFETCH(bool, linksShown);
    AppDirFixture app;
    QVERIFY(app.installFakeEngine(script));
    InScanWidget page;
    page.show();
    page.startScan({app.path()}, false);
    QCOMPARE(page.pageState(), int(InScanWidget::Scanning));
    QCOMPARE(page.findChild<QStackedWidget*>("topStack")->currentIndex(), int(InScanWidget::StatusPanel));
    QVERIFY(page.findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(page.findChild<SLabel*>("viewLink")->isHidden());

    // The QTRY macros poll while running the event loop, so engine output is processed during the
    // wait of up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 20000);
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), summary);
    QCOMPARE(page.findChild<WebShellTableView*>("tableView")->model()->rowCount(), rows);
    QCOMPARE(page.findChild<QStackedWidget*>("topStack")->currentIndex(), int(InScanWidget::SummaryPanel));
    QVERIFY(!page.timer()->isActive());
    QVERIFY(!page.findChild<SLabel*>("returnLink")->isHidden());
    QCOMPARE(!page.findChild<SLabel*>("reportLink")->isHidden(), linksShown);
    QCOMPARE(!page.findChild<SLabel*>("viewLink")->isHidden(), linksShown);
}

// Cases for the static reason extractor: it takes the text before the first colon, skips leading
// progress lines, and yields an empty string when nothing but progress is left.
void TestInScanWidget::failureReason_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("reason");
    QTest::newRow("reason and detail") << "path not found: /x"
                                       << "path not found";
    QTest::newRow("no colon") << "broken"
                              << "broken";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("progress first") << "98%\n99%\nout of memory: rules"
                                    << "out of memory";
    QTest::newRow("trailing newline") << "bad args: x\n"
                                      << "bad args";
    QTest::newRow("only progress") << "100%\n"
                                   << "";
}

// Calls the static function directly, with no page or engine involved.
void TestInScanWidget::failureReason()
{
    QFETCH(QString, msg);
    QFETCH(QString, reason);
    QCOMPARE(InScanWidget::failureReason(msg), reason);
}

// No engine is installed here, so starting the scan has to fail.
void TestInScanWidget::missingEngineReportsFailure()
{
    // Without an engine nothing was scanned: never "scan done, found 0 webshells".
    AppDirFixture app;
    InScanWidget page;
    page.startScan({app.path()}, false);
    QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 20000);
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(),
             QString("scan failed the scan engine could not be started"));
    QVERIFY(page.findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(page.findChild<SLabel*>("viewLink")->isHidden());

    // The reason has its place in the catalogue.
    QTranslator translator;
    // The leading colon names a Qt resource path; the empty arguments leave directory, delimiters
    // and suffix at no value.
    QVERIFY(translator.load(":/translator/qzv_zh_CN", QString(), QString(), QString()));
    // The translator is installed before the second page is built and removed only after it
    // finishes; the label text was fixed at the finish, so removing the translator before the
    // comparison does not change it.
    QCoreApplication::installTranslator(&translator);
    InScanWidget translated;
    translated.startScan({app.path()}, false);
    QTRY_COMPARE_WITH_TIMEOUT(translated.pageState(), int(InScanWidget::Finished), 20000);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated.findChild<SLabel*>("summaryLabel")->text(),
             QString::fromUtf8("扫描失败，无法启动扫描引擎"));
}

// Two rows arrive, then the engine touches a marker and sleeps 1.5 seconds before five more rows,
// which gives time to see 2 rows at 20% while still Scanning and 7 rows at the end.
void TestInScanWidget::liveRowsWhileScanning()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine(QStringList{"out 20%\\n"} + rowsScript(2) +
                                  QStringList{"touch step1", "sleep 1500"} + rowsScript(5) +
                                  QStringList{"exit 0"}));
    InScanWidget page;
    page.show();
    page.startScan({app.path()}, false);
    // The first rows show while the engine still runs.
    QTRY_COMPARE_WITH_TIMEOUT(page.findChild<WebShellTableView*>("tableView")->model()->rowCount(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(page.findChild<SProgressBar*>()->value(), 20, 20000);
    QCOMPARE(page.pageState(), int(InScanWidget::Scanning));
    QCOMPARE(page.foundCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 20000);
    QCOMPARE(page.findChild<WebShellTableView*>("tableView")->model()->rowCount(), 7);
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan done, found 7 webshells"));
}

// The two-minute sleep keeps the engine running, so the stop prompt meets a live process after its
// five rows are in.
void TestInScanWidget::stopConfirmed()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine(rowsScript(5) + QStringList{"sleep 120000", "exit 0"}));
    InScanWidget page;
    page.show();
    page.startScan({app.path()}, false);
    QTRY_COMPARE_WITH_TIMEOUT(page.foundCount(), 5, 20000);
    QVERIFY(engineAlive(app));

    QString asked;
    bool cancelShown = false;
    // The watcher only records the box's message and whether it offers cancel, for the checks
    // after the click.
    Prompts::setWatcher([&](const Prompts::Asked& prompt) {
        auto* box = qobject_cast<SMessageBox*>(prompt.dialog);
        asked = box->message();
        cancelShown = box->cancelShown();
    });
    // Answer 1 confirms the stop; the checks right after the click expect the page to be Finished
    // already, so the prompt and the stop both complete inside click().
    Prompts::setNextAnswer(1);
    page.findChild<SPushButton*>("stopButton")->click();
    QCOMPARE(asked, QString("scan is in progress, sure to stop scan?"));
    QVERIFY(cancelShown);
    QCOMPARE(page.pageState(), int(InScanWidget::Finished));
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan canceled, found 5 webshells"));
    // Confirming kills the engine process, not just the page state, and a canceled scan hides the
    // report and view links.
    QVERIFY(!engineAlive(app));
    QVERIFY(page.findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(page.findChild<SLabel*>("viewLink")->isHidden());
    QVERIFY(!page.timer()->isActive());
    QCOMPARE(page.findChild<QStackedWidget*>("topStack")->currentIndex(), int(InScanWidget::SummaryPanel));
    // Nothing of the stopped scan arrives afterwards.
    QTest::qWait(800);
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan canceled, found 5 webshells"));
    QCOMPARE(page.findChild<WebShellTableView*>("tableView")->model()->rowCount(), 5);
}

// Answer 0 declines, so the state, the clock, the engine and the status panel all stay as they
// were.
void TestInScanWidget::stopDeclinedKeepsScanning()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({"out 10%\\n", "sleep 120000"}));
    InScanWidget page;
    page.show();
    page.startScan({app.path()}, false);
    QTRY_VERIFY_WITH_TIMEOUT(engineAlive(app), 20000);
    Prompts::setNextAnswer(0);
    page.findChild<SPushButton*>("stopButton")->click();
    QCOMPARE(page.pageState(), int(InScanWidget::Scanning));
    QVERIFY(page.timer()->isActive());
    QVERIFY(engineAlive(app));
    QCOMPARE(page.findChild<QStackedWidget*>("topStack")->currentIndex(), int(InScanWidget::StatusPanel));
    // The page's thread ends the engine when the page goes.
}

// The scan is not yet finished when the stop button is clicked, because the engine sleeps 600 ms
// before exiting.
void TestInScanWidget::stopAnsweredAfterScanEnded()
{
    // The box waits for the user; meanwhile the engine finishes. OK then must not turn the finished
    // scan into a canceled one.
    AppDirFixture app;
    QVERIFY(app.installFakeEngine(rowsScript(2) + QStringList{"sleep 600", "exit 0"}));
    InScanWidget page;
    page.show();
    page.startScan({app.path()}, false);
    // Blocking inside the prompt until the page reports Finished imitates a user who answers late;
    // the returned bool is dropped with void.
    Prompts::setWatcher([&](const Prompts::Asked&) {
        (void)QTest::qWaitFor([&] { return page.pageState() == InScanWidget::Finished; }, 20000);
    });
    Prompts::setNextAnswer(1);
    page.findChild<SPushButton*>("stopButton")->click();
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan done, found 2 webshells"));
    QVERIFY(!page.findChild<SLabel*>("viewLink")->isHidden());
}

// Drives the clock by hand: 61 ticks show 00:01:01, and ticking on to 24 × 3600 = 86400 in total
// wraps the display to 00:00:00.
void TestInScanWidget::elapsedTime()
{
    AppDirFixture app;
    InScanWidget page;
    for (int i = 0; i < 61; ++i)
        page.onTimerUpdate();
    QCOMPARE(page.findChild<SLabel*>("timeLabel")->text(), QString("00:01:01"));
    for (int i = 61; i < 24 * 3600; ++i)
        page.onTimerUpdate();
    QCOMPARE(page.findChild<SLabel*>("timeLabel")->text(), QString("00:00:00"));

    // A new scan starts from zero, ticking once a second.
    QVERIFY(app.installFakeEngine({"sleep 120000"}));
    // One extra tick puts the clock at 00:00:01, so the zero read after startScan proves that
    // starting resets the count.
    page.onTimerUpdate();
    page.startScan({app.path()}, false);
    QCOMPARE(page.findChild<SLabel*>("timeLabel")->text(), QString("00:00:00"));
    QCOMPARE(page.timer()->interval(), 1000);
    QVERIFY(page.timer()->isActive());
}

// Leaves an old database with its -wal and -shm files holding "old", plus one row in the table,
// before the scan starts.
void TestInScanWidget::startRemovesOldDatabaseWithWalFiles()
{
    AppDirFixture app;
    for (const char* name : {"data.db", "data.db-wal", "data.db-shm"}) {
        QFile file(app.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QVERIFY(app.installFakeEngine({"touch started", "sleep 120000"}));
    InScanWidget page;
    page.findChild<WebShellTableView*>("tableView")->setList({{1, "/old.php", "old", true}});
    page.startScan({app.path()}, false);
    // The table is empty right after startScan returns, before the engine has printed anything.
    QCOMPARE(page.findChild<WebShellTableView*>("tableView")->model()->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(app.file("started")), 20000);
    // Gone, or made afresh by the scan (the first poll's reader creates an empty data.db).
    for (const char* name : {"data.db", "data.db-wal", "data.db-shm"}) {
        QFile file(app.file(name));
        QVERIFY2(!file.exists() || (file.open(QIODevice::ReadOnly) && file.readAll() != "old"), name);
    }
}

// Another window's engine holds the scan lock: its results must survive our start, and our
// engine's refusal is what the summary shows.
void TestInScanWidget::scanOfAnotherWindowKeepsItsResults()
{
    // Writes "theirs" into data.db and holds the lock file for the whole scan, the way another
    // window's engine would.
    AppDirFixture app;
    {
        QFile file(app.file("data.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("theirs");
    }
    const int lock = ::open(QFile::encodeName(app.file("data.db.lock")).constData(), O_RDWR | O_CREAT, 0644);
    QVERIFY(lock >= 0);
    // LOCK_NB makes flock fail at once instead of waiting; a result of 0 means this test holds the
    // exclusive lock.
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
    QVERIFY(app.installFakeEngine({"out 另一个扫描正在进行: data.db.lock", "exit 8"}));
    InScanWidget page;
    page.startScan({app.path()}, false);
    QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 20000);
    ::close(lock);
    QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan failed 另一个扫描正在进行"));
    QFile file(app.file("data.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("theirs"));
}

// The deep flag chooses "deepscan" over "scan" as the first engine argument; a path with a space
// stays one argument, and backslashes are turned into forward slashes, so "C:\\www" arrives as
// "C:/www".
void TestInScanWidget::deepFlagReachesEngine()
{
    AppDirFixture app;
    QVERIFY(app.installFakeEngine({"exit 0"}));
    InScanWidget page;
    page.startScan({"/srv/a b", "C:\\www"}, true);
    QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 20000);
    QCOMPARE(app.engineArguments(), QStringList({"deepscan", "/srv/a b", "C:/www"}));
    // The same page starts a second scan after finishing, and the engine then sees the plain scan
    // arguments.
    page.startScan({"/srv/a"}, false);
    QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 20000);
    QCOMPARE(app.engineArguments(), QStringList({"scan", "/srv/a"}));
}

// Left clicks on the two links emit one signal each, while the right click on the view link emits
// nothing, so each spy counts exactly 1; the page is never shown here.
void TestInScanWidget::linksEmitPageSignals()
{
    AppDirFixture app;
    InScanWidget page;
    QSignalSpy toMain(&page, &InScanWidget::returnToMainPage);
    QSignalSpy toPlot(&page, &InScanWidget::viewPlotPage);
    QTest::mouseClick(page.findChild<SLabel*>("returnLink"), Qt::LeftButton);
    QTest::mouseClick(page.findChild<SLabel*>("viewLink"), Qt::LeftButton);
    QTest::mouseClick(page.findChild<SLabel*>("viewLink"), Qt::RightButton);
    QCOMPARE(toMain.size(), 1);
    QCOMPARE(toPlot.size(), 1);
}

// Creates the application object, runs every private slot in order and returns the failure count
// as the exit status.
QTEST_MAIN(TestInScanWidget)
#include "tst_inscanwidget.moc"
