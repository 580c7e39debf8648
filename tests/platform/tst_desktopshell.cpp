// The show-in-folder layer against a real session bus (run under
// dbus-run-session) with a small file manager service of our own.
#include "DesktopShell.h"
#include "FileManagerDBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDesktopShell : public QObject
{
    Q_OBJECT

private:
    QStringList m_opened;
    QProcess* m_fileManager = nullptr;
    QByteArray m_calls;

    bool fileManagerOwnsName() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(FileManagerDBus::kService));
    }

    void startFileManager(const QString& mode)
    {
        m_fileManager = new QProcess(this);
        connect(m_fileManager, &QProcess::readyReadStandardOutput, this,
                [this]() { m_calls += m_fileManager->readAllStandardOutput(); });
        m_fileManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fileManager->start(QStringLiteral(FAKE_FILEMANAGER), {mode});
        QVERIFY(m_fileManager->waitForStarted());
        QTRY_VERIFY(m_calls.contains("ready\n"));
        QVERIFY(fileManagerOwnsName());
    }

    void stopFileManager()
    {
        if (!m_fileManager)
            return;
        m_fileManager->kill();
        m_fileManager->waitForFinished();
        delete m_fileManager;
        m_fileManager = nullptr;
        QTRY_VERIFY(!fileManagerOwnsName());
    }

private slots:
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus"); }

    void init()
    {
        m_opened.clear();
        m_calls.clear();
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }

    void cleanup()
    {
        stopFileManager();
        DesktopShell::setOpenerForTesting({});
    }

    void fileManagerShowsTheItem_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "www/shell.php" << QByteArray("www/shell.php");
        QTest::newRow("blanks") << "web root/a b.php" << QByteArray("web%20root/a%20b.php");
        QTest::newRow("non-ascii") << QString::fromUtf8("网站/后门.php")
                                   << QByteArray("%E7%BD%91%E7%AB%99/%E5%90%8E%E9%97%A8.php");
        QTest::newRow("percent and hash") << "x/100%#1.php" << QByteArray("x/100%25%231.php");
    }

    void fileManagerShowsTheItem()
    {
        QFETCH(QString, relative);
        QFETCH(QByteArray, encoded);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        startFileManager(QStringLiteral("answer"));

        DesktopShell::openFolderAndSelect(QDir::toNativeSeparators(dir.filePath(relative)));

        const QByteArray expected =
            "ShowItems file://" +
            QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded).mid(7).toUtf8() + "/" + encoded +
            " []\n";
        QTRY_VERIFY2(m_calls.contains(expected), m_calls.constData());
        QTest::qWait(300); // the answer has come back: nothing else may be opened
        QCOMPARE(m_calls.count("ShowItems"), 1);
        QCOMPARE(m_opened, QStringList());
    }

    void withoutAnAnswerTheFolderOpens_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("no file manager on the bus") << QString();
        QTest::newRow("file manager answers with an error") << QStringLiteral("error");
        QTest::newRow("file manager never answers") << QStringLiteral("silent");
    }

    void withoutAnAnswerTheFolderOpens()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("site/up")));
        if (!mode.isEmpty())
            startFileManager(mode);
        else
            QVERIFY(!fileManagerOwnsName());

        DesktopShell::openFolderAndSelect(dir.filePath(QStringLiteral("site/up/x.php")));

        QTRY_COMPARE_WITH_TIMEOUT(m_opened, QStringList{dir.filePath(QStringLiteral("site/up"))},
                                  FileManagerDBus::kReplyTimeoutMs + 5000);
        if (!mode.isEmpty())
            QVERIFY(m_calls.contains("ShowItems file://"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopShell)
#include "tst_desktopshell.moc"
