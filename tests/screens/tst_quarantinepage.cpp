// The quarantine page over a real quarantine folder: it lists what was taken out of the web
// roots; "恢复" puts a file back with its bytes, owner, mode and times and never over a file that
// stands at its place now; "彻底删除" deletes an entry only when the user confirms.
#include "PageWindow.h"
#include "Prompts.h"
#include "Quarantine.h"
#include "QuarantinePage.h"
#include "SLabel.h"
#include "SPushButton.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTableWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the next message box as the user would: 1 is OK, 0 is Cancel.
void answerNextBox(int answer)
{
    Prompts::setNextAnswer(answer);
}

// Raw POSIX calls: QFile cannot name a file whose name is not UTF-8.
QByteArray bytesOf(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray content;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

bool writeBytes(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

struct stat statOf(const QByteArray& path)
{
    struct stat st = {};
    ::lstat(path.constData(), &st);
    return st;
}

void clickRow(QTableWidget* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, 0)).center());
}

// A web root with one detected file in the stage's application directory.
struct Site
{
    explicit Site(const PageWindow& stage) : root(QFile::encodeName(stage.dataPath("www")))
    {
        QDir().mkpath(stage.dataPath("www"));
    }
    QByteArray file(const QByteArray& name) const { return root + '/' + name; }
    QByteArray root;
};

} // namespace

class TestQuarantinePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PageWindow::loadLookAndLanguage(); }
    void cleanup() { Prompts::clear(); }

    void listsTheEntries();
    void emptyQuarantine();
    void restoreGivesTheFileBack();
    void restoreNeverOverwrites_data();
    void restoreNeverOverwrites();
    void deleteForGood_data();
    void deleteForGood();
};

void TestQuarantinePage::listsTheEntries()
{
    PageWindow stage;
    QVERIFY(stage.exposed());
    Site site(stage);
    Quarantine quarantine(QuarantinePage::defaultFolder());
    QVERIFY(writeBytes(site.file("a\xff.php"), "<?php eval($_POST['a']);"));
    QVERIFY(quarantine.add(site.file("a\xff.php"), "PHPEval"));
    QTest::qWait(1100); // a later second: the newer entry comes first
    QVERIFY(
        writeBytes(site.file("cmd.jsp"), "<% Runtime.getRuntime().exec(request.getParameter(\"c\")); %>"));
    QVERIFY(quarantine.add(site.file("cmd.jsp"), "JSPCmd"));

    auto* page = stage.open<QuarantinePage>("quarantineAction", "quarantinePage");
    QVERIFY(page);
    QCOMPARE(page->windowTitle(), QString::fromUtf8("隔离区"));
    auto* table = page->findChild<QTableWidget*>("quarantineTable");
    QVERIFY(table->isVisible());
    QVERIFY(!page->findChild<SLabel*>("emptyLabel")->isVisible());
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString::fromUtf8("原路径"));
    const QList<Quarantine::Entry> entries = quarantine.entries();
    QCOMPARE(table->item(0, 0)->text(), QString::fromUtf8(site.file("cmd.jsp")));
    QCOMPARE(table->item(0, 1)->text(), entries.at(0).quarantinedAt.toString("yyyy-MM-dd hh:mm:ss"));
    QCOMPARE(table->item(0, 2)->text(), QString("JSPCmd"));
    // A name that is not UTF-8 shows its odd byte instead of losing it.
    QCOMPARE(table->item(1, 0)->text(), QString::fromUtf8(site.root) + "/a\\xFF.php");
    QCOMPARE(table->item(1, 2)->text(), QString("PHPEval"));
    QVERIFY(!page->findChild<SPushButton*>("restoreButton")->isEnabled());
    QVERIFY(!page->findChild<SPushButton*>("deleteButton")->isEnabled());
}

void TestQuarantinePage::emptyQuarantine()
{
    PageWindow stage;
    QVERIFY(stage.exposed());
    auto* page = stage.open<QuarantinePage>("quarantineAction", "quarantinePage");
    QVERIFY(page);
    auto* empty = page->findChild<SLabel*>("emptyLabel");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QString::fromUtf8("隔离区中没有文件"));
    QVERIFY(!page->findChild<QTableWidget*>("quarantineTable")->isVisible());
    QVERIFY(!page->findChild<SPushButton*>("restoreButton")->isEnabled());
    // Only looking creates no folder.
    QVERIFY(!QFile::exists(QuarantinePage::defaultFolder()));
}

void TestQuarantinePage::restoreGivesTheFileBack()
{
    PageWindow stage;
    QVERIFY(stage.exposed());
    Site site(stage);
    const QByteArray path = site.file("shell\xfe.php");
    // QTemporaryDir cannot name a file whose name is not UTF-8 to remove it.
    const auto removeFile = qScopeGuard([&] { ::unlink(path.constData()); });
    const QByteArray content = "<?php system($_GET['c']); ?>\n";
    QVERIFY(writeBytes(path, content));
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    // Where the test may, the file belongs to someone else, as files in a web root often do.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    const timespec past[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), past, 0), 0);
    const struct stat before = statOf(path);
    QVERIFY(Quarantine(QuarantinePage::defaultFolder()).add(path, "PHPSystem"));
    QVERIFY(!QFile::exists(QFile::decodeName(path)));

    auto* page = stage.open<QuarantinePage>("quarantineAction", "quarantinePage");
    QVERIFY(page);
    auto* table = page->findChild<QTableWidget*>("quarantineTable");
    QCOMPARE(table->rowCount(), 1);
    clickRow(table, 0);
    auto* restore = page->findChild<SPushButton*>("restoreButton");
    QVERIFY(restore->isEnabled());
    // A restore that succeeds asks nothing; a box would hang here without an answer.
    QTest::mouseClick(restore, Qt::LeftButton);

    // Looked at before it is read: reading may set the access time.
    const struct stat after = statOf(path);
    QCOMPARE(bytesOf(path), content);
    QVERIFY(S_ISREG(after.st_mode));
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(after.st_atim.tv_sec, before.st_atim.tv_sec);
    QCOMPARE(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // The entry is gone from the folder and from the page.
    QVERIFY(Quarantine(QuarantinePage::defaultFolder()).entries().isEmpty());
    QCOMPARE(QDir(QuarantinePage::defaultFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(page->findChild<SLabel*>("emptyLabel")->isVisible());
}

void TestQuarantinePage::restoreNeverOverwrites_data()
{
    QTest::addColumn<QByteArray>("occupant"); // "" for a dangling link
    QTest::newRow("a new file") << QByteArray("<?php echo 'the site's new page';");
    QTest::newRow("a dangling link") << QByteArray();
}

void TestQuarantinePage::restoreNeverOverwrites()
{
    QFETCH(QByteArray, occupant);
    PageWindow stage;
    QVERIFY(stage.exposed());
    Site site(stage);
    const QByteArray path = site.file("index.php");
    const QByteArray content = "<?php assert($_REQUEST['x']);";
    QVERIFY(writeBytes(path, content));
    Quarantine quarantine(QuarantinePage::defaultFolder());
    QVERIFY(quarantine.add(path, "PHPAssert"));
    // The administrator has put a clean page at the same place since.
    if (occupant.isEmpty())
        QCOMPARE(::symlink("/nonexistent/target", path.constData()), 0);
    else
        QVERIFY(writeBytes(path, occupant));

    auto* page = stage.open<QuarantinePage>("quarantineAction", "quarantinePage");
    QVERIFY(page);
    auto* table = page->findChild<QTableWidget*>("quarantineTable");
    clickRow(table, 0);
    answerNextBox(1); // the notice that the file is not restored
    QTest::mouseClick(page->findChild<SPushButton*>("restoreButton"), Qt::LeftButton);

    if (occupant.isEmpty())
        QVERIFY(S_ISLNK(statOf(path).st_mode));
    else
        QCOMPARE(bytesOf(path), occupant);
    QCOMPARE(table->rowCount(), 1);
    const QList<Quarantine::Entry> entries = quarantine.entries();
    QCOMPARE(entries.size(), 1);
    // The quarantined file is whole: once the place is free it comes back.
    QCOMPARE(::unlink(path.constData()), 0);
    QVERIFY(quarantine.restore(entries.at(0).id));
    QCOMPARE(bytesOf(path), content);
}

void TestQuarantinePage::deleteForGood_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("confirmed") << 1;
    QTest::newRow("declined") << 0;
}

void TestQuarantinePage::deleteForGood()
{
    QFETCH(int, answer);
    PageWindow stage;
    QVERIFY(stage.exposed());
    Site site(stage);
    QVERIFY(
        writeBytes(site.file("up.php"), "<?php move_uploaded_file($_FILES['f']['tmp_name'], $_POST['p']);"));
    QVERIFY(writeBytes(site.file("keep.php"), "<?php passthru($_GET['c']);"));
    Quarantine quarantine(QuarantinePage::defaultFolder());
    QVERIFY(quarantine.add(site.file("keep.php"), "PHPPassthru"));
    QTest::qWait(1100);
    QVERIFY(quarantine.add(site.file("up.php"), "PHPUpload"));
    const QStringList filesBefore = QDir(quarantine.folder()).entryList(QDir::Files);
    QCOMPARE(filesBefore.size(), 4); // each entry: the file and its manifest

    auto* page = stage.open<QuarantinePage>("quarantineAction", "quarantinePage");
    QVERIFY(page);
    auto* table = page->findChild<QTableWidget*>("quarantineTable");
    QCOMPARE(table->item(0, 2)->text(), QString("PHPUpload"));
    clickRow(table, 0);
    answerNextBox(answer);
    QTest::mouseClick(page->findChild<SPushButton*>("deleteButton"), Qt::LeftButton);

    const QList<Quarantine::Entry> entries = quarantine.entries();
    if (answer == 1) {
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).type, QString("PHPPassthru"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 2)->text(), QString("PHPPassthru"));
        QCOMPARE(QDir(quarantine.folder()).entryList(QDir::Files).size(), 2);
    } else {
        QCOMPARE(entries.size(), 2);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(QDir(quarantine.folder()).entryList(QDir::Files), filesBefore);
    }
    // Deleting never puts anything back into the web root.
    QVERIFY(!QFile::exists(QFile::decodeName(site.file("up.php"))));
}

QTEST_MAIN(TestQuarantinePage)
#include "tst_quarantinepage.moc"
