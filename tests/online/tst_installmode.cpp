// The program itself started the way the installer starts it: "qzv <event>".
#include "HttpsTestServer.h"
#include "ServiceConfig.h"
#include "StandInEngine.h"

#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const QByteArray kMid = "0123456789abcdef0123456789abcdef";

} // namespace

class TestInstallMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void oneArgument_data();
    void oneArgument();
    void runsWithoutADisplay();
    void unwritableStoreStaysSilent();
    void unreachableServiceExitsZero();
    void silentServiceEndsAtTheLimit();
    void twoArgumentsOpenTheWindow();

private:
    // Runs a copy of qzv beside the stand-in engine; returns the exit code, -1 on a crash or hang.
    int runQzv(const QStringList& args, QProcessEnvironment env, int timeoutMs = 60000);
    QProcessEnvironment environment() const;
    QString midFile() const { return m_config.filePath("zorvel/zorvel.conf"); }

    StandInEngine m_appDir;
    QTemporaryDir m_config;
    std::unique_ptr<HttpsTestServer> m_server;
};

void TestInstallMode::initTestCase()
{
    QVERIFY(m_appDir.isValid());
    QVERIFY(m_config.isValid());
    QVERIFY(QFile::copy(QStringLiteral(QZV_BINARY), m_appDir.path() + "/qzv"));
    QVERIFY(m_appDir.printing("2.1.15\n" + kMid + "\n"));
    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY(m_server->start());
    m_server->setResponse(200, R"({"code": 0})");
}

void TestInstallMode::init()
{
    QFile::remove(midFile());
    m_server->setSilent(false);
}

QProcessEnvironment TestInstallMode::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ServiceConfig::kServiceUrlVariable, m_server->baseUrl().toString());
    env.insert(ServiceConfig::kServiceCaVariable, HttpsTestServer::caFile());
    env.insert("XDG_CONFIG_DIRS", m_config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

int TestInstallMode::runQzv(const QStringList& args, QProcessEnvironment env, int timeoutMs)
{
    QProcess qzv;
    qzv.setProcessEnvironment(env);
    qzv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qzv.start(m_appDir.path() + "/qzv", args);
    if (!qzv.waitForFinished(timeoutMs)) {
        qzv.kill();
        qzv.waitForFinished();
        return -1;
    }
    return qzv.exitStatus() == QProcess::NormalExit ? qzv.exitCode() : -1;
}

void TestInstallMode::oneArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("midStored");
    QTest::newRow("install") << "install" << 0 << true << true;
    QTest::newRow("reinstall") << "reinstall" << 0 << true << true;
    QTest::newRow("uninstall") << "uninstall" << 0 << true << false;
    QTest::newRow("Install") << "Install" << 1 << false << false;
    QTest::newRow("other word") << "scan" << 1 << false << false;
    QTest::newRow("empty argument") << "" << 1 << false << false;
}

void TestInstallMode::oneArgument()
{
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    QFETCH(bool, sent);
    QFETCH(bool, midStored);

    const int before = m_server->requestCount();
    QCOMPARE(runQzv({argument}, environment()), exitCode);
    QCOMPARE(m_server->requestCount(), before + (sent ? 1 : 0));
    if (sent) {
        const auto request = m_server->requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.target.startsWith("/v2/event?mid=" + kMid + "&uid=1000000&t="));
        QVERIFY(request.body.contains("\"event\" : \"" + argument.toLatin1() + "\""));
    }
    QCOMPARE(QFile::exists(midFile()), midStored);
    if (midStored)
        QCOMPARE(QSettings(midFile(), QSettings::IniFormat).value("mid").toString(),
                 QString::fromLatin1(kMid));
}

void TestInstallMode::runsWithoutADisplay()
{
    // Installers run it from a service or a package script: no display at all.
    QProcessEnvironment env = environment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    const int before = m_server->requestCount();
    QCOMPARE(runQzv({"install"}, env), 0);
    QCOMPARE(m_server->requestCount(), before + 1);
    QVERIFY(QFile::exists(midFile()));
}

void TestInstallMode::unwritableStoreStaysSilent()
{
    // The settings directory cannot be created below a regular file.
    QTemporaryFile blocker;
    QVERIFY(blocker.open());
    QProcessEnvironment env = environment();
    env.insert("XDG_CONFIG_DIRS", blocker.fileName() + "/xdg");
    const int before = m_server->requestCount();
    QCOMPARE(runQzv({"install"}, env), 0);
    QCOMPARE(m_server->requestCount(), before + 1);
}

void TestInstallMode::unreachableServiceExitsZero()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcessEnvironment env = environment();
    env.insert(ServiceConfig::kServiceUrlVariable, QString("https://localhost:%1").arg(port));
    QCOMPARE(runQzv({"reinstall"}, env), 0);
    QCOMPARE(QSettings(midFile(), QSettings::IniFormat).value("mid").toString(), QString::fromLatin1(kMid));
}

void TestInstallMode::silentServiceEndsAtTheLimit()
{
    // The event service takes the request and never answers: the report gives
    // up after its 30-second limit instead of holding the installer forever.
    m_server->setSilent(true);
    const int before = m_server->requestCount();
    QCOMPARE(runQzv({"install"}, environment(), 120000), 0);
    QCOMPARE(m_server->requestCount(), before + 1);
    QVERIFY(QFile::exists(midFile()));
}

void TestInstallMode::twoArgumentsOpenTheWindow()
{
    // "install" plus another word is the window mode: the version check asks
    // the version service, and no event is sent.
    m_server->setResponse(200, R"({"ri-va": {"app": "2.1.15", "url": "https://dl.zorvel.example/"}})");
    const int before = m_server->requestCount();
    QProcess qzv;
    qzv.setProcessEnvironment(environment());
    qzv.start(m_appDir.path() + "/qzv", {"install", "extra"});
    QVERIFY(qzv.waitForStarted());
    QVERIFY(m_server->waitForRequests(before + 1, 60000));
    QVERIFY(!qzv.waitForFinished(500));
    qzv.kill();
    qzv.waitForFinished();
    const auto requests = m_server->requests().mid(before);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("GET"));
    QCOMPARE(requests.first().target, QByteArray("/v2/version"));
    QVERIFY(!QFile::exists(midFile()));
    m_server->setResponse(200, R"({"code": 0})");
}

QTEST_GUILESS_MAIN(TestInstallMode)
#include "tst_installmode.moc"
