// The quarantine on real files: what leaves the web root comes back byte for byte with its mode
// and times, the exact file is acted on whatever its name, nothing is overwritten, and a move
// across file systems that fails leaves the original where it was.
#include "Quarantine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raw POSIX calls: QFile cannot name a file whose name is not UTF-8.
QByteArray bytesOf(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray content;
    char buffer[65536];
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

bool exists(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// A tmpfs of the given size mounted for the test, where the machine lets us mount.
class TmpfsMount
{
public:
    explicit TmpfsMount(const QString& size)
    {
        if (!m_dir.isValid() || ::geteuid() != 0)
            return;
        m_mounted =
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_dir.path()}) == 0;
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            QProcess::execute("umount", {"-l", m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class TestQuarantine : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void restoreNeverOverwrites();
    void linkIsNotMoved();
    void deleteForGood();
    void acrossFileSystems();
    void failedCopyKeepsTheOriginal();
};

void TestQuarantine::roundTrip_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("decoy"); // a harmless file whose name reads like the other's
    QTest::newRow("plain") << QByteArray("shell.php") << QByteArray();
    QTest::newRow("not UTF-8") << QByteArray("shell\xff.php") << QByteArray("shell\\xFF.php");
    QTest::newRow("line feed and quote") << QByteArray("a\nb\".php") << QByteArray("a b\".php");
}

void TestQuarantine::roundTrip()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, decoy);
    QTemporaryDir root;
    const QByteArray site = QFile::encodeName(root.filePath("www"));
    QVERIFY(QDir().mkpath(root.filePath("www")));
    const QByteArray path = site + '/' + name;
    const QByteArray content = "<?php system($_GET['c']); ?>\n";
    QVERIFY(writeBytes(path, content));
    if (!decoy.isEmpty())
        QVERIFY(writeBytes(site + '/' + decoy, "harmless"));
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    const timespec past[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), past, 0), 0);

    Quarantine quarantine(root.filePath("quarantine"));
    QString error;
    QVERIFY2(quarantine.add(path, "PHPCommandShell", &error), qPrintable(error));
    QVERIFY(!exists(path));
    if (!decoy.isEmpty())
        QCOMPARE(bytesOf(site + '/' + decoy), QByteArray("harmless"));

    const QList<Quarantine::Entry> entries = quarantine.entries();
    QCOMPARE(entries.size(), 1);
    const Quarantine::Entry& e = entries.first();
    QCOMPARE(e.originalPath, path);
    QCOMPARE(e.type, QString("PHPCommandShell"));
    QCOMPARE(e.size, qint64(content.size()));
    QCOMPARE(e.md5, QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    QCOMPARE(e.mode, 0640u);
    const QByteArray data = QFile::encodeName(quarantine.folder() + '/' + e.id);
    QCOMPARE(statOf(data).st_mode & 07777, mode_t(0));
    QCOMPARE(statOf(data).st_uid, ::geteuid());
    QCOMPARE(statOf(QFile::encodeName(quarantine.folder())).st_mode & 077, mode_t(0));

    QVERIFY2(quarantine.restore(e.id, &error), qPrintable(error));
    const struct stat back = statOf(path); // before reading it, which would touch its access time
    QCOMPARE(bytesOf(path), content);
    QCOMPARE(back.st_mode & 07777, mode_t(0640));
    QCOMPARE(back.st_mtim.tv_sec, past[1].tv_sec);
    QCOMPARE(back.st_mtim.tv_nsec, past[1].tv_nsec);
    QCOMPARE(back.st_atim.tv_sec, past[0].tv_sec);
    QVERIFY(quarantine.entries().isEmpty());
    QVERIFY(!exists(data));
}

void TestQuarantine::restoreNeverOverwrites()
{
    QTemporaryDir root;
    const QByteArray path = QFile::encodeName(root.filePath("x.php"));
    QVERIFY(writeBytes(path, "backdoor"));
    Quarantine quarantine(root.filePath("q"));
    QVERIFY(quarantine.add(path, "PHPEvalBackdoor"));
    QVERIFY(writeBytes(path, "the site's new file"));

    QString error;
    QVERIFY(!quarantine.restore(quarantine.entries().first().id, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(bytesOf(path), QByteArray("the site's new file"));
    QCOMPARE(quarantine.entries().size(), 1); // still there to restore elsewhere or delete
    const QByteArray data = QFile::encodeName(quarantine.folder() + '/' + quarantine.entries().first().id);
    QCOMPARE(statOf(data).st_mode & 07777, mode_t(0));
}

void TestQuarantine::linkIsNotMoved()
{
    QTemporaryDir root;
    const QByteArray target = QFile::encodeName(root.filePath("target.php"));
    const QByteArray link = QFile::encodeName(root.filePath("link.php"));
    QVERIFY(writeBytes(target, "content"));
    QCOMPARE(::symlink(target.constData(), link.constData()), 0);
    Quarantine quarantine(root.filePath("q"));
    QString error;
    QVERIFY(!quarantine.add(link, "PHPEvalBackdoor", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(S_ISLNK(statOf(link).st_mode));
    QCOMPARE(bytesOf(target), QByteArray("content"));
    QVERIFY(quarantine.entries().isEmpty());
}

void TestQuarantine::deleteForGood()
{
    QTemporaryDir root;
    const QByteArray path = QFile::encodeName(root.filePath("x.php"));
    QVERIFY(writeBytes(path, "backdoor"));
    Quarantine quarantine(root.filePath("q"));
    QVERIFY(quarantine.add(path, "PHPEvalBackdoor"));
    QVERIFY(quarantine.remove(quarantine.entries().first().id));
    QVERIFY(quarantine.entries().isEmpty());
    QVERIFY(QDir(quarantine.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!exists(path));
}

void TestQuarantine::acrossFileSystems()
{
    TmpfsMount other(QStringLiteral("4m"));
    if (!other.mounted())
        QSKIP("no tmpfs can be mounted here");
    QTemporaryDir root;
    const QByteArray path = QFile::encodeName(root.filePath("x.php"));
    const QByteArray content(100000, 'a');
    QVERIFY(writeBytes(path, content));
    QCOMPARE(::chmod(path.constData(), 0604), 0);
    Quarantine quarantine(other.path() + "/q");
    QString error;
    QVERIFY2(quarantine.add(path, "PHPEvalBackdoor", &error), qPrintable(error));
    QVERIFY(!exists(path));
    QVERIFY2(quarantine.restore(quarantine.entries().first().id, &error), qPrintable(error));
    QCOMPARE(bytesOf(path), content);
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(0604));
}

void TestQuarantine::failedCopyKeepsTheOriginal()
{
    TmpfsMount small(QStringLiteral("64k"));
    if (!small.mounted())
        QSKIP("no tmpfs can be mounted here");
    QTemporaryDir root;
    const QByteArray path = QFile::encodeName(root.filePath("big.php"));
    const QByteArray content(512 * 1024, 'b'); // more than the quarantine's file system holds
    QVERIFY(writeBytes(path, content));
    Quarantine quarantine(small.path() + "/q");
    QString error;
    QVERIFY(!quarantine.add(path, "PHPEvalBackdoor", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(bytesOf(path), content);
    QVERIFY(quarantine.entries().isEmpty());
    QVERIFY(QDir(quarantine.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestQuarantine)
#include "tst_quarantine.moc"
