// Without any session bus the folder is opened at once.
#include "DesktopShell.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QtTest>

class TestDesktopShellNoBus : public QObject
{
    Q_OBJECT

private slots:
    void folderOpensWithoutSessionBus()
    {
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        QStringList opened;
        DesktopShell::setOpenerForTesting([&opened](const QString& path) {
            opened << path;
            return true;
        });
        QTemporaryDir dir;
        DesktopShell::openFolderAndSelect(dir.filePath(QStringLiteral("shell.php")));
        QCOMPARE(opened, QStringList{dir.path()});
        DesktopShell::setOpenerForTesting({});
    }
};

QTEST_GUILESS_MAIN(TestDesktopShellNoBus)
#include "tst_desktopshell_nobus.moc"
