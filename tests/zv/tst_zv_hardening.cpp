// The engine against hostile file systems and inputs: files swapped while
// they are read, decoding bombs, trees deeper and longer than the system's
// path limits, sparse files, a second scan in the same directory, targets
// that overlap, links into the kernel's pseudo file systems and report names
// that are not UTF-8.

#include "ZvTestSupport.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

namespace {

// Every test here plants this page as the one file the engine must confirm, and several compare
// its MD5 with the md5 column, so any change to its bytes changes those expected hashes too.
const QByteArray kEvalShell = "<?php @eval($_POST['k']); ?>\n";

// Removes a tree whatever its depth (QDir stops at the path limit).
struct TreeRemover
{
    QString path;
    // Runs rm -rf in a child process when the object goes out of scope, so the tree is removed
    // even when a QVERIFY returns early; declared after the QTemporaryDir, it is destroyed first
    // and leaves that directory nothing too deep to remove.
    ~TreeRemover() { QProcess::execute("rm", {"-rf", path}); }
};

QByteArray rawDeflate(const QByteArray& data)
{
    z_stream zs{};
    // Window bits of -15 give raw deflate with no zlib header or checksum, the format PHP's
    // gzinflate reads; level 9 and memLevel 9 ask for the strongest compression.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer for the whole input, so a single deflate call with Z_FINISH
    // can finish, and the resize below trims the buffer to total_out.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A PHP file of about 20 KB whose nested gzinflate(base64_decode()) layers
// unfold to 64 texts of 8 MiB each: a layer that compresses a thousandfold,
// repeated in the layer above, which compresses as well.
QByteArray decodingBomb(quint32 seed)
{
    // 4500 bytes from a generator seeded with the caller's value: each seed gives a different
    // bomb, and the same seed always gives the same one. After base64 the noise is 6000
    // characters.
    QByteArray noise(4500, '\0');
    QRandomGenerator random(seed);
    for (char& c : noise)
        c = char(random.generate() & 0xFF);
    // The noisy head keeps the compressed layer from passing for text.
    QByteArray inner = "<?php /* " + noise.toBase64() + " */ eval(gzinflate(base64_decode('" +
                       rawDeflate("echo 1;\n").toBase64() + "')));\n";
    // "$a = 1;\n" is 8 bytes, so 1024 * 1024 copies make the 8 MiB text of one inner layer.
    inner += QByteArray("$a = 1;\n").repeated(1024 * 1024);
    const QByteArray call = "eval(gzinflate(base64_decode('" + rawDeflate(inner).toBase64() + "')));\n";
    // 64 copies of the same compressed call make the middle layer repetitive too, so its own
    // deflate shrinks it again; fully unfolded that is 64 × 8 MiB = 512 MiB.
    const QByteArray middle = "<?php\n" + call.repeated(64);
    return "<?php eval(gzinflate(base64_decode('" + rawDeflate(middle).toBase64() + "'))); ?>\n";
}

// Nested folders made by descriptor, below base; returns the folder at the bottom.
QByteArray makeDeepFolder(const QByteArray& base, int depth, const QByteArray& name)
{
    // Each level is created and opened relative to the descriptor of the one above, so no system
    // call sees a path longer than one name, and the tree can grow past PATH_MAX where a mkpath
    // would fail.
    int fd = open(base.constData(), O_RDONLY | O_DIRECTORY);
    QByteArray path = base;
    for (int i = 0; i < depth && fd >= 0; ++i) {
        // The mkdirat result is not checked; if it fails, the openat after it fails too, fd
        // becomes negative and the loop stops.
        mkdirat(fd, name.constData(), 0755);
        const int next = openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        // The text path grows with every level and is only returned, never passed to the kernel
        // here; callers compare it with the paths the engine records.
        path += "/" + name;
    }
    // An empty result marks a failed level, which the caller checks with isEmpty.
    if (fd < 0)
        return QByteArray();
    close(fd);
    return path;
}

bool writeDeepFile(const QByteArray& dir, const QByteArray& name, const QByteArray& data)
{
    // Relative to the folder's descriptor, which we reach piece by piece.
    int fd = open("/", O_RDONLY | O_DIRECTORY);
    // Splitting on '/' yields an empty first part for the leading slash and for any doubled slash,
    // and those are skipped; once fd is negative the remaining parts are skipped too, and the
    // check below returns false.
    for (const QByteArray& part : dir.split('/')) {
        if (part.isEmpty() || fd < 0)
            continue;
        const int next = openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    // O_TRUNC lets a rerun overwrite an earlier file of the same name.
    const int file = openat(fd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    close(fd);
    if (file < 0)
        return false;
    // A short write counts as failure, since the whole page must be on disk for the engine to find
    // it.
    const bool ok = write(file, data.constData(), size_t(data.size())) == data.size();
    close(file);
    return ok;
}

// Runs zv with arguments that QProcess cannot carry (bytes that are not
// UTF-8), and tells the engine's peak memory as the kernel counted it.
ZvRun runZvRaw(const QList<QByteArray>& args, const QString& workDir, long* peakKiB = nullptr)
{
    ZvRun r;
    int out[2];
    if (pipe(out) != 0)
        return r;
    const QByteArray dir = QFile::encodeName(workDir);
    // argv is built before fork, so the child only calls dup2, close, chdir, execv and _exit and
    // allocates nothing; the pointers stay valid because args outlives the child's exec.
    std::vector<char*> argv{const_cast<char*>(ZV_BINARY)};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child's stdout goes to the pipe; stderr stays the test's own.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // The engine writes data.db into its working directory, which is why callers read
        // tmp.filePath("data.db") afterwards. Exit code 127 marks a failed chdir or exec.
        if (chdir(dir.constData()) != 0)
            _exit(127);
        execv(ZV_BINARY, argv.data());
        _exit(127);
    }
    // The parent must close its copy of the write end, or the read loop below would never see end
    // of file after the child exits.
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        r.out.append(buffer, int(n));
    close(out[0]);
    int status = 0;
    struct rusage usage = {};
    // wait4 also returns the child's resource usage; on Linux ru_maxrss is its peak resident set
    // in kilobytes.
    wait4(pid, &status, 0, &usage);
    if (peakKiB)
        *peakKiB = usage.ru_maxrss;
    r.finished = true;
    // A child ended by a signal gets code -1, which no test here expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

class TestZvHardening : public QObject
{
    Q_OBJECT

private slots:
    void fileSwappedForDeviceIsNotReadForEver();
    void decodingBombsStayWithinMemory();
    void deepTreesAreWalked_data();
    void deepTreesAreWalked();
    void sparseFileIsScannedByItsHead_data();
    void sparseFileIsScannedByItsHead();
    void secondScanIsRefused();
    void eachFileOnce_data();
    void eachFileOnce();
    void systemLinksAreNotFollowed();
    void reportNameIsNotChanged();
};

// IN_CLOSE_NOWRITE fires when a descriptor opened without write access is closed, which here marks
// the end of the engine's first read of big.php.
void TestZvHardening::fileSwappedForDeviceIsNotReadForEver()
{
    // The moment the engine has read the file, it becomes a link to an
    // endless device. Reading it again by name would never end.
    QTemporaryDir tmp;
    const QString www = tmp.filePath("www");
    // The shell is followed by 9 MiB of spaces, so the file is larger than 9 MiB.
    QByteArray big = kEvalShell + QByteArray(9 * 1024 * 1024, ' ');
    QVERIFY(writeFile(www + "/big.php", big));
    const QByteArray file = QFile::encodeName(www + "/big.php");
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, file.constData(), IN_CLOSE_NOWRITE) >= 0);

    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start(ZV_BINARY, {"scan", www});
    QVERIFY(p.waitForStarted());
    pollfd pfd{watch, POLLIN, 0};
    // Waits up to 60 s for that close event; the result is checked only after the process has been
    // dealt with.
    const bool closed = poll(&pfd, 1, 60000) == 1;
    if (closed) {
        const QByteArray link = QFile::encodeName(www + "/.swap");
        // The link is made under a spare name and renamed over big.php, so the name turns from
        // regular file to link in one step and is never missing.
        QVERIFY(symlink("/dev/zero", link.constData()) == 0);
        QVERIFY(rename(link.constData(), file.constData()) == 0);
    }
    close(watch);
    // On timeout the engine is killed before any QVERIFY can return, so a hanging engine never
    // outlives the test.
    const bool finished = p.waitForFinished(60000);
    if (!finished)
        p.kill();
    QVERIFY(closed);
    QVERIFY2(finished, "the engine read the swapped file for ever");
    QCOMPARE(p.exitCode(), 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    // The hash must be that of the original bytes, showing the recorded md5 came from what was
    // read before the swap and not from /dev/zero.
    QCOMPARE(rows[0].md5, QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
}

void TestZvHardening::decodingBombsStayWithinMemory()
{
    QTemporaryDir tmp;
    // Seeds 1 to 3 give three distinct bombs.
    for (quint32 i = 0; i < 3; ++i)
        QVERIFY(writeFile(tmp.filePath(QString("www/bomb%1.php").arg(i)), decodingBomb(i + 1)));
    // Each file on disk stays under 32 KiB, so the memory cap below is tested against an input
    // that unfolds to many thousand times its size.
    QVERIFY(QFileInfo(tmp.filePath("www/bomb0.php")).size() < 32 * 1024);
    long peakKiB = 0;
    // runZvRaw is used here for the peak memory it reads from wait4.
    const ZvRun r = runZvRaw({"deepscan", QFile::encodeName(tmp.filePath("www"))}, tmp.path(), &peakKiB);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    qInfo("engine peak: %ld KiB", peakKiB);
    QVERIFY(peakKiB > 0);
    // The cap of 256 MiB is half of the 512 MiB that a single bomb unfolds to.
    QVERIFY2(peakKiB < 256 * 1024, qPrintable(QString("peak %1 KiB").arg(peakKiB)));
    // What the decoding found before it stopped is kept.
    QCOMPARE(readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size() +
                 readRows(tmp.filePath("data.db"), ResultsSchema::kSuspiciousTable).size(),
             size_t(3));
}

void TestZvHardening::deepTreesAreWalked_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("nameLength");
    QTest::newRow("300 folders deep") << "scan" << 300 << 1;
    // 2000 folders of one letter add 2000 × 2 = 4000 bytes of path.
    QTest::newRow("2000 folders deep, deepscan") << "deepscan" << 2000 << 1;
    // 40 names of 120 bytes add 40 × 121 = 4840 bytes with slashes, above the 4096-byte limit.
    QTest::newRow("path longer than 4096 bytes") << "scan" << 40 << 120;
    // 120 names of 250 bytes add 120 × 251 = 30120 bytes; each name stays below the 255-byte name
    // limit.
    QTest::newRow("path of 30000 bytes, deepscan") << "deepscan" << 120 << 250;
}

void TestZvHardening::deepTreesAreWalked()
{
    QFETCH(QString, mode);
    QFETCH(int, depth);
    QFETCH(int, nameLength);
    QTemporaryDir tmp;
    const TreeRemover remover{tmp.filePath("www")};
    QDir().mkpath(tmp.filePath("www"));
    // top.php is harmless and makes the files count 2, so the walk must have reached both the top
    // and the bottom of the tree.
    writeFile(tmp.filePath("www/top.php"), "<?php echo 'top';\n");
    const QByteArray bottom =
        makeDeepFolder(QFile::encodeName(tmp.filePath("www")), depth, QByteArray(nameLength, 'd'));
    QVERIFY(!bottom.isEmpty());
    QVERIFY(writeDeepFile(bottom, "shell.php", kEvalShell));
    const ZvRun r = runZv({mode, tmp.filePath("www")}, tmp.path());
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    // Both path columns must hold the full text path, although it may be longer than any path the
    // kernel accepts.
    QCOMPARE(rows[0].rawpath, bottom + "/shell.php");
    QCOMPARE(rows[0].filepath, bottom + "/shell.php");
    QCOMPARE(rows[0].md5, QCryptographicHash::hash(kEvalShell, QCryptographicHash::Md5).toHex());
    QCOMPARE(readInfo(tmp.filePath("data.db"), "files"), QByteArray("2"));
    QCOMPARE(readInfo(tmp.filePath("data.db"), "unreadable"), QByteArray("0"));
}

void TestZvHardening::sparseFileIsScannedByItsHead_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("scan") << "scan";
    QTest::newRow("deepscan") << "deepscan";
}

void TestZvHardening::sparseFileIsScannedByItsHead()
{
    // 1 TiB, nearly all of it a hole: reading it all would take hours.
    QFETCH(QString, mode);
    QTemporaryDir tmp;
    // 1 << 40 is 1 TiB, 1099511627776 bytes.
    const qint64 size = qint64(1) << 40;
    {
        QVERIFY(writeFile(tmp.filePath("www/huge.php"), kEvalShell));
        QFile f(tmp.filePath("www/huge.php"));
        // Growing the file with resize leaves a hole after the shell; the hole reads back as
        // zeros, which the expected hash below feeds in.
        QVERIFY(f.resize(size));
    }
    // The extra "//" gives small.php a different MD5, so the two rows cannot be mixed up.
    QVERIFY(writeFile(tmp.filePath("www/small.php"), kEvalShell + "//"));
    const ZvRun r = runZv({mode, tmp.filePath("www")}, tmp.path(), false,
                          QProcessEnvironment::systemEnvironment(), 120000);
    QVERIFY2(r.finished, "the scan stalled on the sparse file");
    QCOMPARE(r.code, 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(2));
    // The large file's md5hash: the MD5 of its first 64 MiB, "+" and its size;
    // a file of normal size keeps the plain MD5 of all of it.
    QCryptographicHash head(QCryptographicHash::Md5);
    head.addData(kEvalShell);
    // Shell bytes plus zeros up to 64 × 1024 × 1024 = 67108864 bytes; the expected md5 is that
    // hex, "+" and 1099511627776.
    head.addData(QByteArray(64 * 1024 * 1024 - kEvalShell.size(), '\0'));
    for (const ZvRow& row : rows) {
        if (row.filepath.endsWith("/huge.php"))
            QCOMPARE(row.md5, head.result().toHex() + "+" + QByteArray::number(size));
        else
            QCOMPARE(row.md5, QCryptographicHash::hash(kEvalShell + "//", QCryptographicHash::Md5).toHex());
    }
}

void TestZvHardening::secondScanIsRefused()
{
    QTemporaryDir tmp;
    for (int i = 0; i < 5; ++i)
        writeFile(tmp.filePath(QString("www/a/shell%1.php").arg(i)), kEvalShell + QByteArray::number(i));
    // 6000 files of 1500 bytes in 30 folders (i % 30) keep the first deepscan running while the
    // second is started; firstStillRan checks that it did.
    for (int i = 0; i < 6000; ++i)
        writeFile(tmp.filePath(QString("www/b/%1/p%2.php").arg(i % 30).arg(i)), QByteArray(1500, 'a'));
    writeFile(tmp.filePath("other/x.php"), kEvalShell);
    const QString db = tmp.filePath("data.db");

    QProcess first;
    first.setWorkingDirectory(tmp.path());
    first.start(ZV_BINARY, {"deepscan", tmp.filePath("www")});
    QVERIFY(first.waitForStarted());
    // Polls every 2 ms until the first scan has created data.db or has stopped, so the second scan
    // starts only once the first holds its database.
    while (!QFile::exists(db) && first.state() != QProcess::NotRunning)
        QTest::qWait(2);
    struct stat before;
    // The inode is recorded to show later that the refused scan did not replace the file.
    QVERIFY(stat(QFile::encodeName(db).constData(), &before) == 0);

    // A second scan that waited for the first would run past this 5 s limit and fail the
    // second.finished check.
    const ZvRun second = runZv({"scan", tmp.filePath("other")}, tmp.path(), false,
                               QProcessEnvironment::systemEnvironment(), 5000);
    // The state is read right after the second run and before waiting, which proves the two runs
    // overlapped.
    const bool firstStillRan = first.state() != QProcess::NotRunning;
    QVERIFY(first.waitForFinished(120000));
    QVERIFY2(firstStillRan, "the first scan ended too soon to test against");
    QVERIFY(second.finished);
    // The refusal is exit code 8 with one line of output whose text before the first ':' is the
    // Busy reason.
    QCOMPARE(second.code, 8);
    QCOMPARE(second.outLines().size(), 1);
    QCOMPARE(QString::fromUtf8(second.lastLine().left(second.lastLine().indexOf(':'))),
             reasonText(ExitCode::Busy));
    // The first scan's file was left alone and holds its own results.
    struct stat after;
    QVERIFY(stat(QFile::encodeName(db).constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(readRows(db, ResultsSchema::kConfirmedTable).size(), size_t(5));
    // The targets entry still names the first scan's folder, not other.
    QCOMPARE(readInfo(db, "targets"), QFile::encodeName(tmp.filePath("www")));
    // Once the first is over, the next scan runs.
    QCOMPARE(runZv({"scan", tmp.filePath("other")}, tmp.path()).code, 0);
}

void TestZvHardening::eachFileOnce_data()
{
    QTest::addColumn<QStringList>("targets");
    // "@" stands for the temporary directory and is replaced inside the test.
    QTest::newRow("file twice") << QStringList{"@/www/a.php", "@/www/a.php"};
    QTest::newRow("file, then its folder") << QStringList{"@/www/a.php", "@/www"};
    QTest::newRow("folder, then a file in it") << QStringList{"@/www", "@/www/a.php"};
    QTest::newRow("folder, then a file deeper in it") << QStringList{"@/www", "@/www/sub/b.php"};
    // Two absolute spellings and one relative one of the same a.php; none names the folder, so one
    // file is expected.
    QTest::newRow("one file by two spellings")
        << QStringList{"@/www/a.php", "@/www/sub/../a.php", "www/./a.php"};
    // alias links to www, so alias/a.php and www/a.php are one file, and the expected count is
    // that of the folder alone.
    QTest::newRow("file through a linked folder") << QStringList{"@/alias/a.php", "@/www"};
}

void TestZvHardening::eachFileOnce()
{
    QFETCH(QStringList, targets);
    QTemporaryDir tmp;
    writeFile(tmp.filePath("www/a.php"), kEvalShell);
    writeFile(tmp.filePath("www/sub/b.php"), "<?php system($_GET['c']); ?>\n");
    QVERIFY(QFile::link(tmp.filePath("www"), tmp.filePath("alias")));
    for (QString& t : targets)
        t.replace("@", tmp.path());
    for (const QString& mode : {QString("scan"), QString("deepscan")}) {
        const ZvRun r = runZv(QStringList{mode} + targets, tmp.path());
        QCOMPARE(r.code, 0);
        const bool wholeFolder = targets.contains(tmp.filePath("www"));
        const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
        QCOMPARE(int(rows.size()), wholeFolder ? 2 : 1);
        QCOMPARE(readInfo(tmp.filePath("data.db"), "files"), wholeFolder ? QByteArray("2") : QByteArray("1"));
    }
}

void TestZvHardening::systemLinksAreNotFollowed()
{
    QTemporaryDir tmp;
    const QString www = tmp.filePath("www");
    writeFile(www + "/a.php", kEvalShell);
    // Links to /proc, /sys and /dev, to single files inside them, and a chain of ten ".." steps
    // that reaches /proc/self as long as www is at most ten levels deep, since ".." at the root
    // stays at the root.
    const QStringList links[] = {{"/proc", "proc"},
                                 {"/sys", "sys"},
                                 {"/dev", "dev"},
                                 {"/dev/zero", "zero.php"},
                                 {"/proc/self/environ", "environ.php"},
                                 {"/proc/self/mem", "mem.php"},
                                 {"../../../../../../../../../../proc/self", "self"}};
    for (const QStringList& l : links)
        QVERIFY(QFile::link(l[0], www + "/" + l[1]));
    for (const QString& mode : {QString("scan"), QString("deepscan")}) {
        const ZvRun r =
            runZv({mode, www}, tmp.path(), false, QProcessEnvironment::systemEnvironment(), 60000);
        QVERIFY2(r.finished, "the engine went into a pseudo file system");
        QCOMPARE(r.code, 0);
        // A files count of 1 means only a.php was counted and none of the links.
        QCOMPARE(readInfo(tmp.filePath("data.db"), "files"), QByteArray("1"));
        QCOMPARE(readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size(), size_t(1));
    }
}

void TestZvHardening::reportNameIsNotChanged()
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("www/a.php"), kEvalShell);
    // The report step reads the results this scan leaves in the same directory.
    QCOMPARE(runZv({"scan", tmp.filePath("www")}, tmp.path()).code, 0);
    // The name ends in the bytes 0xFF 0xFE, which are not valid UTF-8, so QProcess cannot pass it
    // and runZvRaw does.
    const QByteArray name = QFile::encodeName(tmp.filePath("out")) + "/r\xff\xfe";
    QDir().mkpath(tmp.filePath("out"));
    for (const char* type : {"csv", "doc", "pdf"}) {
        const ZvRun r = runZvRaw({"report", "-t", type, "-o", name}, tmp.path());
        QVERIFY(r.finished);
        // Written under exactly that name, or refused; never under another.
        const QStringList written = QDir(tmp.filePath("out")).entryList(QDir::Files);
        if (r.code == 0) {
            // access is given the raw bytes plus the extension, so a name re-encoded in any way
            // would not match.
            QVERIFY(access((name + "." + type).constData(), F_OK) == 0);
            QCOMPARE(written.size(), 1);
            // The written file is removed so that the next type again expects exactly one entry.
            QFile::remove(tmp.filePath("out/") + written.first());
        } else {
            // A refusal must be exit code 2 and leave out empty.
            QCOMPARE(r.code, 2);
            QVERIFY2(written.isEmpty(), qPrintable(written.join(", ")));
        }
    }
}

QTEST_GUILESS_MAIN(TestZvHardening)
#include "tst_zv_hardening.moc"
