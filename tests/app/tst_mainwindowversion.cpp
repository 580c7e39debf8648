// The main window and its version check: the box for a newer version, no box
// for anything else, and closing while the service has not answered.
#include "AppDir.h"
#include "AsyncLoadVersion.h"
#include "HttpsTestServer.h"
#include "MainWindow.h"
#include "Prompts.h"
#include "SVersionMessageBox.h"
#include "ServiceConfig.h"
#include "StandInEngine.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Checks how MainWindow reacts to the version service: a JSON answer with a newer app version and
// an http(s) link must raise exactly one SVersionMessageBox, while an equal version or an unusable
// link raises none. initTestCase points AppDir at m_engine and points the service URL and CA
// variables at a local HTTPS server, once for the whole case. init installs a Prompts watcher that
// records every dialog it sees into m_shown, and cleanup calls Prompts::clear. Each test then
// inspects m_shown in one of three situations: after the window's AsyncLoadVersion thread
// finishes, after a direct onHasNewVersion call, or after the window is destroyed while the server
// stays silent.
struct Shown
{
    QString url;
    QString linkText;
    QPoint pos;
    QSize size;
    // Stays false for any dialog that is not an SVersionMessageBox, so a prompt of the wrong kind
    // still counts in m_shown but fails the isVersionBox check.
    bool isVersionBox = false;
};

} // namespace

class TestMainWindowVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void offerShowsTheBox_data();
    void offerShowsTheBox();
    void onlyHttpLinksShowTheBox_data();
    void onlyHttpLinksShowTheBox();
    void closeDuringPendingCheck();

private:
    // Set up in initTestCase to print fixed text; its path becomes the application directory for
    // every test.
    StandInEngine m_engine;
    // Created once and shared by all tests, so init has to undo the silence that
    // closeDuringPendingCheck turns on.
    std::unique_ptr<HttpsTestServer> m_server;
    // One entry per dialog the watcher saw since the last init, in the order the dialogs appeared.
    QList<Shown> m_shown;
};

void TestMainWindowVersion::initTestCase()
{
    QVERIFY(m_engine.isValid());
    // The "equal" row of offerShowsTheBox repeats the first printed line, 2.1.9, and expects no
    // box, while 2.1.10 expects one.
    QVERIFY(m_engine.printing("2.1.9\n0123456789abcdef0123456789abcdef\n"));
    AppDir::setPathForTesting(m_engine.path());
    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY(m_server->start());
    // Both variables are set once, before any test builds a MainWindow.
    qputenv(ServiceConfig::kServiceUrlVariable, m_server->baseUrl().toString().toUtf8());
    qputenv(ServiceConfig::kServiceCaVariable, HttpsTestServer::caFile().toLocal8Bit());
}

void TestMainWindowVersion::init()
{
    m_shown.clear();
    // The server outlives each test, so a silence left over from an earlier test is reset here.
    m_server->setSilent(false);
    Prompts::setWatcher([this](const Prompts::Asked& asked) {
        QDialog* dialog = asked.dialog;
        // The answer is set before the null check, so even a prompt without a dialog is answered
        // with 1.
        Prompts::setNextAnswer(1);
        if (!dialog)
            return;
        Shown shown;
        shown.pos = dialog->pos();
        shown.size = dialog->size();
        // Only a version box fills url, linkText and isVersionBox; any other dialog is recorded
        // with its geometry alone.
        if (auto* box = qobject_cast<SVersionMessageBox*>(dialog)) {
            shown.isVersionBox = true;
            shown.url = box->url();
            // The label containing an anchor tag holds the clickable link; if several labels do,
            // the last one found is kept.
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text().contains("<a "))
                    shown.linkText = label->text();
        }
        m_shown.append(shown);
    });
}

void TestMainWindowVersion::cleanup()
{
    Prompts::clear();
}

void TestMainWindowVersion::offerShowsTheBox_data()
{
    QTest::addColumn<QByteArray>("app");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("box");
    QTest::newRow("newer") << QByteArray("2.1.10") << QByteArray("https://dl.zorvel.example/setup?a=1&b=2")
                           << true;
    QTest::newRow("equal") << QByteArray("2.1.9") << QByteArray("https://dl.zorvel.example/setup") << false;
    QTest::newRow("newer, javascript link")
        << QByteArray("2.1.10") << QByteArray("javascript:alert(1)") << false;
}

void TestMainWindowVersion::offerShowsTheBox()
{
    QFETCH(QByteArray, app);
    QFETCH(QByteArray, url);
    QFETCH(bool, box);
    // The body is built by plain concatenation: app 2.1.10 and the first URL give a url value
    // holding a=1&b=2, which needs no escaping in JSON.
    m_server->setResponse(200, R"({"ri-va": {"app": ")" + app + R"(", "url": ")" + url + R"("}})");

    MainWindow window;
    // The version check runs on the window's AsyncLoadVersion thread, and its finished signal
    // means the answer has been handled; the wait allows up to 60 s.
    QSignalSpy finished(window.findChild<AsyncLoadVersion*>(), &QThread::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    // The link crosses to this thread as a queued call.
    QTRY_COMPARE(m_shown.size(), box ? 1 : 0);
    // After the count first matches, a further 50 ms wait and a second compare catch a box shown
    // twice, or a late box in the no-box rows.
    QTest::qWait(50);
    QCOMPARE(m_shown.size(), box ? 1 : 0);
    if (!box)
        return;
    const Shown& shown = m_shown.first();
    QVERIFY(shown.isVersionBox);
    QCOMPARE(shown.url, QString::fromLatin1(url));
    // The expected geometry of the version box, 400x170 at (200, 180), as the watcher saw it when
    // the box was shown.
    QCOMPARE(shown.pos, QPoint(200, 180));
    QCOMPARE(shown.size, QSize(400, 170));
    // The & of the query must appear as &amp; inside the href, so the URL is HTML-escaped before
    // it goes into the label.
    QVERIFY2(shown.linkText.contains("href = \"https://dl.zorvel.example/setup?a=1&amp;b=2\""),
             qPrintable(shown.linkText));
}

void TestMainWindowVersion::onlyHttpLinksShowTheBox_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("box");
    QTest::newRow("https") << "https://dl.zorvel.example/a" << true;
    QTest::newRow("http") << "http://dl.zorvel.example/a" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // A link that holds a quote and tags must be refused outright, not escaped into the label.
    QTest::newRow("markup") << "https://dl.zorvel.example/\"><b>x</b>" << false;
    QTest::newRow("no host") << "https:///a" << false;
    QTest::newRow("relative") << "/download" << false;
}

void TestMainWindowVersion::onlyHttpLinksShowTheBox()
{
    QFETCH(QString, link);
    QFETCH(bool, box);
    // An empty object carries no version offer, so the window's own check has nothing to report.
    m_server->setResponse(200, "{}");
    MainWindow window;
    // The count is compared right after this call without waiting, so any box must be shown
    // synchronously inside onHasNewVersion.
    window.onHasNewVersion(link);
    QCOMPARE(m_shown.size(), box ? 1 : 0);
    if (box)
        QCOMPARE(m_shown.first().url, link);
}

void TestMainWindowVersion::closeDuringPendingCheck()
{
    // The version service takes the request and never answers; the window
    // goes away without waiting for the request's limit and shows nothing.
    m_server->setSilent(true);
    // Counting from the current total lets the wait below ignore requests made by earlier tests.
    const int before = m_server->requestCount();
    auto window = std::make_unique<MainWindow>();
    // The QPointer turns null once the thread object is deleted, which shows that the window takes
    // its check down with it.
    QPointer<AsyncLoadVersion> check = window->findChild<AsyncLoadVersion*>();
    // The check must still be running right after construction, because the server holds the
    // request.
    QVERIFY(check->isRunning());
    // Waits up to 30 s until the server has taken this window's request, so the window is
    // destroyed while the check is really pending.
    QVERIFY(m_server->waitForRequests(before + 1, 30000));
    // Destroying the window must also delete the check thread, shown by check turning null, and
    // must raise no prompt.
    window.reset();
    QVERIFY(check.isNull());
    QCOMPARE(m_shown.size(), 0);
}

QTEST_MAIN(TestMainWindowVersion)
#include "tst_mainwindowversion.moc"
