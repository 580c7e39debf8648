// The file actions of the in-scan page with real files, a real data.db and a
// real session bus with our small file manager. Runs as an ordinary user, so a
// read-only folder really refuses a deletion.
#include "AppDir.h"
#include "DesktopShell.h"
#include "EngineContract.h"
#include "InScanWidget.h"
#include "ResultsFixture.h"
#include "SMessageBox.h"
#include "WebShellDatabase.h"
#include "WebShellTableView.h"

#include <QAbstractItemModel>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "table:path" of every row, in the order the store reads them.
QStringList storedRows(const QString& appDir)
{
    TWebShellList list;
    WebShellDatabase(appDir).readAll(list);
    QStringList rows;
    for (const TWebShellItem& item : list)
        rows << QString("%1:%2").arg(item.deletable ? "b" : "s", QString::fromStdString(item.filepath));
    return rows;
}

QStringList shownPaths(InScanWidget& page)
{
    QStringList paths;
    QAbstractItemModel* model = page.tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        paths << model->index(row, 0).data().toString();
    return paths;
}

} // namespace

class TestFileActions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_appDir = nullptr;
    QTemporaryDir* m_site = nullptr;
    QStringList m_boxes;        // every styled box shown, with its buttons
    QList<int> m_answers;       // what the user answers, in turn (OK when none left)
    QStringList m_informations; // every standard information box
    QStringList m_opened;

    QString site(const QString& name) const { return m_site->filePath(name); }

    void makeFile(const QString& path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?php @eval($_POST['x']); ?>");
    }

    // data.db with two copies of a.php in tbl_b, one in tbl_s, and other files
    // around it, and the page's table filled from it.
    void fillResults(InScanWidget& page)
    {
        for (const char* name : {"a.php", "a.phpx", "b.php", "c.php"})
            makeFile(site(name));
        QVERIFY(writeResults(m_appDir->filePath("data.db"), {{"tbl_b", 1, "m1", site("a.php"), "PHPSpy-x"},
                                                             {"tbl_b", 2, "m2", site("b.php"), "PHPSpy-x"},
                                                             {"tbl_b", 3, "m1", site("a.php"), "PHPSpy-x"},
                                                             {"tbl_b", 4, "m3", site("a.phpx"), "PHPSpy-x"},
                                                             {"tbl_s", 5, "m1", site("a.php"), "PHPSpy-x"},
                                                             {"tbl_s", 6, "m4", site("c.php"), "ASPCmd-x"}}));
        TWebShellList list;
        WebShellDatabase().readAll(list);
        page.tableView()->setList(list);
    }

    QModelIndex rowOf(InScanWidget& page, int row, int column = 2)
    {
        return page.tableView()->model()->index(row, column);
    }

private slots:
    void init()
    {
        m_appDir = new QTemporaryDir;
        m_site = new QTemporaryDir;
        QVERIFY(m_appDir->isValid() && m_site->isValid());
        AppDir::setPathForTesting(m_appDir->path());
        m_boxes.clear();
        m_answers.clear();
        m_informations.clear();
        m_opened.clear();
        SBaseStyleDialog::setExecHook([this](SBaseStyleDialog* dialog) {
            auto* box = qobject_cast<SMessageBox*>(dialog);
            if (!box)
                return 0;
            m_boxes << box->message() + (box->cancelShown() ? " [ok/cancel]" : " [ok]");
            return m_answers.isEmpty() ? 1 : m_answers.takeFirst();
        });
        InScanWidget::setInformationBoxForTesting(
            [this](QWidget* parent, const QString& title, const QString& text) {
                m_informations << QString("%1|%2|%3").arg(parent ? "parent" : "no parent", title, text);
            });
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }

    void cleanup()
    {
        SBaseStyleDialog::setExecHook({});
        InScanWidget::setInformationBoxForTesting({});
        DesktopShell::setOpenerForTesting({});
        AppDir::setPathForTesting(QString());
        if (m_site)
            QFile::setPermissions(m_site->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete m_site;
        delete m_appDir;
        m_site = m_appDir = nullptr;
    }

    void deleteConfirmed()
    {
        InScanWidget page;
        fillResults(page);
        m_answers << 1;
        page.onDeleteFile(rowOf(page, 0));

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first(),
                 QString("sure to delete file %1...? [ok/cancel]").arg(site("a.php").left(15)));
        QVERIFY(!QFile::exists(site("a.php")));
        for (const char* other : {"a.phpx", "b.php", "c.php"})
            QVERIFY(QFile::exists(site(other)));
        const QStringList left{"b:" + site("b.php"), "b:" + site("a.phpx"), "s:" + site("c.php")};
        QCOMPARE(storedRows(m_appDir->path()), left);
        QCOMPARE(shownPaths(page), (QStringList{site("b.php"), site("a.phpx"), site("c.php")}));
    }

    void deleteDeclined()
    {
        InScanWidget page;
        fillResults(page);
        const QStringList rowsBefore = storedRows(m_appDir->path());
        const QStringList shownBefore = shownPaths(page);
        m_answers << 0;
        page.onDeleteFile(rowOf(page, 1));

        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(QFile::exists(site("b.php")));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page), shownBefore);
    }

    void deleteOfAFileAlreadyGone()
    {
        InScanWidget page;
        fillResults(page);
        QVERIFY(QFile::remove(site("b.php")));
        const QStringList rowsBefore = storedRows(m_appDir->path());
        page.onDeleteFile(rowOf(page, 1));

        QCOMPARE(m_boxes, QStringList{"file not exists! [ok/cancel]"});
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page).size(), 6);
    }

    void deleteFailingOnDiskKeepsTheRows()
    {
        InScanWidget page;
        fillResults(page);
        // a read-only folder: the file cannot be unlinked
        QVERIFY(QFile::setPermissions(m_site->path(), QFile::ReadOwner | QFile::ExeOwner));
        const QStringList rowsBefore = storedRows(m_appDir->path());
        page.onDeleteFile(rowOf(page, 1));

        QVERIFY2(QFile::exists(site("b.php")), "the test must run as an ordinary user");
        QCOMPARE(m_boxes.size(), 2);
        QVERIFY(m_boxes.at(0).startsWith("sure to delete file "));
        const QString shown = site("b.php").left(15) + "...";
        QCOMPARE(m_boxes.at(1), QString("could not delete file %1, it is still on disk [ok]").arg(shown));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page).size(), 6);
    }

    void confirmationShortensLongPaths_data()
    {
        QTest::addColumn<QString>("name"); // under a folder of 13 characters
        QTest::addColumn<QString>("shownTail");
        QTest::newRow("15 characters") << "a"
                                       << "/a";
        QTest::newRow("16 characters") << "ab"
                                       << "/a...";
        QTest::newRow("15 characters, non-ascii") << QString::fromUtf8("后") << QString::fromUtf8("/后");
        QTest::newRow("16 characters, non-ascii") << QString::fromUtf8("后门") << QString::fromUtf8("/后...");
    }

    void confirmationShortensLongPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, shownTail);
        QTemporaryDir shortDir("/tmp/q-XXXXXX");
        QCOMPARE(shortDir.path().size(), 13);
        const QString path = shortDir.filePath(name);
        makeFile(path);
        QVERIFY(writeResults(m_appDir->filePath("data.db"), {{"tbl_b", 1, "m1", path, "PHPSpy-x"}}));
        InScanWidget page;
        TWebShellList list;
        WebShellDatabase().readAll(list);
        page.tableView()->setList(list);
        m_answers << 0;
        page.onDeleteFile(rowOf(page, 0));
        QCOMPARE(
            m_boxes,
            QStringList{QString("sure to delete file %1? [ok/cancel]").arg(shortDir.path() + shownTail)});
    }

    void deleteRefusedDuringAScan()
    {
        // an engine that scans for a long while
        QFile engine(m_appDir->filePath(EngineContract::kProgram));
        QVERIFY(engine.open(QIODevice::WriteOnly));
        engine.write("#!/bin/sh\necho 10%\nexec sleep 30\n");
        engine.close();
        QVERIFY(engine.setPermissions(engine.permissions() | QFileDevice::ExeOwner));

        InScanWidget page;
        page.startScan({m_site->path()}, false);
        QCOMPARE(page.pageState(), int(InScanWidget::Scanning));
        fillResults(page); // the engine's detections, as the page polls them
        QTRY_COMPARE(shownPaths(page).size(), 6);
        const QStringList rowsBefore = storedRows(m_appDir->path());

        page.onDeleteFile(rowOf(page, 0));
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(QFile::exists(site("a.php")));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);

        page.onStopScan(); // answered with OK
        QCOMPARE(page.pageState(), int(InScanWidget::Finished));
    }

    void viewOfAFileAlreadyGone()
    {
        InScanWidget page;
        fillResults(page);
        QVERIFY(QFile::remove(site("c.php")));
        page.onViewFile(rowOf(page, 5));
        QCOMPARE(m_informations, QStringList{"no parent|info|file not exists!"});
        QCOMPARE(m_opened, QStringList());
        QCOMPARE(m_boxes, QStringList());
    }

    void viewShowsTheFileInTheFileManager_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("view action") << false;
        QTest::newRow("double click on the path") << true;
    }

    void viewShowsTheFileInTheFileManager()
    {
        QFETCH(bool, doubleClick);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        QProcess fileManager;
        fileManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fileManager.start(FAKE_FILEMANAGER, {"answer"});
        QVERIFY(fileManager.waitForStarted());
        QTRY_VERIFY(fileManager.canReadLine());
        QCOMPARE(fileManager.readLine(), QByteArray("ready\n"));

        InScanWidget page;
        fillResults(page);
        if (doubleClick)
            emit page.tableView()->cellDoubleClicked(rowOf(page, 1, 0));
        else
            emit page.tableView()->viewFile(rowOf(page, 1));

        QTRY_VERIFY(fileManager.canReadLine());
        QCOMPARE(QString::fromUtf8(fileManager.readLine()),
                 "ShowItems " + QUrl::fromLocalFile(site("b.php")).toString(QUrl::FullyEncoded) + " []\n");
        QCOMPARE(m_informations, QStringList());
        fileManager.kill();
        fileManager.waitForFinished();
        QTRY_VERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.FileManager1"));
    }
};

QTEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
