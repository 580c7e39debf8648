// The view action of the in-scan page on a session bus of the test's own: a
// dbus-daemon whose service folder names our small file manager, so the bus
// starts it on the first request, as a desktop starts its file manager. Then,
// with nothing on the bus that can show a file and no default handler either,
// the user is told.
#include "AppDir.h"
#include "DesktopShell.h"
#include "InScanWidget.h"
#include "Prompts.h"
#include "ResultsFixture.h"
#include "SMessageBox.h"
#include "WebShellDatabase.h"
#include "WebShellTableView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <csignal>
#include <cstdlib>

namespace {

constexpr char kFileManager[] = "org.freedesktop.FileManager1";

// A session bus of our own for the whole run, started before anything in the
// process can connect to another one.
class PrivateBus
{
public:
    // Writes a configuration that listens on a socket inside the temporary folder and reads
    // services from the services folder, starts dbus-daemon with it, reads back the daemon's
    // process id and points DBUS_SESSION_BUS_ADDRESS at the socket. The address must be set before
    // any QDBusConnection::sessionBus() call, which is why main builds this object before the
    // QApplication.
    PrivateBus()
    {
        const QString dir = m_dir.path();
        // The services folder is created before the daemon reads the configuration; it stays empty
        // until initTestCase writes the service file.
        QDir().mkpath(servicesDir());
        QFile config(dir + "/bus.conf");
        if (!config.open(QIODevice::WriteOnly))
            qFatal("cannot write the bus configuration");
        // The default policy lets any client own any name and send anywhere, so the started file
        // manager can take its bus name on this bus.
        config.write(
            QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                    "<servicedir>%2</servicedir><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir, servicesDir())
                .toUtf8());
        config.close();
        // --print-pid=3 makes the daemon write its process id to descriptor 3, which the shell
        // redirects to the pid file; stdin comes from /dev/null.
        const QByteArray start = "dbus-daemon --fork --config-file=" + QFile::encodeName(config.fileName()) +
                                 " --print-pid=3 3>" + QFile::encodeName(dir + "/pid") + " </dev/null";
        if (std::system(start.constData()) != 0)
            qFatal("cannot start dbus-daemon");
        QFile pid(dir + "/pid");
        if (!pid.open(QIODevice::ReadOnly))
            qFatal("dbus-daemon told no process id");
        // An empty or unreadable pid file leaves m_pid at 0, and the destructor then signals
        // nothing.
        m_pid = pid.readAll().trimmed().toInt();
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir) + "/bus");
    }
    ~PrivateBus()
    {
        // The process id is checked because kill with 0 would signal the whole process group.
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }

    QString servicesDir() const { return m_dir.path() + "/services"; }
    // The fake file manager is given this path on its command line (see initTestCase); recorded()
    // reads what it wrote there.
    QString recordFile() const { return m_dir.path() + "/calls"; }

private:
    // Members are destroyed after the destructor body, so the daemon gets SIGTERM before its
    // socket folder is removed.
    QTemporaryDir m_dir;
    int m_pid = 0;
};

// Set in main before any test runs; the helpers and initTestCase dereference it.
PrivateBus* bus = nullptr;

QDBusConnectionInterface* daemon()
{
    return QDBusConnection::sessionBus().interface();
}

// Makes the bus read its service folder again.
void reloadServices()
{
    // ReloadConfig makes the daemon rescan its service folder. Without it, a service file written
    // or removed after startup would not change what the bus can activate.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig"));
    // QVERIFY2 here returns only from this helper; the failure is still recorded against the
    // running test.
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

// Returns an empty array while the file does not exist yet, so the QTRY polls in the tests simply
// keep waiting for the file manager to write.
QByteArray recorded()
{
    QFile file(bus->recordFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestViewActivation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_appDir = nullptr;
    QTemporaryDir* m_site = nullptr;
    // One entry per message box: its text plus " [ok/cancel]" or " [ok]" depending on whether
    // Cancel was shown.
    QStringList m_boxes;
    QStringList m_informations;
    // Every path handed to the fake desktop opener, in call order.
    QStringList m_opened;
    // What the fake opener returns; reset to true in init and changed by nothingCanShowTheFile.
    bool m_openerWorks = true;

    // A detection in tbl_b for each file (made under the site), shown on the page.
    void showResults(InScanWidget& page, const QStringList& names)
    {
        // Ids count up from 1 in the order of names.
        QList<ResultRow> rows;
        int id = 1;
        for (const QString& name : names) {
            QFile file(m_site->filePath(name));
            // Opening for writing creates an empty file, so each result points to a file that
            // really exists under the site folder.
            QVERIFY(file.open(QIODevice::WriteOnly));
            rows.append({ResultsSchema::kConfirmedTable, id++, "m", file.fileName(), "PHPSpy-x"});
        }
        // data.db is written in the folder that init gave to AppDir, and read back through
        // WebShellDatabase so the page sees the rows as it would after a scan.
        QVERIFY(writeResults(m_appDir->filePath("data.db"), rows));
        TWebShellList list;
        WebShellDatabase().readAll(list);
        page.findChild<WebShellTableView*>("tableView")->setList(list);
    }

private slots:
    void initTestCase()
    {
        // Fails at once if PrivateBus did not produce a usable session bus.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the private bus did not start");
        QFile service(bus->servicesDir() + "/filemanager.service");
        QVERIFY(service.open(QIODevice::WriteOnly));
        // FAKE_FILEMANAGER is a string literal, joined at compile time; the "answer" argument and
        // the record file path are passed to the program the bus launches.
        service.write(QByteArray("[D-BUS Service]\nName=") + kFileManager +
                      "\nExec=" FAKE_FILEMANAGER " answer " + QFile::encodeName(bus->recordFile()) + "\n");
        service.close();
        // Until the reload the bus does not list kFileManager as activatable, which
        // fileManagerStartedByTheBus checks first.
        reloadServices();
    }

    void init()
    {
        m_appDir = new QTemporaryDir;
        m_site = new QTemporaryDir;
        QVERIFY(m_appDir->isValid() && m_site->isValid());
        AppDir::setPathForTesting(m_appDir->path());
        m_boxes.clear();
        m_informations.clear();
        m_opened.clear();
        m_openerWorks = true;
        // Every prompt is recorded and then answered with 1, so no dialog waits for a user.
        Prompts::setWatcher([this](const Prompts::Asked& asked) {
            if (asked.kind == Prompts::Asked::Information)
                m_informations << asked.text;
            else if (auto* box = qobject_cast<SMessageBox*>(asked.dialog))
                m_boxes << box->message() + (box->cancelShown() ? " [ok/cancel]" : " [ok]");
            Prompts::setNextAnswer(1);
        });
        // The opener is replaced for every test; it records the path and reports success or
        // failure from m_openerWorks.
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return m_openerWorks;
        });
    }

    void cleanup()
    {
        // The hooks are cleared before the folders are deleted, and AppDir is reset so the next
        // test gets its own folder.
        Prompts::clear();
        DesktopShell::setOpenerForTesting({});
        AppDir::setPathForTesting(QString());
        delete m_site;
        delete m_appDir;
        m_site = m_appDir = nullptr;
    }

    // The first request starts the file manager, which then takes the next ones itself.
    void fileManagerStartedByTheBus()
    {
        QVERIFY(!daemon()->isServiceRegistered(kFileManager).value());
        QVERIFY(daemon()->activatableServiceNames().value().contains(kFileManager));
        InScanWidget page;
        showResults(page, {"shell.php", "b c.php"});
        // Paths are expected URL-encoded: "b c.php" must reach the file manager as b%20c.php.
        const QString site = QUrl::fromLocalFile(m_site->path()).toString(QUrl::FullyEncoded);

        // The signal is emitted directly with an index in column 2, as a click on the view link
        // would.
        emit page.findChild<WebShellTableView*>("tableView")
            ->viewFile(page.findChild<WebShellTableView*>("tableView")->model()->index(0, 2));
        // The long timeout leaves time for the bus to launch the file manager on the first
        // request.
        QTRY_VERIFY_WITH_TIMEOUT(recorded().contains("ShowItems " + site.toUtf8() + "/shell.php []\n"),
                                 10000);
        QVERIFY(daemon()->isServiceRegistered(kFileManager).value());

        emit page.findChild<WebShellTableView*>("tableView")
            ->viewFile(page.findChild<WebShellTableView*>("tableView")->model()->index(1, 2));
        QTRY_VERIFY2(recorded().contains("ShowItems " + site.toUtf8() + "/b%20c.php []\n"),
                     recorded().constData());
        // The pause gives any fallback (the opener or a box) time to show up, so the empty lists
        // below really mean none happened.
        QTest::qWait(200);
        QCOMPARE(m_opened, QStringList());
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(m_informations, QStringList());
    }

    void nothingCanShowTheFile_data()
    {
        QTest::addColumn<bool>("openerWorks");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected"); // the box, with %1 for the path
        QTest::newRow("folder opened instead") << true << false << QString();
        QTest::newRow("nothing shows it") << false << false << "could not show the file %1 [ok]";
        QTest::newRow("nothing shows it, in Chinese")
            << false << true << QString::fromUtf8("无法显示该文件 %1 [ok]");
    }

    void nothingCanShowTheFile()
    {
        QFETCH(bool, openerWorks);
        QFETCH(bool, chinese);
        QFETCH(QString, expected);
        // No file manager running, and none the bus could start.
        if (daemon()->isServiceRegistered(kFileManager).value()) {
            // A file manager left running by the previous test is stopped, and its service file
            // removed below so the bus cannot start it again.
            const uint pid = daemon()->servicePid(kFileManager).value();
            QVERIFY(pid > 0);
            ::kill(pid_t(pid), SIGTERM);
            QTRY_VERIFY(!daemon()->isServiceRegistered(kFileManager).value());
        }
        QFile::remove(bus->servicesDir() + "/filemanager.service");
        reloadServices();
        QVERIFY(!daemon()->activatableServiceNames().value().contains(kFileManager));

        QTranslator translator;
        if (chinese) {
            // The Chinese row loads the translation from the resources; it is installed only for
            // the length of this test.
            QVERIFY(translator.load(":/translator/qzv_zh_CN", QString(), QString(), QString()));
            QCoreApplication::installTranslator(&translator);
        }
        m_openerWorks = openerWorks;
        InScanWidget page;
        showResults(page, {"shell.php"});
        emit page.findChild<WebShellTableView*>("tableView")
            ->viewFile(page.findChild<WebShellTableView*>("tableView")->model()->index(0, 2));

        // With nothing on the bus, the page falls back to opening the folder that holds the file.
        QTRY_COMPARE(m_opened, QStringList{m_site->path()});
        QTest::qWait(200);
        // When the opener succeeds no box is expected; when it fails, exactly one box with only
        // OK, naming the file's full path.
        if (expected.isEmpty())
            QCOMPARE(m_boxes, QStringList());
        else
            QCOMPARE(m_boxes, QStringList{expected.arg(m_site->filePath("shell.php"))});
        QCoreApplication::removeTranslator(&translator);
    }
};

// A hand-written main replaces QTEST_MAIN so the private bus and its address exist before
// QApplication is created; the offscreen platform keeps the run free of a display.
int main(int argc, char** argv)
{
    PrivateBus privateBus;
    bus = &privateBus;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestViewActivation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewactivation.moc"
