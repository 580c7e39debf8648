/*
 * Tests reportInstallEvent and InstallEvent::buildReport against a local HTTPS server and the
 * scripted engine. The process redirects Qt's system-wide settings into a temporary directory
 * before startup. The machine identifier the reporter stores can then be read and seeded through
 * midFile. Each report case checks one POST to /v2/event: identifier, fixed uid, time and MD5
 * digest in the query, an exact JSON body, and the identifier stored afterwards. Other cases check
 * that bad event names send nothing, and that unreachable or untrusted services or foreign
 * redirects reach nowhere else while valid events still return true.
 */
#include "AppDir.h"
#include "HttpsTestServer.h"
#include "InstallEventReporter.h"
#include "MachineIdStore.h"
#include "ServiceConfig.h"
#include "StandInEngine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// 40 hex characters; only the first 32 become the identifier, as kMid shows.
const QByteArray kHex40 = "0123456789abcdef0123456789abcdef01234567";
const QByteArray kMid = kHex40.left(32);

// Qt's system-wide settings go below the first directory of XDG_CONFIG_DIRS;
// this process points it at a directory of its own before anything reads it.
QTemporaryDir& systemConfigDir()
{
    // A function-local static, created on first call and kept until the process exits.
    static QTemporaryDir dir;
    return dir;
}

QString midFile()
{
    return systemConfigDir().filePath("zorvel/zorvel.conf");
}

QString storedMid()
{
    // "<absent>" is returned when no "mid" key exists, so a missing entry is not mistaken for an
    // empty one.
    return QSettings(midFile(), QSettings::IniFormat).value("mid", "<absent>").toString();
}

void seedMid(const QString& value)
{
    QSettings settings(midFile(), QSettings::IniFormat);
    // QSettings writes the value back when it is destroyed at the end of this function.
    settings.setValue("mid", value);
}

QByteArray styledBody(const QByteArray& event, const QByteArray& escapedVersion)
{
    // The exact layout the reporter's body must match byte for byte, since the digest covers the
    // body: a three-space indent, " : " separators and a closing newline. escapedVersion is
    // inserted as given.
    return "{\n   \"event\" : \"" + event + "\",\n   \"version\" : \"" + escapedVersion + "\"\n}\n";
}

} // namespace

// The engine directory and the server are shared by every case; init only resets the environment
// and the stored identifier.
class TestInstallEvent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void report_data();
    void report();
    void refusedEvents_data();
    void refusedEvents();
    void unreachableService_data();
    void unreachableService();
    void redirectToAnotherHostNotFollowed();
    void knownDigest();
    void digestCoversEveryPiece();
    void realEngine();

private:
    StandInEngine m_engine;
    std::unique_ptr<HttpsTestServer> m_server;
};

void TestInstallEvent::initTestCase()
{
    QVERIFY(systemConfigDir().isValid());
    // Confirms the reporter stores into the redirected file, so no case touches the real system
    // settings.
    QCOMPARE(MachineIdStore::location(), midFile());
    QVERIFY(m_engine.isValid());
    AppDir::setPathForTesting(m_engine.path());
    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY(m_server->start());
    // One reply serves every case; only the requests and the stored identifier vary.
    m_server->setResponse(200, R"({"code": 0})");
}

void TestInstallEvent::init()
{
    qputenv(ServiceConfig::kServiceUrlVariable, m_server->baseUrl().toString().toUtf8());
    qputenv(ServiceConfig::kServiceCaVariable, HttpsTestServer::caFile().toLocal8Bit());
    // Each case starts with no stored identifier.
    QFile::remove(midFile());
}

void TestInstallEvent::report_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QByteArray>("engineOutput"); // empty: no engine at all
    QTest::addColumn<QByteArray>("mid");
    QTest::addColumn<QByteArray>("escapedVersion");

    // Only the first 32 of the 40 hex characters are sent as mid. The version is the first line
    // with its line feed, JSON-escaped.
    QTest::newRow("install") << "install" << QByteArray("2.1.15\n" + kHex40 + "\n") << kMid
                             << QByteArray("2.1.15\\n");
    // The leading "zv " is not part of the reported version; CR LF is kept and escaped.
    QTest::newRow("reinstall, CR LF lines")
        << "reinstall" << QByteArray("zv 2.1.15\r\n" + kMid + "\r\n") << kMid << QByteArray("2.1.15\\r\\n");
    // Text after the number on the version line is kept.
    QTest::newRow("uninstall") << "uninstall" << QByteArray("2.1.15 build 7\n" + kMid + "\n") << kMid
                               << QByteArray("2.1.15 build 7\\n");
    // The identifier needs a 32-character run; ten characters are not enough, so mid is sent
    // empty.
    QTest::newRow("no 32-character run")
        << "install" << QByteArray("2.1.15\nABCDEF0123\n") << QByteArray() << QByteArray("2.1.15\\n");
    // The version needs a line end: with no line feed after it, the version is sent empty while
    // the identifier is still found.
    QTest::newRow("version without line feed")
        << "install" << QByteArray(kMid + " 2.1.15") << kMid << QByteArray();
    QTest::newRow("quote and tab escaped")
        << "install" << QByteArray("2.1.15 \"x\"\t\n" + kMid) << kMid << QByteArray("2.1.15 \\\"x\\\"\\t\\n");
    QTest::newRow("bytes beyond ASCII as Latin-1")
        << "install" << QByteArray("2.1.15 \xe9\xff caf\x01\n" + kMid) << kMid
        << QByteArray("2.1.15 \\u00e9\\u00ff caf\\u0001\\n");
    // With the engine removed, the report is still sent, with empty mid and version.
    QTest::newRow("no engine") << "install" << QByteArray() << QByteArray() << QByteArray();
}

void TestInstallEvent::report()
{
    QFETCH(QString, event);
    QFETCH(QByteArray, engineOutput);
    QFETCH(QByteArray, mid);
    QFETCH(QByteArray, escapedVersion);

    if (engineOutput.isEmpty())
        m_engine.remove();
    else
        QVERIFY(m_engine.printing(engineOutput));
    // Seeded first so the final check can tell whether the reporter replaced the identifier.
    seedMid("seeded");
    const int before = m_server->requestCount();
    // from and to bracket the call, so t must fall between them in whole seconds.
    const qint64 from = QDateTime::currentSecsSinceEpoch();
    QVERIFY(reportInstallEvent(event));
    const qint64 to = QDateTime::currentSecsSinceEpoch();

    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), before + 1);
    const auto& request = requests.last();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

    // uid is always 1000000, t has no leading zero, and hash is 32 lowercase hex digits.
    const QRegularExpression target(
        "^/v2/event\\?mid=([a-z0-9]*)&uid=1000000&t=([1-9][0-9]*)&hash=([0-9a-f]{32})$");
    const auto match = target.match(QString::fromLatin1(request.target));
    QVERIFY2(match.hasMatch(), request.target.constData());
    QCOMPARE(match.captured(1).toLatin1(), mid);
    const QByteArray t = match.captured(2).toLatin1();
    QVERIFY(t.toLongLong() >= from && t.toLongLong() <= to);

    const QByteArray body = styledBody(event.toLatin1(), escapedVersion);
    QCOMPARE(request.body, body);

    // The digest is rebuilt independently: MD5 over the fixed salt string, then mid, t, uid and
    // the body as received, in that order.
    const QByteArray hash =
        QCryptographicHash::hash("3B9D27C4-81E6-4F0A-9C52-D7E4A16B08F3" + mid + t + "1000000" + request.body,
                                 QCryptographicHash::Md5)
            .toHex();
    QCOMPARE(match.captured(3).toLatin1(), hash);

    // An empty identifier (no engine, nothing recognisable) never replaces the stored one.
    QCOMPARE(storedMid(),
             event == "uninstall" || mid.isEmpty() ? QString("seeded") : QString::fromLatin1(mid));
}

void TestInstallEvent::refusedEvents_data()
{
    QTest::addColumn<QString>("event");
    // Event names must match exactly, case-sensitive and untrimmed; anything else is refused.
    QTest::newRow("capital I") << "Install";
    QTest::newRow("upper case") << "UNINSTALL";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "install ";
    QTest::newRow("other word") << "update";
}

void TestInstallEvent::refusedEvents()
{
    QFETCH(QString, event);
    QVERIFY(m_engine.printing("2.1.15\n" + kMid + "\n"));
    const int before = m_server->requestCount();
    // A refused event returns false, sends nothing and stores no identifier.
    QVERIFY(!reportInstallEvent(event));
    QCOMPARE(m_server->requestCount(), before);
    QVERIFY(!QFile::exists(midFile()));
}

void TestInstallEvent::unreachableService_data()
{
    QTest::addColumn<QByteArray>("serviceUrl"); // empty: a closed loopback port
    QTest::addColumn<QByteArray>("caFile");
    QTest::newRow("nothing listening") << QByteArray() << HttpsTestServer::caFile().toLocal8Bit();
    // The service URL is valid but no CA file is given, so the test server's certificate is not
    // trusted.
    QTest::newRow("untrusted certificate") << m_server->baseUrl().toString().toUtf8() << QByteArray();
    QTest::newRow("plain http refused")
        << QByteArray("http://localhost:" + QByteArray::number(m_server->port()))
        << HttpsTestServer::caFile().toLocal8Bit();
}

void TestInstallEvent::unreachableService()
{
    // Whatever the network says, the installer goes on and the machine id is kept.
    QFETCH(QByteArray, serviceUrl);
    QFETCH(QByteArray, caFile);
    // probe is destroyed at the end of this block, which frees the port again so nothing listens
    // on it.
    if (serviceUrl.isEmpty()) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        serviceUrl = "https://localhost:" + QByteArray::number(probe.serverPort());
    }
    qputenv(ServiceConfig::kServiceUrlVariable, serviceUrl);
    qputenv(ServiceConfig::kServiceCaVariable, caFile);
    QVERIFY(m_engine.printing("2.1.15\n" + kMid + "\n"));
    const int before = m_server->requestCount();
    // Returns true even though nothing reached the service, so an installer can carry on.
    QVERIFY(reportInstallEvent("install"));
    QCOMPARE(m_server->requestCount(), before);
    // The identifier is stored even when the report cannot be sent.
    QCOMPARE(storedMid(), QString::fromLatin1(kMid));
}

// A 307 would repeat the POST, machine identifier and all, to whoever the answer names.
void TestInstallEvent::redirectToAnotherHostNotFollowed()
{
    HttpsTestServer other;
    QVERIFY(other.start());
    other.setResponse(200, R"({"code": 0})");
    const QByteArray path = "/v2/event";
    // Every event POST is answered with a 307 to the second server; a 307 keeps the method and
    // body.
    m_server->setRedirect(path, 307, other.baseUrl().toString().toUtf8() + path);
    QVERIFY(m_engine.printing("1.8.2\n0123456789abcdef0123456789abcdef\n"));
    const int before = m_server->requestCount();
    const bool sent = reportInstallEvent(QStringLiteral("install"));
    // Cleared before the checks, because a failed check returns at once.
    m_server->setRedirect({}, 0, {});
    // Still reports success: the refused redirect does not count as a failure.
    QVERIFY(sent);
    QCOMPARE(m_server->requestCount(), before + 1);
    QCOMPARE(other.requestCount(), 0);
}

void TestInstallEvent::knownDigest()
{
    // Pinned once with an independent MD5 over salt, mid, t, uid and body.
    const auto report = InstallEvent::buildReport("install", "2.1.15\n" + kHex40 + "\n", 1700000000u);
    QCOMPARE(report.version, QByteArray("2.1.15\n"));
    QCOMPARE(report.mid, kMid);
    QCOMPARE(report.t, QByteArray("1700000000"));
    QCOMPARE(report.body, styledBody("install", "2.1.15\\n"));
    // Any change to field order, body layout or salt changes this value.
    QCOMPARE(report.hash, QByteArray("0293522b5f5e41ba08367b573f19fbbc"));
    // The query order is mid, uid, t, then hash.
    QCOMPARE(report.pathAndQuery, "/v2/event?mid=" + kMid + "&uid=1000000&t=1700000000&hash=" + report.hash);
}

void TestInstallEvent::digestCoversEveryPiece()
{
    const QByteArray output = "2.1.15\n" + kMid + "\n";
    const auto base = InstallEvent::buildReport("install", output, 1700000000u);
    // Each entry differs from base in exactly one input: identifier, time, event or version.
    const QList<InstallEvent::Report> changed{
        InstallEvent::buildReport("install", "2.1.15\n" + QByteArray(32, 'a') + "\n", 1700000000u),
        InstallEvent::buildReport("install", output, 1700000001u),
        InstallEvent::buildReport("reinstall", output, 1700000000u),
        InstallEvent::buildReport("install", "2.1.16\n" + kMid + "\n", 1700000000u),
    };
    for (const auto& other : changed)
        QVERIFY(other.hash != base.hash);
}

void TestInstallEvent::realEngine()
{
#ifndef QZV_REAL_ENGINE
    QSKIP("the bundled engine is not built");
#else
    // The bundled engine's version line and machine identifier reach the report.
    StandInEngine appDir;
    // A copy of the real engine in a fresh directory; AppDir is restored right after the call.
    QVERIFY(QFile::copy(QStringLiteral(QZV_REAL_ENGINE), appDir.enginePath()));
    AppDir::setPathForTesting(appDir.path());
    const int before = m_server->requestCount();
    QVERIFY(reportInstallEvent("install"));
    AppDir::setPathForTesting(m_engine.path());

    QCOMPARE(m_server->requestCount(), before + 1);
    const auto request = m_server->requests().last();
    // The real engine must yield a full 32-character identifier.
    const auto match = QRegularExpression("^/v2/event\\?mid=([a-z0-9]{32})&uid=1000000&t=")
                           .match(QString::fromLatin1(request.target));
    QVERIFY2(match.hasMatch(), request.target.constData());
    // The version field must start with a dotted three-part number and end with an escaped line
    // feed.
    QVERIFY(QRegularExpression("\"version\" : \"\\d+\\.\\d+\\.\\d+[^\"]*\\\\n\"")
                .match(QString::fromLatin1(request.body))
                .hasMatch());
    // For an install, the identifier sent is also the one stored.
    QCOMPARE(storedMid(), match.captured(1));
#endif
}

// A custom main instead of QTEST_GUILESS_MAIN, so the environment variable is set before anything
// else runs.
int main(int argc, char* argv[])
{
    // Set before QCoreApplication exists, so every settings lookup of system paths in this process
    // sees the temporary directory.
    qputenv("XDG_CONFIG_DIRS", systemConfigDir().path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestInstallEvent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installevent.moc"
