// The file actions of the in-scan page with real files, a real data.db and a
// real session bus with our small file manager. Runs as an ordinary user, so a
// read-only folder really refuses a deletion.
#include "AppDir.h"
#include "DesktopShell.h"
#include "FileNames.h"
#include "FileTrust.h"
#include "InScanWidget.h"
#include "Prompts.h"
#include "Quarantine.h"
#include "ResultsFixture.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "TrustList.h"
#include "WebShellDatabase.h"
#include "WebShellTableDelegate.h"
#include "WebShellTableView.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QHeaderView>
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
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

bool rawExists(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

QStringList shownPaths(InScanWidget& page)
{
    QStringList paths;
    QAbstractItemModel* model = page.findChild<WebShellTableView*>("tableView")->model();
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
    QString m_immutable; // a file made immutable, to be released again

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
        QVERIFY(writeResults(m_appDir->filePath("data.db"),
                             {{ResultsSchema::kConfirmedTable, 1, "m1", site("a.php"), "PHPSpy-x"},
                              {ResultsSchema::kConfirmedTable, 2, "m2", site("b.php"), "PHPSpy-x"},
                              {ResultsSchema::kConfirmedTable, 3, "m1", site("a.php"), "PHPSpy-x"},
                              {ResultsSchema::kConfirmedTable, 4, "m3", site("a.phpx"), "PHPSpy-x"},
                              {ResultsSchema::kSuspiciousTable, 5, "m1", site("a.php"), "PHPSpy-x"},
                              {ResultsSchema::kSuspiciousTable, 6, "m4", site("c.php"), "ASPCmd-x"}}));
        TWebShellList list;
        WebShellDatabase().readAll(list);
        page.findChild<WebShellTableView*>("tableView")->setList(list);
    }

    QModelIndex rowOf(InScanWidget& page, int row, int column = 2)
    {
        return page.findChild<WebShellTableView*>("tableView")->model()->index(row, column);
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
        Prompts::setWatcher([this](const Prompts::Asked& asked) {
            if (asked.kind == Prompts::Asked::Information) {
                m_informations << QString("%1|%2|%3")
                                      .arg(asked.parent ? "parent" : "no parent", asked.caption, asked.text);
                Prompts::setNextAnswer(1);
                return;
            }
            auto* box = qobject_cast<SMessageBox*>(asked.dialog);
            if (!box) {
                Prompts::setNextAnswer(0);
                return;
            }
            m_boxes << box->message() + (box->cancelShown() ? " [ok/cancel]" : " [ok]");
            Prompts::setNextAnswer(m_answers.isEmpty() ? 1 : m_answers.takeFirst());
        });
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }

    void cleanup()
    {
        Prompts::clear();
        DesktopShell::setOpenerForTesting({});
        AppDir::setPathForTesting(QString());
        if (!m_immutable.isEmpty())
            QProcess::execute("chattr", {"-i", m_immutable});
        m_immutable.clear();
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
        QCOMPARE(m_boxes.first(), QString("sure to delete file %1? [ok/cancel]").arg(site("a.php")));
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
        page.findChild<WebShellTableView*>("tableView")->setList(list);
        m_answers << 0 << 1;
        page.onDeleteFile(rowOf(page, 0));
        QCOMPARE(m_boxes.size(), 1);
        const QString shown = m_boxes.first().mid(20).chopped(QString("? [ok/cancel]").size());
        QCOMPARE(m_boxes.first(), QString("sure to delete file %1? [ok/cancel]").arg(shown));
        QCOMPARE(shown, InScanWidget::shownName(path));
        if (whole) {
            QCOMPARE(shown, path);
        } else {
            QVERIFY2(shown.size() < path.size() && shown.contains(QChar(0x2026)), qPrintable(shown));
            QVERIFY(shown.startsWith(m_site->path().left(5)));
            // The end of the path, the file name whenever it fits, is always there.
            QVERIFY2(shown.endsWith(name.size() < 40 ? "/" + name : name.right(10)), qPrintable(shown));
        }
        // The name fits the box's line.
        SMessageBox box;
        QVERIFY(box.messageLabel()->fontMetrics().horizontalAdvance(shown) <= box.messageLabel()->width());

        // The box after a failed deletion names it the same way.
        QVERIFY(QFile::setPermissions(site(folder), QFile::ReadOwner | QFile::ExeOwner));
        if (::geteuid() == 0) {
            QVERIFY(QProcess::execute("chattr", {"+i", path}) == 0);
            m_immutable = path;
        }
        page.onDeleteFile(rowOf(page, 0));
        QFile::setPermissions(site(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(m_boxes.size(), 3);
        QCOMPARE(m_boxes.at(2), QString("could not delete file %1, it is still on disk [ok]").arg(shown));
    }

    void deleteRefusedDuringAScan()
    {
        // an engine that scans for a long while
        QFile engine(m_appDir->filePath(FileNames::kProgram));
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
        QFETCH(bool, decoy);
        const QByteArray shell = "<?php @eval($_POST['x']); ?>";
        const QByteArray siteBytes = QFile::encodeName(m_site->path());
        const QByteArray backdoor = siteBytes + "/shell\xff.php";
        const QByteArray escaped =
            siteBytes + "/shell\\xFF.php"; // harmless, named as the table spells the backdoor
        QVERIFY(makeRawFile(backdoor, shell));
        QVERIFY(makeRawFile(siteBytes + "/other.php", shell));
        if (decoy)
            QVERIFY(makeRawFile(escaped, "<?php echo 'hello'; ?>"));
        QVERIFY(QFile::link(ZV_PROGRAM, m_appDir->filePath(FileNames::kProgram)));

        InScanWidget page;
        page.startScan({m_site->path()}, false);
        QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 60000);
        QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan done, found 2 webshells"));
        const QStringList shown = shownPaths(page);
        const int row = int(shown.indexOf(QString::fromUtf8(escaped)));
        QVERIFY2(row >= 0, qPrintable(shown.join(' ')));
        QVERIFY(page.findChild<WebShellTableView*>("tableView")
                    ->model()
                    ->index(row, 2)
                    .data(Qt::UserRole)
                    .toBool());

        // View: the file manager is asked for the backdoor's own bytes.
        QProcess fileManager;
        fileManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fileManager.start(FAKE_FILEMANAGER, {"answer"});
        QVERIFY(fileManager.waitForStarted());
        QTRY_VERIFY(fileManager.canReadLine());
        QCOMPARE(fileManager.readLine(), QByteArray("ready\n"));
        page.onViewFile(rowOf(page, row));
        QTRY_VERIFY(fileManager.canReadLine());
        QCOMPARE(fileManager.readLine(),
                 "ShowItems " + QUrl::fromLocalFile(m_site->path()).toEncoded() + "/shell%FF.php []\n");
        QCOMPARE(m_informations, QStringList());
        fileManager.kill();
        fileManager.waitForFinished();

        // Delete: the backdoor goes, the harmless file stays, and so does the other detection.
        m_answers << 1;
        page.onDeleteFile(rowOf(page, row));
        QCOMPARE(m_boxes,
                 QStringList{QString("sure to delete file %1? [ok/cancel]").arg(QString::fromUtf8(escaped))});
        QVERIFY(!rawExists(backdoor));
        QCOMPARE(rawExists(escaped), decoy);
        QVERIFY(rawExists(siteBytes + "/other.php"));
        QCOMPARE(shownPaths(page), QStringList{site("other.php")});
        QCOMPARE(storedRows(m_appDir->path()), QStringList{"b:" + site("other.php")});
        QCOMPARE(page.foundCount(), 1);
        QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan done, found 1 webshells"));
    }

    // The file goes into the quarantine folder beside the results, with what is needed to put it
    // back, instead of being destroyed.
    void deleteMovesTheFileIntoQuarantine()
    {
        InScanWidget page;
        fillResults(page);
        page.onDeleteFile(rowOf(page, 1));

        QVERIFY(!QFile::exists(site("b.php")));
        const Quarantine quarantine(m_appDir->filePath(FileNames::kQuarantineFolder));
        const QList<Quarantine::Entry> entries = quarantine.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().originalPath, QFile::encodeName(site("b.php")));
        QCOMPARE(entries.first().type, QString("PHPSpy"));
        QCOMPARE(entries.first().size, qint64(QByteArray("<?php @eval($_POST['x']); ?>").size()));
        QVERIFY(!storedRows(m_appDir->path()).contains("b:" + site("b.php")));
        QCOMPARE(shownPaths(page).size(), 5);
        // And it can be put back as it was.
        QVERIFY(Quarantine(m_appDir->filePath(FileNames::kQuarantineFolder)).restore(entries.first().id));
        QFile back(site("b.php"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("<?php @eval($_POST['x']); ?>"));
    }

    // The file goes while the box asks (another administrator removed it): nothing is left to
    // move, its rows go, and no failure is reported.
    void deleteOfAFileThatGoesWhileAsked()
    {
        InScanWidget page;
        fillResults(page);
        Prompts::setWatcher([this](const Prompts::Asked& asked) {
            m_boxes << qobject_cast<SMessageBox*>(asked.dialog)->message();
            QFile::remove(site("b.php"));
            Prompts::setNextAnswer(1);
        });
        page.onDeleteFile(rowOf(page, 1));
        QCOMPARE(m_boxes, QStringList{QString("sure to delete file %1?").arg(site("b.php"))});
        QVERIFY(!storedRows(m_appDir->path()).contains("b:" + site("b.php")));
        QCOMPARE(shownPaths(page).size(), 5);
    }

    // No quarantine folder can be made (a file stands in its place): the file stays where it is,
    // and so do its rows.
    void deleteWithoutQuarantineKeepsTheFile()
    {
        QFile blocker(m_appDir->filePath(FileNames::kQuarantineFolder));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        InScanWidget page;
        fillResults(page);
        const QStringList rowsBefore = storedRows(m_appDir->path());
        page.onDeleteFile(rowOf(page, 1));

        QVERIFY(QFile::exists(site("b.php")));
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.at(1),
                 QString("could not delete file %1, it is still on disk [ok]").arg(site("b.php")));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page).size(), 6);
    }

    void trustConfirmed_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("left"); // rows of data.db afterwards
        // a.php has rows in both tables; trusting it from either removes them all.
        const QStringList withoutA{"b:b.php", "b:a.phpx", "s:c.php"};
        QTest::newRow("confirmed row") << 0 << "a.php" << withoutA;
        QTest::newRow("suspicious row") << 4 << "a.php" << withoutA;
        QTest::newRow("suspicious only")
            << 5 << "c.php" << QStringList{"b:a.php", "b:b.php", "b:a.php", "b:a.phpx", "s:a.php"};
    }

    void trustConfirmed()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QStringList, left);
        InScanWidget page;
        fillResults(page);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        page.onTrustFile(rowOf(page, row));

        QCOMPARE(m_boxes, QStringList{QString("trust file %1? It is not reported again while its content "
                                              "stays the same. [ok/cancel]")
                                          .arg(site(name))});
        QVERIFY(QFile::exists(site(name)));
        std::vector<TrustList::Entry> entries;
        QVERIFY(TrustList::read(m_appDir->filePath(TrustList::kFileName).toStdString(), entries));
        QCOMPARE(int(entries.size()), 1);
        QCOMPARE(
            QString::fromStdString(entries.front().md5),
            QString(
                QCryptographicHash::hash("<?php @eval($_POST['x']); ?>", QCryptographicHash::Md5).toHex()));
        QCOMPARE(QString::fromStdString(entries.front().path), site(name));
        const QDateTime date =
            QDateTime::fromString(QString::fromStdString(entries.front().date), "yyyy-MM-dd hh:mm:ss");
        QVERIFY2(date >= before && date <= QDateTime::currentDateTime(), entries.front().date.c_str());
        QStringList expected;
        for (const QString& entry : left)
            expected << entry.left(2) + site(entry.mid(2));
        QCOMPARE(storedRows(m_appDir->path()), expected);
        QCOMPARE(shownPaths(page).size(), expected.size());
        QVERIFY(!shownPaths(page).contains(site(name)));
    }

    void trustDeclinedChangesNothing()
    {
        InScanWidget page;
        fillResults(page);
        const QStringList rowsBefore = storedRows(m_appDir->path());
        m_answers << 0;
        page.onTrustFile(rowOf(page, 1));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(!QFile::exists(m_appDir->filePath(TrustList::kFileName)));
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page).size(), 6);
    }

    void trustFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("file gone") << "gone" << QStringList{"file not exists! [ok]"};
        // A folder where the file was: there is nothing to hash.
        QTest::newRow("file unreadable")
            << "unreadable"
            << QStringList{
                   "trust file %1? It is not reported again while its content stays the same. [ok/cancel]",
                   "could not read file %1, it is not trusted [ok]"};
        // A folder where the list should be: it can be neither read nor replaced.
        QTest::newRow("list not writable")
            << "list"
            << QStringList{
                   "trust file %1? It is not reported again while its content stays the same. [ok/cancel]",
                   "could not write the trust list %2, the file is not trusted [ok]"};
    }

    // Whatever fails, the user is told, and list, table and data.db stay as they were.
    void trustFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, boxes);
        InScanWidget page;
        fillResults(page);
        const QString list = m_appDir->filePath(TrustList::kFileName);
        if (fault == "gone") {
            QVERIFY(QFile::remove(site("b.php")));
        } else if (fault == "unreadable") {
            QVERIFY(QFile::remove(site("b.php")));
            QVERIFY(QDir(m_site->path()).mkdir("b.php"));
        } else {
            QVERIFY(QDir().mkdir(list));
        }
        const QStringList rowsBefore = storedRows(m_appDir->path());
        page.onTrustFile(rowOf(page, 1));

        QStringList expected;
        for (const QString& box : boxes)
            expected << QString(box).replace("%1", site("b.php")).replace("%2", list);
        QCOMPARE(m_boxes, expected);
        QCOMPARE(QFileInfo(list).isDir(), fault == "list");
        QVERIFY(!QFileInfo(list).isFile());
        QCOMPARE(storedRows(m_appDir->path()), rowsBefore);
        QCOMPARE(shownPaths(page).size(), 6);
    }

    void trustedFileIsSkippedUntilItChanges_data()
    {
        QTest::addColumn<qint64>("size"); // of mine.php; 0: just the code
        QTest::newRow("small file") << qint64(0);
        // The engine hashes the head of a larger file and adds its size: so must the front end.
        QTest::newRow("larger than the engine hashes") << FileTrust::kHashMaxSize + 4096;
    }

    // The real engine: a trusted file is passed over by the next scan, until its content changes.
    void trustedFileIsSkippedUntilItChanges()
    {
        QFETCH(qint64, size);
        const QByteArray shell = "<?php @eval($_POST['x']); ?>";
        QVERIFY(makeRawFile(QFile::encodeName(site("mine.php")), shell));
        if (size > 0) // the rest a hole of zeros
            QVERIFY(::truncate(QFile::encodeName(site("mine.php")).constData(), size) == 0);
        QVERIFY(makeRawFile(QFile::encodeName(site("other.php")), shell + "\n"));
        QVERIFY(QFile::link(ZV_PROGRAM, m_appDir->filePath(FileNames::kProgram)));
        InScanWidget page;
        auto scan = [&] {
            page.startScan({m_site->path()}, false);
            QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), int(InScanWidget::Finished), 60000);
        };
        scan();
        QCOMPARE(shownPaths(page).size(), 2);
        const int row = int(shownPaths(page).indexOf(site("mine.php")));
        QVERIFY(row >= 0);
        page.onTrustFile(rowOf(page, row));
        QCOMPARE(shownPaths(page), QStringList{site("other.php")});
        QCOMPARE(page.findChild<SLabel*>("summaryLabel")->text(), QString("scan done, found 1 webshells"));

        scan();
        QCOMPARE(shownPaths(page), QStringList{site("other.php")});
        QCOMPARE(storedRows(m_appDir->path()), QStringList{"b:" + site("other.php")});

        // A changed file is another file: it is reported again.
        QFile edited(site("mine.php"));
        QVERIFY(edited.open(QIODevice::Append));
        QVERIFY(edited.write("// edited\n") > 0);
        edited.close();
        scan();
        QCOMPARE(shownPaths(page).size(), 2);
        QVERIFY(shownPaths(page).contains(site("mine.php")));
    }

    void trustRefusedDuringAScan()
    {
        QFile engine(m_appDir->filePath(FileNames::kProgram));
        QVERIFY(engine.open(QIODevice::WriteOnly));
        engine.write("#!/bin/sh\necho 10%\nexec sleep 30\n");
        engine.close();
        QVERIFY(engine.setPermissions(engine.permissions() | QFileDevice::ExeOwner));
        InScanWidget page;
        page.startScan({m_site->path()}, false);
        fillResults(page);
        QTRY_COMPARE(shownPaths(page).size(), 6);
        page.onTrustFile(rowOf(page, 0));
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(!QFile::exists(m_appDir->filePath(TrustList::kFileName)));
        page.onStopScan(); // answered with OK
    }

    void actionsAfterSortingActOnTheRowShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete") << "delete";
        QTest::newRow("trust") << "trust";
        QTest::newRow("view") << "view";
    }

    // Sorted by path, last first, with real clicks on the header and the row's link: the action
    // takes the file its row shows.
    void actionsAfterSortingActOnTheRowShown()
    {
        QFETCH(QString, action);
        InScanWidget page;
        fillResults(page);
        page.resize(810, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QHeaderView* header = page.findChild<WebShellTableView*>("tableView")->horizontalHeader();
        const QPoint onPath(header->sectionViewportPosition(0) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPath);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPath);
        QCOMPARE(shownPaths(page), (QStringList{site("c.php"), site("b.php"), site("a.phpx"), site("a.php"),
                                                site("a.php"), site("a.php")}));
        // The row acted on shows another file than the same row did before sorting.
        const int row = action == "delete" ? 2 : 0; // a.phpx (was row 3) or c.php (was row 5)
        const QString file = action == "delete" ? site("a.phpx") : site("c.php");
        QCOMPARE(rowOf(page, row, 0).data().toString(), file);
        const QRect cell = page.findChild<WebShellTableView*>("tableView")->visualRect(rowOf(page, row));
        QRect area = WebShellTableDelegate::viewArea(cell);
        if (action == "delete")
            area = WebShellTableDelegate::deleteArea(cell);
        else if (action == "trust")
            area = WebShellTableDelegate::whiteArea(cell);
        if (action == "view")
            QVERIFY(QFile::remove(file)); // so that the view action says which file it looked for
        QTest::mouseClick(page.findChild<WebShellTableView*>("tableView")->viewport(), Qt::LeftButton, {},
                          area.center());

        QVERIFY(!shownPaths(page).contains(file) || action == "view");
        if (action == "delete") {
            QVERIFY(!QFile::exists(file));
            QCOMPARE(
                Quarantine(m_appDir->filePath(FileNames::kQuarantineFolder)).entries().first().originalPath,
                QFile::encodeName(file));
            QVERIFY(QFile::exists(site("c.php")));
        } else if (action == "trust") {
            std::vector<TrustList::Entry> entries;
            QVERIFY(TrustList::read(m_appDir->filePath(TrustList::kFileName).toStdString(), entries));
            QCOMPARE(int(entries.size()), 1);
            QCOMPARE(QString::fromStdString(entries.at(0).path), file);
        } else {
            QCOMPARE(m_informations, QStringList{"no parent|info|file not exists!"});
        }
        // The table stays sorted after the action.
        const QStringList shown = shownPaths(page);
        QStringList sorted = shown;
        std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
        QCOMPARE(shown, sorted);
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
            emit page.findChild<WebShellTableView*>("tableView")->cellDoubleClicked(rowOf(page, 1, 0));
        else
            emit page.findChild<WebShellTableView*>("tableView")->viewFile(rowOf(page, 1));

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
