/*
 * Tests AsyncLoadVersion end to end against a local HTTPS server and a scripted engine in the
 * application directory. initTestCase starts the server once and points AppDir at the engine's
 * directory. init then restores the service URL, CA file, silence and a neutral reply before each
 * case, so a case may change any of them freely. Each case sets what the engine prints and what
 * the server answers, then calls checkNewVersion directly or start() on the thread. It checks the
 * returned link, the emitted signal, the requests the server recorded, or how destruction stops
 * pending work.
 */
#include "AppDir.h"
#include "AsyncLoadVersion.h"
#include "HttpsTestServer.h"
#include "ServiceConfig.h"
#include "StandInEngine.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// Exactly 32 lowercase hex characters, printed as the engine's second line after the version in
// rows that need well-formed output.
const QByteArray kMid = "0123456789abcdef0123456789abcdef";

// Builds a service reply with code 0 and a "ri-va" object holding the offered version, the
// download link and a fixed size. app and url are spliced in unescaped, so rows can inject
// malformed values. With the default url, a newer app yields exactly this link from
// checkNewVersion.
QByteArray offer(const QByteArray& app, const QByteArray& url = "https://dl.zorvel.example/qzv-setup.exe")
{
    return R"({"code": 0, "ri-va": {"app": ")" + app + R"(", "url": ")" + url + R"(", "size": 12}})";
}

} // namespace

// Each slot is one QtTest case, and each _data slot feeds rows to the slot of the same name. The
// engine directory and the server live for the whole run and are shared by every case.
class TestAsyncLoadVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void parseVersion_data();
    void parseVersion();
    void check_data();
    void check();
    void requestShape();
    void redirects_data();
    void redirects();
    void hungEngineKeepsWhatItPrinted();
    void noServer();
    void untrustedServer_data();
    void untrustedServer();
    void unusableServiceUrl();
    void silentServerEndsAtTheLimit();
    void runSignalsOnlyANewerVersion_data();
    void runSignalsOnlyANewerVersion();
    void destroyDuringPendingRequest();
    void destroyDuringSlowEngine();
    void realEngine();

private:
    // Built with the test object, so its directory exists before initTestCase checks isValid and
    // hands its path to AppDir.
    StandInEngine m_engine;
    // Held by pointer so it is started in initTestCase, where a failed start can be reported with
    // QVERIFY.
    std::unique_ptr<HttpsTestServer> m_server;
};

void TestAsyncLoadVersion::initTestCase()
{
    QVERIFY(m_engine.isValid());
    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY(m_server->start());
    // From here on AsyncLoadVersion looks for its engine in this directory; realEngine swaps it
    // for one case and puts it back.
    AppDir::setPathForTesting(m_engine.path());
}

void TestAsyncLoadVersion::init()
{
    // Cases overwrite these variables and the server's state, so they are reset before every case
    // rather than once.
    qputenv(ServiceConfig::kServiceUrlVariable, m_server->baseUrl().toString().toUtf8());
    qputenv(ServiceConfig::kServiceCaVariable, HttpsTestServer::caFile().toLocal8Bit());
    m_server->setSilent(false);
    // "{}" has no ri-va object, so a case that sets no reply gets no link.
    m_server->setResponse(200, "{}");
}

void TestAsyncLoadVersion::parseVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    // Missing parts count 0: "2.1.15" gets build 0.
    QTest::newRow("three parts") << "2.1.15" << QList<int>{2, 1, 15, 0};
    QTest::newRow("four parts") << "3.0.0.1" << QList<int>{3, 0, 0, 1};
    QTest::newRow("fifth part ignored") << "1.2.3.4.5" << QList<int>{1, 2, 3, 4};
    // A part that is not a whole number becomes 0 but keeps its slot: "1.x.3" gives minor 0 and
    // patch 3, not 1.3.
    QTest::newRow("letters count 0") << "1.x.3" << QList<int>{1, 0, 3, 0};
    QTest::newRow("empty parts kept in place") << "1..3" << QList<int>{1, 0, 3, 0};
    QTest::newRow("empty") << "" << QList<int>{0, 0, 0, 0};
    QTest::newRow("single") << "7" << QList<int>{7, 0, 0, 0};
    QTest::newRow("negative") << "-1.2" << QList<int>{-1, 2, 0, 0};
    QTest::newRow("trailing garbage counts 0") << "1.2b.3" << QList<int>{1, 0, 3, 0};
    // A part beyond int range also becomes 0, while the parts after it still parse.
    QTest::newRow("too large counts 0") << "99999999999.1" << QList<int>{0, 1, 0, 0};
}

void TestAsyncLoadVersion::parseVersion()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    VersionNumber v;
    // parseVersion fills the VersionNumber passed by reference. All four fields are compared as
    // one list, so a failure shows every field.
    AsyncLoadVersion::parseVersion(text, v);
    QCOMPARE((QList<int>{v.major, v.minor, v.patch, v.build}), expected);
}

void TestAsyncLoadVersion::check_data()
{
    QTest::addColumn<QByteArray>("engineOutput");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");

    // Output in the expected shape: a version line, then the 32-character identifier line.
    const QByteArray engine219 = "2.1.9\n" + kMid + "\n";
    const QString link = "https://dl.zorvel.example/qzv-setup.exe";
    // Parts compare as numbers, so patch 10 beats 9; a text comparison would rank "2.1.10" below
    // "2.1.9".
    QTest::newRow("2.1.9 against 2.1.10") << engine219 << 200 << offer("2.1.10") << link;
    // Likewise 15 > 12 (and 19 > 2 below), so the installed version wins and no link is returned.
    QTest::newRow("2.1.15 against 2.1.12: installed is newer")
        << QByteArray("2.1.15\n" + kMid + "\n") << 200 << offer("2.1.12") << QString();
    QTest::newRow("2.1.19 against 2.1.2: installed is newer")
        << QByteArray("2.1.19\n" + kMid + "\n") << 200 << offer("2.1.2") << QString();
    // A leading "zv " and CR LF line ends are accepted in the engine output.
    QTest::newRow("2.1.15 against 2.1.16")
        << QByteArray("zv 2.1.15\r\n" + kMid + "\r\n") << 200 << offer("2.1.16") << link;
    QTest::newRow("3.0.0 against 3.0.0.1") << QByteArray("3.0.0\n") << 200 << offer("3.0.0.1") << link;
    // Although 0.9.9 is above 0.1.0, no link is expected for this offer.
    QTest::newRow("offered 0.9.9") << QByteArray("0.1.0\n") << 200 << offer("0.9.9") << QString();
    QTest::newRow("empty app") << engine219 << 200 << offer("") << QString();
    QTest::newRow("no app member") << engine219 << 200
                                   << QByteArray(R"({"ri-va": {"url": "https://a.example/"}})") << QString();
    QTest::newRow("equal") << engine219 << 200 << offer("2.1.9") << QString();
    QTest::newRow("equal with build 0") << engine219 << 200 << offer("2.1.9.0") << QString();
    QTest::newRow("older") << engine219 << 200 << offer("2.0.99") << QString();
    // The offer parses as 1.0.3, above 1.0.2, so the link is given.
    QTest::newRow("1.x.3 against 1.0.2") << QByteArray("1.0.2\n") << 200 << offer("1.x.3") << link;
    // The same 1.0.3 is below 1.1.0, so there is no link.
    QTest::newRow("1.x.3 against 1.1.0") << QByteArray("1.1.0\n") << 200 << offer("1.x.3") << QString();
    QTest::newRow("1.2.3.4.5 against 1.2.3") << QByteArray("1.2.3\n") << 200 << offer("1.2.3.4.5") << link;
    QTest::newRow("1.2.3.9.9 against 1.2.4")
        << QByteArray("1.2.4\n") << 200 << offer("1.2.3.9.9") << QString();
    // A wrong JSON type at any level ends in no link rather than a guess.
    QTest::newRow("ri-va not an object")
        << engine219 << 200 << QByteArray(R"({"ri-va": "2.1.10"})") << QString();
    QTest::newRow("root an array") << engine219 << 200 << QByteArray(R"([{"ri-va": {"app": "9.0.0"}}])")
                                   << QString();
    QTest::newRow("app an array") << engine219 << 200
                                  << QByteArray(
                                         R"({"ri-va": {"app": ["2.1.10"], "url": "https://a.example/"}})")
                                  << QString();
    QTest::newRow("url an object") << engine219 << 200
                                   << QByteArray(R"({"ri-va": {"app": "2.1.10", "url": {"href": "x"}}})")
                                   << QString();
    QTest::newRow("invalid json") << engine219 << 200 << QByteArray(R"({"ri-va": {"app": "2.1.10", )")
                                  << QString();
    // The reply parser accepts a leading // comment line.
    QTest::newRow("comments allowed")
        << engine219 << 200 << QByteArray("// newest\n" + offer("2.1.10")) << link;
    // Reply bytes after a NUL are not parsed, so the trailing junk does not spoil the JSON.
    QTest::newRow("text after a NUL ignored")
        << engine219 << 200 << QByteArray(offer("2.1.10") + '\0' + "junk") << link;
    // A non-200 status gives no link even when the offer is valid and newer.
    QTest::newRow("500 status") << engine219 << 500 << offer("2.1.10") << QString();
    QTest::newRow("404 status") << engine219 << 404 << offer("2.1.10") << QString();
    // Only an absolute http or https link is handed back. Empty, javascript:, file:, relative and
    // markup-bearing links all give no link.
    QTest::newRow("empty url") << engine219 << 200 << offer("2.1.10", "") << QString();
    QTest::newRow("javascript link") << engine219 << 200 << offer("2.1.10", "javascript:alert(1)")
                                     << QString();
    QTest::newRow("file link") << engine219 << 200 << offer("2.1.10", "file:///etc/passwd") << QString();
    QTest::newRow("relative link") << engine219 << 200 << offer("2.1.10", "/download/qzv.exe") << QString();
    QTest::newRow("markup in link") << engine219 << 200
                                    << offer("2.1.10", "https://dl.zorvel.example/\\\"><img src=x>")
                                    << QString();
    // Plain http is accepted for the download link itself, and its query characters come back
    // unchanged.
    QTest::newRow("http link") << engine219 << 200 << offer("2.1.10", "http://dl.zorvel.example/a?x=1&y=2")
                               << "http://dl.zorvel.example/a?x=1&y=2";
    // Without a version in the engine output there is nothing to compare, so no link.
    QTest::newRow("engine without version")
        << QByteArray("usage: zv scan <dir>\n") << 200 << offer("2.1.10") << QString();
    QTest::newRow("engine silent") << QByteArray() << 200 << offer("2.1.10") << QString();
}

void TestAsyncLoadVersion::check()
{
    QFETCH(QByteArray, engineOutput);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);

    // The engine is rewritten for every row, and the write is checked so a failed write stops the
    // row.
    QVERIFY(m_engine.printing(engineOutput));
    m_server->setResponse(status, reply);
    // A fresh object per row, so nothing from an earlier row can carry over.
    AsyncLoadVersion check;
    QCOMPARE(check.checkNewVersion(), expected);
}

void TestAsyncLoadVersion::requestShape()
{
    QVERIFY(m_engine.printing("2.1.9\n"));
    m_server->setResponse(200, offer("2.1.10"));
    // Counted from here because the server keeps every request of the run.
    const int before = m_server->requestCount();
    AsyncLoadVersion check;
    QVERIFY(!check.checkNewVersion().isEmpty());
    const auto requests = m_server->requests();
    // Exactly one request per check, with no retry.
    QCOMPARE(requests.size(), before + 1);
    const auto& request = requests.last();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, QByteArray("/v2/version"));
    // A GET with neither body nor Content-Type.
    QVERIFY(request.header("Content-Type").isEmpty());
    QVERIFY(request.body.isEmpty());
}

void TestAsyncLoadVersion::redirects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sameOrigin");
    QTest::newRow("302 to another port") << 302 << false;
    QTest::newRow("307 to another port") << 307 << false;
    QTest::newRow("302 on the same server") << 302 << true;
}

// The service may move its own path, never hand us to another host or port.
void TestAsyncLoadVersion::redirects()
{
    QFETCH(int, status);
    QFETCH(bool, sameOrigin);
    HttpsTestServer other;
    QVERIFY(other.start());
    // The other server offers a different link, so a followed cross-origin redirect would show in
    // the link as well as in its request count.
    other.setResponse(200, offer("2.1.10", "https://elsewhere.example/setup.exe"));
    m_server->setResponse(200, offer("2.1.10"));
    // Same-origin rows only move the path on this server; the others point at the second server's
    // port.
    const QByteArray target = sameOrigin ? m_server->baseUrl().toString().toUtf8() + "/v2/moved"
                                         : other.baseUrl().toString().toUtf8() + "/v2/version";
    m_server->setRedirect("/v2/version", status, target);
    QVERIFY(m_engine.printing("2.1.9\n"));
    AsyncLoadVersion check;
    const QString link = check.checkNewVersion();
    // Cleared before any QCOMPARE, because a failing compare returns at once and would leave the
    // redirect active for later cases.
    m_server->setRedirect({}, 0, {});
    QCOMPARE(other.requestCount(), 0);
    QCOMPARE(link, sameOrigin ? QString("https://dl.zorvel.example/qzv-setup.exe") : QString());
    // On the same server the redirect was followed to the new path.
    if (sameOrigin)
        QCOMPARE(m_server->requests().last().target, QByteArray("/v2/moved"));
}

// The lines printed before the limit count; the hung engine is ended.
void TestAsyncLoadVersion::hungEngineKeepsWhatItPrinted()
{
    // The engine is scripted to print both lines and then sleep far past any limit used here.
    QVERIFY(m_engine.script("out 2.1.9\\n\nout " + kMid + "\\n\nsleep 600000\n"));
    // Reads with a 1500 ms limit; what was printed before the limit is returned, not discarded.
    const QByteArray output = AsyncLoadVersion::readEngineVersionOutput(1500);
    QCOMPARE(output, "2.1.9\n" + kMid + "\n");
}

void TestAsyncLoadVersion::noServer()
{
    // The port comes from the system and is freed when probe leaves its scope, so the URL below
    // names a loopback port with nothing listening.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    qputenv(ServiceConfig::kServiceUrlVariable, QByteArray("https://localhost:") + QByteArray::number(port));
    QVERIFY(m_engine.printing("2.1.9\n"));
    AsyncLoadVersion check;
    // A refused connection gives no link rather than an error.
    QCOMPARE(check.checkNewVersion(), QString());
}

void TestAsyncLoadVersion::untrustedServer_data()
{
    QTest::addColumn<QByteArray>("caFile");
    // An empty CA variable adds no authority, so the test server's certificate is not trusted.
    QTest::newRow("no extra authority") << QByteArray();
    QTest::newRow("another authority") << HttpsTestServer::strangerCaFile().toLocal8Bit();
    QTest::newRow("missing file") << QByteArray("/nonexistent/ca.pem");
}

void TestAsyncLoadVersion::untrustedServer()
{
    // The certificate is not trusted: the handshake fails, nothing is asked.
    QFETCH(QByteArray, caFile);
    qputenv(ServiceConfig::kServiceCaVariable, caFile);
    QVERIFY(m_engine.printing("2.1.9\n"));
    m_server->setResponse(200, offer("2.1.10"));
    const int before = m_server->requestCount();
    AsyncLoadVersion check;
    QCOMPARE(check.checkNewVersion(), QString());
    // The count is unchanged: the TLS handshake fails before any HTTP request reaches the server.
    QCOMPARE(m_server->requestCount(), before);
}

void TestAsyncLoadVersion::unusableServiceUrl()
{
    QVERIFY(m_engine.printing("2.1.9\n"));
    m_server->setResponse(200, offer("2.1.10"));
    const int before = m_server->requestCount();
    // Plain http would drop TLS altogether: refused, nothing sent.
    qputenv(ServiceConfig::kServiceUrlVariable,
            QByteArray("http://localhost:") + QByteArray::number(m_server->port()));
    // Built after the http override, yet the second call below sees a later override, so the
    // service URL is read on each call.
    AsyncLoadVersion check;
    QCOMPARE(check.checkNewVersion(), QString());
    // The http URL is refused before any connection is made.
    QCOMPARE(m_server->requestCount(), before);
    // A path is no part of the override: the service path stays ours.
    qputenv(ServiceConfig::kServiceUrlVariable, m_server->baseUrl().toString().toUtf8() + "/mirror/");
    // Same object, now with an extra path in the URL; the request still goes to /v2/version, as
    // the next line checks.
    QCOMPARE(check.checkNewVersion(), QString("https://dl.zorvel.example/qzv-setup.exe"));
    QCOMPARE(m_server->requests().last().target, QByteArray("/v2/version"));
}

void TestAsyncLoadVersion::silentServerEndsAtTheLimit()
{
    // Default limits: 15 s for the request, 30 s for the engine.
    QCOMPARE(AsyncLoadVersion().requestTimeoutMs(), 15000);
    QCOMPARE(AsyncLoadVersion().engineTimeoutMs(), 30000);
    QVERIFY(m_engine.printing("2.1.9\n"));
    // The server accepts the request but never answers.
    m_server->setSilent(true);
    const int before = m_server->requestCount();
    AsyncLoadVersion check;
    // Cut to 300 ms so the check ends quickly; the request still reaches the server once and is
    // not retried.
    check.setRequestTimeoutMs(300);
    QCOMPARE(check.checkNewVersion(), QString());
    QCOMPARE(m_server->requestCount(), before + 1);
}

void TestAsyncLoadVersion::runSignalsOnlyANewerVersion_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("emitted");
    QTest::newRow("newer") << offer("2.1.10") << 1;
    QTest::newRow("equal") << offer("2.1.9") << 0;
    // A newer version with an unusable link is not signalled.
    QTest::newRow("newer without link") << offer("2.1.10", "") << 0;
}

void TestAsyncLoadVersion::runSignalsOnlyANewerVersion()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, emitted);
    QVERIFY(m_engine.printing("2.1.9\n"));
    m_server->setResponse(200, reply);
    AsyncLoadVersion check;
    QSignalSpy spy(&check, &AsyncLoadVersion::hasNewVersion);
    // start() runs the check on the QThread; finished marks its end, so the hasNewVersion spy is
    // complete by then.
    QSignalSpy finished(&check, &QThread::finished);
    check.start();
    // Up to 60 s, which covers both the 30 s engine limit and the 15 s request limit.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.first().first().toString(), QString("https://dl.zorvel.example/qzv-setup.exe"));
}

void TestAsyncLoadVersion::destroyDuringPendingRequest()
{
    // Without an abort the destructor would sit out the request limit, which
    // is set out of reach here: the test would hang.
    QVERIFY(m_engine.printing("2.1.9\n"));
    m_server->setSilent(true);
    const int before = m_server->requestCount();
    auto check = std::make_unique<AsyncLoadVersion>();
    // A 24-hour limit: only an abort during destruction can end the case promptly.
    check->setRequestTimeoutMs(24 * 3600 * 1000);
    QSignalSpy spy(check.get(), &AsyncLoadVersion::hasNewVersion);
    check->start();
    // Waits until the request has arrived, so destruction happens while it is still pending.
    QVERIFY(m_server->waitForRequests(before + 1, 30000));
    // Destroying the object mid-request must return without emitting hasNewVersion.
    check.reset();
    QCOMPARE(spy.count(), 0);
}

void TestAsyncLoadVersion::destroyDuringSlowEngine()
{
    // As above, with the engine's limit out of reach.
    QTemporaryDir marks;
    QVERIFY(marks.isValid());
    const QString pidFile = marks.filePath("pid");
    // The script writes its process id to pidFile and then sleeps, so the case can see when the
    // engine runs and find the process afterwards.
    QVERIFY(m_engine.script("pid " + pidFile.toLocal8Bit() + "\nsleep 600000\n"));
    m_server->setResponse(200, offer("2.1.10"));
    auto check = std::make_unique<AsyncLoadVersion>();
    check->setEngineTimeoutMs(24 * 3600 * 1000);
    QSignalSpy spy(check.get(), &AsyncLoadVersion::hasNewVersion);
    check->start();
    // Destroys only once the engine is certainly running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 30000);
    check.reset();
    QCOMPARE(spy.count(), 0);
    // The engine has been stopped with the check, not left behind.
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pid = file.readAll().trimmed();
    // Linux-specific: the /proc entry disappears once the engine process has been stopped and
    // reaped. QTRY_VERIFY retries until its default timeout.
    QTRY_VERIFY(!QFileInfo::exists("/proc/" + QString::fromLatin1(pid)));
}

void TestAsyncLoadVersion::realEngine()
{
#ifndef QZV_REAL_ENGINE
    // Skipped unless the build defines QZV_REAL_ENGINE as the path of the engine binary.
    QSKIP("the bundled engine is not built");
#else
    // The bundled engine's own version, offered once more and once as one patch newer.
    QProcess zv;
    zv.start(QStringLiteral(QZV_REAL_ENGINE), {"version"});
    QVERIFY(zv.waitForFinished(30000));
    const QByteArray output = zv.readAllStandardOutput();
    // localVersionFrom extracts the version text from the raw "version" output; an empty result
    // means the output was not understood.
    const QString installed = AsyncLoadVersion::localVersionFrom(output);
    QVERIFY2(!installed.isEmpty(), output.constData());
    VersionNumber v;
    AsyncLoadVersion::parseVersion(installed, v);
    // A major part of 0 could hide a failed parse, since unparsable parts read as 0.
    QVERIFY(v.major > 0);

    StandInEngine appDir;
    // A second engine directory holding a copy of the real binary; AppDir points there only until
    // the end of this case.
    QVERIFY(QFile::copy(QStringLiteral(QZV_REAL_ENGINE), appDir.enginePath()));
    AppDir::setPathForTesting(appDir.path());
    AsyncLoadVersion check;
    // The installed version offered again gives no link.
    m_server->setResponse(200, offer(installed.toLatin1()));
    QCOMPARE(check.checkNewVersion(), QString());
    // Patch one higher: an installed 2.1.15 leads to an offer of 2.1.16, which must produce the
    // link.
    const QByteArray newer = QByteArray::number(v.major) + '.' + QByteArray::number(v.minor) + '.' +
                             QByteArray::number(v.patch + 1);
    m_server->setResponse(200, offer(newer));
    QCOMPARE(check.checkNewVersion(), QString("https://dl.zorvel.example/qzv-setup.exe"));
    // Restores the shared engine directory for any case that runs afterwards.
    AppDir::setPathForTesting(m_engine.path());
#endif
}

// Builds a QCoreApplication without GUI and runs every slot.
QTEST_GUILESS_MAIN(TestAsyncLoadVersion)
#include "tst_asyncloadversion.moc"
