// The file actions of the in-scan page with real files, a real data.db and a
// real session bus with our small file manager. Runs as an ordinary user, so a
// read-only folder really refuses a deletion.
#include "AppDir.h"
#include "DesktopShell.h"
#include "EngineContract.h"
#include "InScanWidget.h"
#include "ResultsFixture.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "WebShellDatabase.h"
#include "WebShellTableView.h"

#include <QAbstractItemModel>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "table:path" of every row, in the order the store reads them.
QStringList storedRows(const QString& appDir)
{
    // Reads through a fresh store on appDir, so the rows are what data.db holds now, not what the
    // page shows; "b" marks a deletable (confirmed) row and "s" a suspicious one, in readAll's
    // order of confirmed first, then suspicious. The result of readAll is not checked, so a file
    // it cannot read gives an empty list.
    TWebShellList list;
    WebShellDatabase(appDir).readAll(list);
    QStringList rows;
    for (const TWebShellItem& item : list)
        rows << QString("%1:%2").arg(item.deletable ? "b" : "s", QString::fromStdString(item.filepath));
    return rows;
}

// Creates a file named by exact bytes, which need not be UTF-8.
bool makeRawFile(const QByteArray& path, const QByteArray& content)
{
    // POSIX open takes the bytes as they are, so the name never passes through QFile's encoding;
    // O_TRUNC overwrites a file that is already there.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write makes this false, and close still runs before the && looks at written, so the
    // descriptor is released either way.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

bool rawExists(const QByteArray& path)
{
    // lstat on the raw bytes avoids re-encoding the name, and it counts a dangling link as present
    // where a plain stat would not.
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// Column 0 holds the path as the table shows it; for a non-UTF-8 name that is the "\xNN" spelling,
// not the bytes on disk.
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
    // Both folders are made anew in init and deleted in cleanup, so every test starts with an
    // empty application folder and an empty site.
    QTemporaryDir* m_appDir = nullptr;
    QTemporaryDir* m_site = nullptr;
    // Each entry is the box's message followed by " [ok/cancel]" or " [ok]", so one comparison
    // checks both the text and the buttons.
    QStringList m_boxes;        // every styled box shown, with its buttons
    // The exec hook takes these from the front; once they run out, every box is answered 1, which
    // the tests treat as OK.
    QList<int> m_answers;       // what the user answers, in turn (OK when none left)
    QStringList m_informations; // every standard information box
    // Paths passed to the desktop opener hook, which opens nothing.
    QStringList m_opened;
    // cleanup runs chattr -i on it; otherwise the temporary folder could not remove an immutable
    // file.
    QString m_immutable; // a file made immutable, to be released again

    QString site(const QString& name) const { return m_site->filePath(name); }

    // A QVERIFY failure here returns only from this helper; QtTest still records the failure, and
    // the test fails when it ends.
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
        // a.phpx begins with a.php's full name, so a deletion that matched by prefix instead of by
        // exact name would remove it as well.
        for (const char* name : {"a.php", "a.phpx", "b.php", "c.php"})
            makeFile(site(name));
        // a.php has three rows with the same md5 (ids 1 and 3 confirmed, 5 suspicious), so a
        // single deletion must clear it from both tables. Read back, the rows are a.php, b.php,
        // a.php, a.phpx, a.php, c.php: row 0 is a.php, row 1 is b.php and row 5 is c.php.
        QVERIFY(writeResults(m_appDir->filePath("data.db"),
                             {{ResultsSchema::kConfirmedTable, 1, "m1", site("a.php"), "PHPSpy-x"},
                              {ResultsSchema::kConfirmedTable, 2, "m2", site("b.php"), "PHPSpy-x"},
                              {ResultsSchema::kConfirmedTable, 3, "m1", site("a.php"), "PHPSpy-x"},
                              {ResultsSchema::kConfirmedTable, 4, "m3", site("a.phpx"), "PHPSpy-x"},
                              {ResultsSchema::kSuspiciousTable, 5, "m1", site("a.php"), "PHPSpy-x"},
                              {ResultsSchema::kSuspiciousTable, 6, "m4", site("c.php"), "ASPCmd-x"}}));
        // The default-constructed store reads data.db from the application folder, which init
        // pointed at m_appDir, so this is the file written just above.
        TWebShellList list;
        WebShellDatabase().readAll(list);
        page.tableView()->setList(list);
    }

    // Column 2 is the column the delete and view actions are called on; its Qt::UserRole data is
    // checked later in nonUtf8NamesActOnTheirOwnFile.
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
        // Every styled dialog goes through this hook instead of a real exec, so no test blocks on
        // a modal box. Dialogs that are not SMessageBox get 0 and are not recorded.
        SBaseStyleDialog::setExecHook([this](SBaseStyleDialog* dialog) {
            auto* box = qobject_cast<SMessageBox*>(dialog);
            if (!box)
                return 0;
            m_boxes << box->message() + (box->cancelShown() ? " [ok/cancel]" : " [ok]");
            return m_answers.isEmpty() ? 1 : m_answers.takeFirst();
        });
        // Records whether a parent was passed, so a test can check that the "file not exists!"
        // notice comes without one.
        InScanWidget::setInformationBoxForTesting(
            [this](QWidget* parent, const QString& title, const QString& text) {
                m_informations << QString("%1|%2|%3").arg(parent ? "parent" : "no parent", title, text);
            });
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }

    // The hooks are reset before the folders go, so nothing left from this test can reach a later
    // test's recording.
    void cleanup()
    {
        SBaseStyleDialog::setExecHook({});
        InScanWidget::setInformationBoxForTesting({});
        DesktopShell::setOpenerForTesting({});
        AppDir::setPathForTesting(QString());
        if (!m_immutable.isEmpty())
            QProcess::execute("chattr", {"-i", m_immutable});
        m_immutable.clear();
        // Several tests make the site folder read-only; write access is restored so that
        // QTemporaryDir can delete its contents.
        if (m_site)
            QFile::setPermissions(m_site->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete m_site;
        delete m_appDir;
        m_site = m_appDir = nullptr;
    }

    // Row 0 is a.php, and the answer 1 confirms. All three a.php rows go from both tables, and
    // a.phpx stays on disk, in data.db and in the table, so six shown rows become three.
    void deleteConfirmed()
    {
        InScanWidget page;
        fillResults(page);
        m_answers << 1;
        page.onDeleteFile(rowOf(page, 0));

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first(), QString("sure to delete file %1? [ok/cancel]").arg(site("a.php")));
        QVERIFY(!QFile::exists(site("a.php")));
        for (const char* other : {"a.phpx", "b.php", "c.php"})
            QVERIFY(QFile::exists(site(other)));
        const QStringList left{"b:" + site("b.php"), "b:" + site("a.phpx"), "s:" + site("c.php")};
        QCOMPARE(storedRows(m_appDir->path()), left);
        QCOMPARE(shownPaths(page), (QStringList{site("b.php"), site("a.phpx"), site("c.php")}));
    }

    // Answer 0 declines the box: the file, the stored rows and the shown rows stay exactly as
    // before.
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

    // No answer is queued, so the hook answers 1. The notice about the missing file is the only
    // box, and all six rows are kept in data.db and in the table.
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

    // A failed unlink must leave the rows alone. The expected boxes are the confirmation, then one
    // naming the file that is still there, with OK only.
    void deleteFailingOnDiskKeepsTheRows()
    {
        InScanWidget page;
        fillResults(page);
        // An ordinary user cannot unlink from a folder without write permission. Root can, so an
        // immutable file is used instead, which needs a file system where chattr +i works.
        if (::geteuid() != 0) {
            // a read-only folder: the file cannot be unlinked
            QVERIFY(QFile::setPermissions(m_site->path(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // root ignores folder permissions, not an immutable file
            QVERIFY2(QProcess::execute("chattr", {"+i", site("b.php")}) == 0,
                     "run as an ordinary user, or where chattr +i works");
            m_immutable = site("b.php");
        }
        const QStringList rowsBefore = storedRows(m_appDir->path());
        page.onDeleteFile(rowOf(page, 1));

        QVERIFY(QFile::exists(site("b.php")));
        QCOMPARE(m_boxes.size(), 2);
        QVERIFY(m_boxes.at(0).startsWith("sure to delete file "));
        QCOMPARE(m_boxes.at(1),
                 QString("could not delete file %1, it is still on disk [ok]").arg(site("b.php")));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page).size(), 6);
    }

    // whole says whether the box should show the full path. The deep folder and the 120-character
    // name are meant to be too wide for the box's line.
    void confirmationNamesTheFile_data()
    {
        QTest::addColumn<QString>("folder"); // under the site
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        const QString deep = QString("srv/www/html/wp-content/uploads/2023/07/a-long-plugin-name/assets/");
        QTest::newRow("short, non-ascii")
            << QString::fromUtf8("网站") << QString::fromUtf8("后门.php") << true;
        QTest::newRow("deep folder") << deep << "shell.php" << false;
        QTest::newRow("deep folder, non-ascii name") << deep << QString::fromUtf8("后门.php") << false;
        QTest::newRow("long name") << "up" << QString(120, QChar('x')) + ".php" << false;
    }

    // The box names the whole file, cut in the middle only where it would not fit.
    void confirmationNamesTheFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, whole);
        QVERIFY(QDir(m_site->path()).mkpath(folder));
        const QString path = QDir(site(folder)).filePath(name);
        makeFile(path);
        QVERIFY(writeResults(m_appDir->filePath("data.db"),
                             {{ResultsSchema::kConfirmedTable, 1, "m1", path, "PHPSpy-x"}}));
        InScanWidget page;
        TWebShellList list;
        WebShellDatabase().readAll(list);
        page.tableView()->setList(list);
        // 0 declines the first confirmation, so the file is still there for the failed deletion
        // below; the 1 confirms the second, and the failure box then gets the default 1.
        m_answers << 0 << 1;
        page.onDeleteFile(rowOf(page, 0));
        QCOMPARE(m_boxes.size(), 1);
        // mid(20) drops "sure to delete file ", which is exactly 20 characters, and chopped
        // removes the "? [ok/cancel]" ending, leaving only the name as the box shows it.
        const QString shown = m_boxes.first().mid(20).chopped(QString("? [ok/cancel]").size());
        QCOMPARE(m_boxes.first(), QString("sure to delete file %1? [ok/cancel]").arg(shown));
        QCOMPARE(shown, InScanWidget::shownName(path));
        if (whole) {
            QCOMPARE(shown, path);
        } else {
            // A shortened name must be shorter than the path and must contain U+2026, the
            // horizontal ellipsis, where the middle was cut out.
            QVERIFY2(shown.size() < path.size() && shown.contains(QChar(0x2026)), qPrintable(shown));
            QVERIFY(shown.startsWith(m_site->path().left(5)));
            // The end of the path, the file name whenever it fits, is always there.
            QVERIFY2(shown.endsWith(name.size() < 40 ? "/" + name : name.right(10)), qPrintable(shown));
        }
        // The name fits the box's line.
        SMessageBox box;
        // A default SMessageBox supplies the label whose font and width the shown name has to fit.
        QVERIFY(box.messageLabel()->fontMetrics().horizontalAdvance(shown) <= box.messageLabel()->width());

        // The box after a failed deletion names it the same way.
        QVERIFY(QFile::setPermissions(site(folder), QFile::ReadOwner | QFile::ExeOwner));
        if (::geteuid() == 0) {
            QVERIFY(QProcess::execute("chattr", {"+i", path}) == 0);
            m_immutable = path;
        }
        page.onDeleteFile(rowOf(page, 0));
        // Write access is restored at once, because cleanup restores it only on the site folder
        // and not on this nested one.
        QFile::setPermissions(site(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Three boxes in total: the declined confirmation, the accepted one and the failure, which
        // has to name the file the same way as the confirmation did.
        QCOMPARE(m_boxes.size(), 3);
        QCOMPARE(m_boxes.at(2), QString("could not delete file %1, it is still on disk [ok]").arg(shown));
    }

    // Deleting is refused while a scan runs: no box at all, the file stays, and the stored rows
    // are unchanged.
    void deleteRefusedDuringAScan()
    {
        // an engine that scans for a long while
        QFile engine(m_appDir->filePath(EngineContract::kProgram));
        QVERIFY(engine.open(QIODevice::WriteOnly));
        // The fake engine prints one progress line and then sleeps for 30 seconds, so the page
        // stays in Scanning for the whole test.
        engine.write("#!/bin/sh\necho 10%\nexec sleep 30\n");
        engine.close();
        QVERIFY(engine.setPermissions(engine.permissions() | QFileDevice::ExeOwner));

        InScanWidget page;
        page.startScan({m_site->path()}, false);
        QCOMPARE(page.pageState(), int(InScanWidget::Scanning));
        fillResults(page); // the engine's detections, as the page polls them
        // The page reads data.db as the scan goes on, so the test waits until all six detections
        // written by fillResults are shown.
        QTRY_COMPARE(shownPaths(page).size(), 6);
        const QStringList rowsBefore = storedRows(m_appDir->path());

        page.onDeleteFile(rowOf(page, 0));
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(QFile::exists(site("a.php")));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);

        // The stop confirmation gets the hook's default answer 1, which lets the page reach
        // Finished.
        page.onStopScan(); // answered with OK
        QCOMPARE(page.pageState(), int(InScanWidget::Finished));
    }

    void nonUtf8NamesActOnTheirOwnFile_data()
    {
        QTest::addColumn<bool>("decoy");
        QTest::newRow("alone") << false;
        QTest::newRow("beside a file named with its escaped spelling") << true;
    }

    // A backdoor whose name is not UTF-8, found by the real engine: the table spells its name with
    // "\xNN", which may be the real name of a harmless file beside it. View and delete act on the
    // backdoor, and the summary follows the deletion.
    void nonUtf8NamesActOnTheirOwnFile()
    {
        // With decoy set, a harmless file whose real name is the escaped spelling sits beside the
        // backdoor, so acting on the displayed text instead of the stored bytes would hit the
        // wrong file.
        QFETCH(bool, decoy);
        const QByteArray shell = "<?php @eval($_POST['x']); ?>";
        const QByteArray siteBytes = QFile::encodeName(m_site->path());
        // Byte 0xFF never occurs in valid UTF-8, so this name cannot be held as a QString without
        // losing it.
        const QByteArray backdoor = siteBytes + "/shell\xff.php";
        const QByteArray escaped =
            siteBytes + "/shell\\xFF.php"; // harmless, named as the table spells the backdoor
        QVERIFY(makeRawFile(backdoor, shell));
        QVERIFY(makeRawFile(siteBytes + "/other.php", shell));
        if (decoy)
            QVERIFY(makeRawFile(escaped, "<?php echo 'hello'; ?>"));
        // ZV_PROGRAM is linked in under the engine's program name, so the real engine scans the
        // site; the wait for Finished is allowed 60 seconds.
        QVERIFY(QFile::link(ZV_PROGRAM, m_appDir->filePath(EngineContract::kProgram)));

        InScanWidget page;
        page.startScan({m_site->path()}, false);
        QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 60000);
        // Two detections: the backdoor and other.php. The decoy holds only an echo and is not
        // counted.
        QCOMPARE(page.summaryLabel()->text(), QString("scan done, found 2 webshells"));
        const QStringList shown = shownPaths(page);
        // The backdoor's row shows the escaped spelling, which is also the decoy's real name, so
        // the row is found by that text.
        const int row = int(shown.indexOf(QString::fromUtf8(escaped)));
        QVERIFY2(row >= 0, qPrintable(shown.join(' ')));
        QVERIFY(page.tableView()->model()->index(row, 2).data(Qt::UserRole).toBool());

        // View: the file manager is asked for the backdoor's own bytes.
        QProcess fileManager;
        // The fake's stderr is forwarded to the test output, and its stdout is read line by line.
        // "ready" means it owns the bus name, so ShowItems cannot go unanswered.
        fileManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fileManager.start(FAKE_FILEMANAGER, {"answer"});
        QVERIFY(fileManager.waitForStarted());
        QTRY_VERIFY(fileManager.canReadLine());
        QCOMPARE(fileManager.readLine(), QByteArray("ready\n"));
        page.onViewFile(rowOf(page, row));
        QTRY_VERIFY(fileManager.canReadLine());
        // toEncoded writes the raw byte as %FF; a request built from the displayed spelling would
        // carry %5CxFF, so this line proves the backdoor's own bytes were sent.
        QCOMPARE(fileManager.readLine(),
                 "ShowItems " + QUrl::fromLocalFile(m_site->path()).toEncoded() + "/shell%FF.php []\n");
        QCOMPARE(m_informations, QStringList());
        // Killing the fake and waiting for it releases the bus name before the deletion part of
        // the test.
        fileManager.kill();
        fileManager.waitForFinished();

        // Delete: the backdoor goes, the harmless file stays, and so does the other detection.
        m_answers << 1;
        // The box names the file by its escaped spelling. Afterwards only the backdoor is gone;
        // the decoy stays when it exists, and the count and the summary drop from 2 to 1.
        page.onDeleteFile(rowOf(page, row));
        QCOMPARE(m_boxes,
                 QStringList{QString("sure to delete file %1? [ok/cancel]").arg(QString::fromUtf8(escaped))});
        QVERIFY(!rawExists(backdoor));
        QCOMPARE(rawExists(escaped), decoy);
        QVERIFY(rawExists(siteBytes + "/other.php"));
        QCOMPARE(shownPaths(page), QStringList{site("other.php")});
        QCOMPARE(storedRows(m_appDir->path()), QStringList{"b:" + site("other.php")});
        QCOMPARE(page.foundCount(), 1);
        QCOMPARE(page.summaryLabel()->text(), QString("scan done, found 1 webshells"));
    }

    // Row 5 is c.php, removed from disk first. Only the unparented information box with title
    // "info" may appear: no opener call and no styled box.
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

    // A double click on the path column and the view signal on the action column must both end in
    // one ShowItems call with b.php's URL and an empty startup id.
    void viewShowsTheFileInTheFileManager()
    {
        QFETCH(bool, doubleClick);
        // Needs a real session bus; without one, the test fails here instead of waiting for
        // ShowItems.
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
        // Waits until the bus drops the name, so the next test's fake can register
        // org.freedesktop.FileManager1 again.
        QTRY_VERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.FileManager1"));
    }
};

QTEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
