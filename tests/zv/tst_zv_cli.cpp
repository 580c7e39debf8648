// The command-line contract of the real zv binary: exit codes and failure
// reasons, progress lines, version output, data.db handling and bad input.

#include "ZvTestSupport.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// The sample script every test plants as the thing to be found; tests that expect one confirmed
// row rely on the binary flagging exactly this content, and its MD5 is compared byte for byte, so
// changing it changes those expectations.
const QByteArray kEvalShell = "<?php @eval($_POST['k']); ?>\n";

// Gives a directory read, write and search rights for every user, so an engine run under another
// account can still walk into it and write its results there.
void makeWorldWritable(const QString& dir)
{
    chmod(QFile::encodeName(dir).constData(), 0777);
}

} // namespace

// Each private slot is a Qt Test case run against the built zv binary; each _data slot fills a
// table, and the matching slot runs once per row of it.
class TestZvCli : public QObject
{
    Q_OBJECT

private slots:
    void failures_data();
    void failures();
    void missingTargetKeepsLastResults();
    void progressLines_data();
    void progressLines();
    void version();
    void specialFilesAreHandled();
    void unreadableEntriesAreSkipped();
    void nonUtf8NameIsReportedReadably();
    void paddedShellIsFoundByItsHead();
    void staleWalIsNotReplayed();
    void everyScanStartsFresh();
    void targetsAreStoredAbsoluteAndClean();
    void concurrentReaderAlwaysReads();
    void evidence_data();
    void evidence();
    void analysisEvidence_data();
    void analysisEvidence();
};

void TestZvCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");

    // Every command-line error gives status 2 and one shared reason text, so the rows with code 2
    // differ only in which argument is wrong.
    QTest::newRow("no command") << QStringList{} << "" << 2 << reasonText(ExitCode::BadCommandLine);
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "" << 2
                                     << reasonText(ExitCode::BadCommandLine);
    QTest::newRow("scan without folder")
        << QStringList{"scan"} << "" << 2 << reasonText(ExitCode::BadCommandLine);
    QTest::newRow("scan of an empty folder name")
        << QStringList{"scan", ""} << "" << 2 << reasonText(ExitCode::BadCommandLine);
    // deepscan takes several targets; one empty name next to a valid one is enough to reject the
    // whole command line.
    QTest::newRow("deepscan with an empty folder name")
        << QStringList{"deepscan", "@/www", ""} << "" << 2 << reasonText(ExitCode::BadCommandLine);
    QTest::newRow("report bad type") << QStringList{"report", "-t", "xls", "-o", "r"} << "db" << 2
                                     << reasonText(ExitCode::BadCommandLine);
    QTest::newRow("report without name")
        << QStringList{"report", "-t", "pdf"} << "db" << 2 << reasonText(ExitCode::BadCommandLine);
    QTest::newRow("version with argument")
        << QStringList{"version", "x"} << "" << 2 << reasonText(ExitCode::BadCommandLine);
    // Status 3 is for a target that does not exist; the deepscan row checks the same status when
    // none of the given targets exists.
    QTest::newRow("missing target") << QStringList{"scan", "@/nope"} << "" << 3
                                    << reasonText(ExitCode::NoTarget);
    QTest::newRow("missing targets, deep")
        << QStringList{"deepscan", "@/nope", "@/gone"} << "" << 3 << reasonText(ExitCode::NoTarget);
    // With data.db already a non-empty directory, the database cannot be created, and the run must
    // end with status 4.
    QTest::newRow("data.db not creatable")
        << QStringList{"scan", "@/www"} << "dbdir" << 4 << reasonText(ExitCode::Database);
    // A scan that finds data.db.lock held must return 8, and failures() also checks that it leaves
    // data.db uncreated.
    QTest::newRow("scan while another scan runs")
        << QStringList{"scan", "@/www"} << "locked" << 8 << reasonText(ExitCode::Busy);
    QTest::newRow("broken rules") << QStringList{"scan", "@/www"} << "badrules" << 5
                                  << reasonText(ExitCode::Rules);
    // With no setup there is no data.db at all, and with "garbage" the file is not a database;
    // both are input failures (status 6), kept apart from output failures (status 7).
    QTest::newRow("report without data.db")
        << QStringList{"report", "-t", "csv", "-o", "r"} << "" << 6 << reasonText(ExitCode::ReportInput);
    QTest::newRow("report on a file that is no database")
        << QStringList{"report", "-t", "pdf", "-o", "r"} << "garbage" << 6
        << reasonText(ExitCode::ReportInput);
    QTest::newRow("report into a missing folder")
        << QStringList{"report", "-t", "csv", "-o", "@/no/such/dir/r"} << "db" << 7
        << reasonText(ExitCode::ReportOutput);
    QTest::newRow("pdf into a missing folder") << QStringList{"report", "-t", "pdf", "-o", "@/no/such/dir/r"}
                                               << "db" << 7 << reasonText(ExitCode::ReportOutput);
}

void TestZvCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, setup);
    QFETCH(int, code);
    QFETCH(QString, reason);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString work = tmp.filePath("app");
    QDir().mkpath(work);
    writeFile(tmp.filePath("www/a.php"), kEvalShell);
    // Replaces each "@" with the temporary path, so "@/www" becomes the planted folder and
    // "@/nope" a path that cannot exist yet.
    for (QString& a : args)
        a.replace("@", tmp.path());
    // A copy of the current environment, so the "badrules" setup can add ZV_RULES for this one run
    // only.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (setup == "db") {
        // The "db" rows need a real data.db before the report command can be tested, and the scan
        // that makes it must itself succeed.
        QCOMPARE(runZv({"scan", tmp.filePath("www")}, work).code, 0);
    } else if (setup == "dbdir") {
        QDir().mkpath(work + "/data.db/inside");
    } else if (setup == "badrules") {
        writeFile(tmp.filePath("rules/bad.yar"), "rule broken { condition: nosuchthing }\n");
        env.insert("ZV_RULES", tmp.filePath("rules"));
    } else if (setup == "garbage") {
        writeFile(work + "/data.db", QByteArray(4096, 'x'));
    }
    // The lock a running scan holds on its directory.
    int lock = -1;
    // O_CLOEXEC keeps the descriptor out of the zv child process, so only this test holds the lock
    // and zv must see it as taken.
    if (setup == "locked") {
        lock =
            open(QFile::encodeName(work + "/data.db.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Without LOCK_NB, flock waits until the lock is granted; in a fresh folder nothing else
        // holds it, so the call returns at once.
        QVERIFY(lock >= 0 && flock(lock, LOCK_EX) == 0);
    }

    // The lock stays held for the whole run and is released only after zv has exited.
    const ZvRun r = runZv(args, work, false, env);
    if (lock >= 0)
        close(lock);
    // If the run did not finish on its own, its exit code would say nothing, so this is checked
    // before the code.
    QVERIFY(r.finished);
    QCOMPARE(r.code, code);
    // For the locked case, and for command-line errors with no setup, zv must stop before opening
    // the database; a data.db here means it acted on a command it should have refused.
    if (setup == "locked" || (code == 2 && setup.isEmpty()))
        QVERIFY(!QFile::exists(work + "/data.db")); // nothing was touched
    // The front end shows the text before the first ":" of the last output.
    const QByteArray last = r.lastLine();
    // For a line "R: detail" this takes "R". With no colon, indexOf gives -1 and left(-1) returns
    // the whole line, which the next check then rejects.
    QCOMPARE(QString::fromUtf8(last.left(last.indexOf(':'))), reason);
    // Requires ": " after at least one character and at least one character after it, so the
    // detail is never empty: "R: a" passes, while "R: " and ": a" fail.
    QVERIFY2(last.indexOf(": ") > 0 && last.size() > last.indexOf(": ") + 2, last.constData());
    // Exactly one line on standard output, so a failure prints its reason and no progress lines.
    QCOMPARE(r.outLines().size(), 1);
    // The missing-target message must name the path, either the full temporary path or at least
    // its "/nope" tail.
    if (code == 3)
        QVERIFY2(last.contains(QFile::encodeName(tmp.filePath("nope"))) || last.contains("/nope"), last);
}

// A run that fails on a missing target must not clear data.db; the single confirmed row from the
// first scan must still be there afterwards.
void TestZvCli::missingTargetKeepsLastResults()
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("www/a.php"), kEvalShell);
    QCOMPARE(runZv({"scan", tmp.filePath("www")}, tmp.path()).code, 0);
    QCOMPARE(readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size(), size_t(1));
    QCOMPARE(runZv({"scan", tmp.filePath("gone")}, tmp.path()).code, 3);
    QCOMPARE(readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size(), size_t(1));
}

// Runs both modes over 600 files, and scan over the one-file and empty-folder edge cases, where
// the bar has the fewest steps.
void TestZvCli::progressLines_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("files");
    QTest::newRow("scan, many files") << "scan" << 600;
    QTest::newRow("deepscan, many files") << "deepscan" << 600;
    QTest::newRow("scan, one file") << "scan" << 1;
    QTest::newRow("scan, empty folder") << "scan" << 0;
}

// Plants files across seven subfolders, with every fiftieth one the sample script and the rest
// harmless echo pages, then checks the progress stream and the count of confirmed rows.
void TestZvCli::progressLines()
{
    QFETCH(QString, mode);
    QFETCH(int, files);
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("www"));
    // File i goes to www/d(i mod 7)/f(i).php; with 600 files, i = 0, 50, …, 550 are shells, 12 in
    // all.
    for (int i = 0; i < files; ++i)
        writeFile(tmp.filePath(QString("www/d%1/f%2.php").arg(i % 7).arg(i)),
                  i % 50 == 0 ? kEvalShell
                              : QByteArray("<?php echo 'page ") + QByteArray::number(i) + "';\n");
    const ZvRun r = runZv({mode, tmp.filePath("www")}, tmp.path());
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    // Nothing but "N%" lines, never decreasing, from 0 to 100, 100 once at the end.
    const QRegularExpression line(QRegularExpression::anchoredPattern("([0-9]{1,3})%"));
    const auto lines = r.outLines();
    // Even the empty folder must print at least two lines: the opening "0%" and the closing
    // "100%".
    QVERIFY(lines.size() >= 2);
    int previous = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = line.match(QString::fromUtf8(lines[i]));
        QVERIFY2(m.hasMatch(), lines[i].constData());
        const int value = m.captured(1).toInt();
        // The value must be strictly greater than the one before, so a repeated percentage also
        // fails; previous starts at -1, so the first line may be 0.
        QVERIFY2(value > previous, lines[i].constData());
        QVERIFY(value <= 100);
        // 100 may appear only on the last line, so the engine cannot report done and then go on
        // printing.
        QVERIFY(value < 100 || i == lines.size() - 1);
        previous = value;
    }
    QCOMPARE(lines.first(), QByteArray("0%"));
    QCOMPARE(lines.last(), QByteArray("100%"));
    // (files + 49) / 50 is the number of indices divisible by 50: 600 gives 12, 1 gives 1 (index 0
    // is a shell), and 0 gives 0.
    QCOMPARE(int(readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size()),
             (files + 49) / 50);
}

// Runs version twice in the same folder; the output must be two lines, a three-part dotted number
// and then 32 lowercase letters or digits, and both runs must print identical bytes.
void TestZvCli::version()
{
    QTemporaryDir tmp;
    const ZvRun a = runZv({"version"}, tmp.path());
    const ZvRun b = runZv({"version"}, tmp.path());
    QCOMPARE(a.code, 0);
    const auto lines = a.outLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(QRegularExpression("^[0-9]+\\.[0-9]+\\.[0-9]+$").match(QString::fromUtf8(lines[0])).hasMatch());
    QVERIFY(QRegularExpression("^[a-z0-9]{32}$").match(QString::fromUtf8(lines[1])).hasMatch());
    QCOMPARE(b.out, a.out); // the same machine gives the same identifier
}

void TestZvCli::specialFilesAreHandled()
{
    QTemporaryDir tmp;
    const QString www = tmp.filePath("www");
    writeFile(www + "/site/shell.php", kEvalShell);
    // A FIFO named like a script: opening it would block for ever.
    QVERIFY(mkfifo(QFile::encodeName(www + "/site/pipe.php").constData(), 0644) == 0);
    // Link loops: a folder linking to its parent and to itself, two links to one folder.
    QVERIFY(QFile::link(www + "/site", www + "/site/loop"));
    // www/site/up points back at www, so following it leads into site again; a walk that follows
    // links without remembering visited folders would never end.
    QVERIFY(QFile::link(www, www + "/site/up"));
    QVERIFY(QFile::link(www + "/site", www + "/alias"));
    // A link to a target that does not exist, named .php like a script, must not make the scan
    // fail or add a row.
    QVERIFY(QFile::link(www + "/nowhere", www + "/site/dangling.php"));
    for (const QString& mode : {QString("scan"), QString("deepscan")}) {
        const ZvRun r =
            runZv({mode, www}, tmp.path(), false, QProcessEnvironment::systemEnvironment(), 60000);
        QVERIFY2(r.finished, "the engine hung");
        QCOMPARE(r.code, 0);
        const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
        QCOMPARE(rows.size(), size_t(1)); // the shell once, whatever way leads to it
        QVERIFY(rows[0].filepath.endsWith("/shell.php"));
        QVERIFY(rows[0].filepath.startsWith(QFile::encodeName(www)));
        // The stored hash must equal the MD5 of the planted bytes, so it is taken over the file's
        // content.
        QCOMPARE(rows[0].md5, QCryptographicHash::hash(kEvalShell, QCryptographicHash::Md5).toHex());
    }
}

// Plants one readable shell, one inside a folder with mode 0000 and one file with mode 0000. It
// then requires only the readable one in data.db, both unreadable names on standard error, an
// "unreadable" count of 1, and a normal end at 100%.
void TestZvCli::unreadableEntriesAreSkipped()
{
    QTemporaryDir tmp;
    // Opens the temporary folder to everyone, so an engine running as another user can reach www
    // and app below it.
    makeWorldWritable(tmp.path());
    const QString www = tmp.filePath("www");
    writeFile(www + "/open/shell.php", kEvalShell);
    writeFile(www + "/closed/hidden.php", kEvalShell);
    writeFile(www + "/secret.php", kEvalShell);
    // Mode 0000 removes read and search rights, so a non-root user can neither list nor enter
    // closed.
    chmod(QFile::encodeName(www + "/closed").constData(), 0000);
    chmod(QFile::encodeName(www + "/secret.php").constData(), 0000);
    const QString work = tmp.filePath("app");
    QDir().mkpath(work);
    makeWorldWritable(work);
    // As root permissions do not apply, so the engine runs as nobody then,
    // from a copy that nobody may run wherever the build tree lies (the
    // rules are compiled in, so the copy stands alone).
    const QString engine = work + "/zv";
    // The copy lives in app, which was opened to all users, so another account can reach and run
    // it.
    QVERIFY(QFile::copy(ZV_BINARY, engine));
    QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOther | QFile::ReadOther);
    const ZvRun r =
        runZv({"scan", www}, work, runningAsRoot(), QProcessEnvironment::systemEnvironment(), 60000, engine);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    const auto rows = readRows(work + "/data.db", ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(rows[0].filepath.endsWith("/open/shell.php"));
    QVERIFY2(r.err.contains("closed") && r.err.contains("secret.php"), r.err);
    // The front end tells how many folders could not be read.
    QCOMPARE(readInfo(work + "/data.db", "unreadable"), QByteArray("1"));
    QCOMPARE(r.outLines().last(), QByteArray("100%"));
}

// Creates a file whose name holds the bytes 0xFF and 0xFE, which are not valid UTF-8, using fopen
// on the raw bytes so no Qt name encoding touches them, then checks both stored forms of its path.
void TestZvCli::nonUtf8NameIsReportedReadably()
{
    QTemporaryDir tmp;
    const QByteArray dir = QFile::encodeName(tmp.filePath("www"));
    QDir().mkpath(tmp.filePath("www"));
    const QByteArray rawName = dir + "/sh\xff\xfe"
                                     "ll.php";
    FILE* f = fopen(rawName.constData(), "wb");
    QVERIFY(f);
    fwrite(kEvalShell.constData(), 1, size_t(kEvalShell.size()), f);
    fclose(f);
    QCOMPARE(runZv({"scan", tmp.filePath("www")}, tmp.path()).code, 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    // Shown as valid UTF-8 with the stray bytes spelled out; the exact bytes beside it.
    QCOMPARE(rows[0].filepath, dir + "/sh\\xFF\\xFEll.php");
    // Decoding to a QString and encoding back gives the same bytes only if filepath is already
    // valid UTF-8.
    QCOMPARE(QString::fromUtf8(rows[0].filepath).toUtf8(), rows[0].filepath);
    // rawpath must equal the name exactly as it was passed to fopen.
    QCOMPARE(rows[0].rawpath, rawName);
}

void TestZvCli::paddedShellIsFoundByItsHead()
{
    // A shell padded past the size limit is still scanned (its head) and
    // reported with the MD5 of the whole file.
    QTemporaryDir tmp;
    // The file is the sample script, then 9 MiB of spaces, then a closing tag, so the marker sits
    // only at the very start of the file.
    QByteArray big = kEvalShell;
    big += QByteArray(9 * 1024 * 1024, ' ');
    big += "?>\n";
    QVERIFY(writeFile(tmp.filePath("www/padded.php"), big));
    QCOMPARE(runZv({"scan", tmp.filePath("www")}, tmp.path()).code, 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    // The expected hash covers all of big, so a hash over only the scanned head would not match.
    QCOMPARE(rows[0].md5, QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
}

// Places a WAL and a shared-memory file, taken from an earlier database holding a row in tbl_b,
// next to a data.db path with no main file, plus a stale rollback journal. A scan of an empty
// folder must then leave no confirmed rows and remove the journal.
void TestZvCli::staleWalIsNotReplayed()
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("www"));
    const QString db = tmp.filePath("data.db");
    // A WAL left behind by an earlier run that held a detection.
    {
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
        // wal_autocheckpoint=0 keeps the insert in the -wal file instead of moving it into the
        // main file, so the WAL still carries the row when it is copied.
        sqlite3_exec(
            h,
            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
            "CREATE TABLE tbl_b(id INTEGER PRIMARY KEY, md5hash TEXT, filepath TEXT, description TEXT);"
            "INSERT INTO tbl_b(md5hash, filepath, description) VALUES('x','/ghost.php','PHPGhost-x');",
            nullptr, nullptr, nullptr);
        // The copies are taken while the connection is still open, since closing the last
        // connection normally checkpoints the WAL and deletes it.
        QFile::copy(db + "-wal", db + "-wal.keep");
        QFile::copy(db + "-shm", db + "-shm.keep");
        sqlite3_close(h);
    }
    QFile::remove(db); // what the front end does before a scan
    QFile::remove(db + "-wal");
    QFile::remove(db + "-shm");
    // The old WAL and shm files now sit beside a path with no main file, and the checks afterwards
    // require that their contents never reach the new database.
    QVERIFY(QFile::rename(db + "-wal.keep", db + "-wal"));
    QVERIFY(QFile::rename(db + "-shm.keep", db + "-shm"));
    writeFile(db + "-journal", "stale");
    QCOMPARE(runZv({"scan", tmp.filePath("www")}, tmp.path()).code, 0);
    // www is empty, so the scan itself adds no rows here.
    QCOMPARE(readRows(db, ResultsSchema::kConfirmedTable).size(), size_t(0));
    QVERIFY(!QFile::exists(db + "-journal"));
}

void TestZvCli::everyScanStartsFresh()
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("one/a.php"), kEvalShell);
    writeFile(tmp.filePath("two/b.php"), "<?php system($_GET['c']); ?>");
    QCOMPARE(runZv({"scan", tmp.filePath("one")}, tmp.path()).code, 0);
    QCOMPARE(runZv({"scan", tmp.filePath("two")}, tmp.path()).code, 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(rows[0].filepath.endsWith("/two/b.php"));
}

// Runs from the temporary folder with the relative target "www//sub/"; the stored path must be
// absolute, without the doubled or trailing slash, and resolved the way canonicalPath resolves it.
void TestZvCli::targetsAreStoredAbsoluteAndClean()
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("www/sub/a.php"), kEvalShell);
    // A relative target with a doubled and a trailing slash, as a user might type it.
    QCOMPARE(runZv({"scan", "www//sub/"}, tmp.path()).code, 0);
    const auto rows = readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable);
    QCOMPARE(rows.size(), size_t(1));
    // canonicalPath also resolves links in the temporary folder's own path, so the engine's stored
    // path must match that resolved form.
    QCOMPARE(QString::fromUtf8(rows[0].filepath), QDir(tmp.path()).canonicalPath() + "/www/sub/a.php");
}

// Starts a deepscan over 10 small shells in www/a and 12000 padding files spread over 40 folders
// of www/b. While it runs, the test opens data.db as a reader again and again; every count must
// succeed, and some rows must be visible while progress is still under 50%.
void TestZvCli::concurrentReaderAlwaysReads()
{
    QTemporaryDir tmp;
    // A few shells that the walk meets first, then many files to keep the engine busy.
    for (int i = 0; i < 10; ++i)
        writeFile(tmp.filePath(QString("www/a/shell%1.php").arg(i)), kEvalShell + QByteArray::number(i));
    for (int i = 0; i < 12000; ++i)
        writeFile(tmp.filePath(QString("www/b/%1/p%2.php").arg(i % 40).arg(i)), QByteArray(1500, 'a'));
    // Started directly rather than through runZv, so the test can poll the database while the
    // process runs.
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start(ZV_BINARY, {"deepscan", tmp.filePath("www")});
    QVERIFY(p.waitForStarted());
    const QByteArray db = QFile::encodeName(tmp.filePath("data.db"));
    int failures = 0, rowsEarly = 0;
    QByteArray firstError, output;
    // Read the way the front end does while the engine writes.
    while (p.state() != QProcess::NotRunning) {
        output += p.readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        // Takes the last progress line, for example "37%", drops the percent sign and parses 37;
        // before any output the value is 0, and a line read only in part, such as "3", chops to ""
        // and parses as 0.
        const int percent = output.isEmpty() ? 0 : lines.last().chopped(1).toInt();
        if (QFile::exists(db)) {
            sqlite3* h = nullptr;
            // Opened read-write without SQLITE_OPEN_CREATE, so the reader never creates the file
            // itself.
            if (sqlite3_open_v2(db.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                // The busy timeout of 60000 ms makes a locked database wait instead of failing at
                // once, so a failure counted below is not brief contention.
                sqlite3_busy_timeout(h, 60000);
                sqlite3_stmt* st = nullptr;
                // Sums the rows of both result tables in one statement, which returns a single row
                // with a single number.
                const std::string count = std::string("SELECT (SELECT count(*) FROM ") +
                                          ResultsSchema::kConfirmedTable + ") + (SELECT count(*) FROM " +
                                          ResultsSchema::kSuspiciousTable + ")";
                int rc = sqlite3_prepare_v2(h, count.c_str(), -1, &st, nullptr);
                if (rc == SQLITE_OK) {
                    rc = sqlite3_step(st);
                    if (rc == SQLITE_ROW) {
                        // Only counts seen while progress is under half count as early, so rows
                        // that appear only at the end of the run cannot satisfy the later check.
                        if (percent < 50)
                            rowsEarly = std::max(rowsEarly, sqlite3_column_int(st, 0));
                        // A returned row counts as success; SQLITE_DONE or an error code leaves rc
                        // other than OK and falls through to the check below.
                        rc = SQLITE_OK;
                    }
                }
                // The tables may not exist in the first instant of a fresh file.
                if (rc != SQLITE_OK && !QByteArray(sqlite3_errmsg(h)).contains("no such table")) {
                    ++failures;
                    if (firstError.isEmpty())
                        firstError = sqlite3_errmsg(h);
                }
                sqlite3_finalize(st);
            }
            // Close runs even when open failed, since sqlite3_open_v2 can still return a handle
            // that must be released.
            sqlite3_close(h);
        }
        // Waits at most 5 ms for the engine to end, which paces the loop and lets state() change.
        p.waitForFinished(5);
    }
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(failures == 0, firstError.constData());
    // Detections were committed while the scan was under way, not only at its end.
    QVERIFY(rowsEarly > 0);
    // Each shell has its index appended, so no two share content, and all 10 must end up confirmed
    // while the padding files add none.
    QCOMPARE(readRows(tmp.filePath("data.db"), ResultsSchema::kConfirmedTable).size(), size_t(10));
}

// Each row gives the mode, the file content, the expected line of the detection, a fragment the
// stored excerpt must contain, and a fragment of the decoding chain, or "" for none.
void TestZvCli::evidence_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("excerpt"); // what the excerpt must hold
    QTest::addColumn<QString>("chain");   // what the chain must hold, "" for none

    const QByteArray shell = "@eval($_POST['k']);";
    QByteArray head = "<?php\n";
    for (int i = 2; i < 40; ++i)
        head += "$v" + QByteArray::number(i) + " = strlen('line " + QByteArray::number(i) + "');\n";
    QTest::newRow("line 1") << "scan"
                            << "<?php " + shell + " ?>\n"
                            << 1 << "@eval($_POST['k']); ?>"
                            << "";
    QTest::newRow("middle") << "scan" << head + shell + "\necho 1;\n"
                            << 40 << "@eval($_POST['k']);"
                            << "";
    QTest::newRow("very long line") << "scan"
                                    << "<?php\n$a = 1;\n$pad = '" + QByteArray(4000, 'x') + "'; " + shell +
                                           " $q = '" + QByteArray(4000, 'y') + "';\n"
                                    << 3 << "'; @eval($_POST['k']); $q"
                                    << "";
    // The line has stray bytes, including a control byte, before the shell and two more after it;
    // the excerpt must spell them out as \xFF, \xFE and \x01 text and still be valid UTF-8.
    QTest::newRow("not UTF-8") << "scan"
                               << "<?php\n\xff\xfe\x01 " + shell + " \xe4\xb8\n"
                               << 2 << "\\xFF\\xFE\\x01 @eval"
                               << "";
    // The loader is a detection of its own; the decoded shell is the stronger one, found on the
    // literal's line.
    QByteArray packed = qCompress(QByteArray("<?php " + shell + " ?>")).mid(4); // zlib data
    QTest::newRow("decoded") << "deepscan"
                             << "<?php\n// loader\n$p = '" + packed.toBase64() +
                                    "';\neval(gzuncompress(base64_decode($p)));\n"
                             << 3 << "@eval($_POST['k']);" << QString::fromUtf8("base64 → gzinflate");
}

// Plants content as www/shell.php, runs the row's mode and collects rows from both the confirmed
// and suspicious tables. There must be exactly one, with a rule name, the expected line, and an
// excerpt that is valid UTF-8, at most 160 code points long and holding the expected fragment.
void TestZvCli::evidence()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, excerpt);
    QFETCH(QString, chain);
    QTemporaryDir tmp;
    QVERIFY(writeFile(tmp.filePath("www/shell.php"), content));
    const ZvRun r = runZv({mode, tmp.filePath("www")}, tmp.path());
    QCOMPARE(r.code, 0);
    std::vector<ZvRow> rows = readRows(tmp.filePath(FileNames::kDatabase), ResultsSchema::kConfirmedTable);
    for (const ZvRow& row : readRows(tmp.filePath(FileNames::kDatabase), ResultsSchema::kSuspiciousTable))
        rows.push_back(row);
    // This holds for the decoded row as well, so the loader and the decoded shell in one file must
    // end up as a single stored row.
    QCOMPARE(rows.size(), size_t(1));
    const ZvRow& row = rows.front();
    QVERIFY(!row.rule.isEmpty());
    QCOMPARE(row.line, line);
    QVERIFY2(QUtf8StringView(row.excerpt).isValidUtf8(), row.excerpt.constData());
    const QString shown = QString::fromUtf8(row.excerpt);
    // toUcs4 counts code points, so a multi-byte character counts once toward the limit of 160.
    QVERIFY2(shown.toUcs4().size() <= 160, row.excerpt.constData());
    QVERIFY2(shown.contains(excerpt), row.excerpt.constData());
    if (chain.isEmpty())
        QVERIFY2(row.chain.isEmpty(), row.chain.constData());
    else
        QVERIFY2(QString::fromUtf8(row.chain).contains(chain), row.chain.constData());
}

// Each row gives a file name with the language's extension, the page, the expected rule name, the
// sink's line in the original file and a fragment of the sink call.
void TestZvCli::analysisEvidence_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("excerpt");

    // Each page has text before its sink that the analyser drops or rewrites (comments, POD,
    // escapes, joined literals), so a place counted in the analyser's own text lands elsewhere.
    QTest::newRow("ASP") << "page.asp"
                         << QByteArray(
                                "<%\n' the command comes from the form\nDim c\nc = Request.Form(\"c\")\n"
                                "Set sh = Server.CreateObject(\"WScript.Shell\")\nsh.Run c, 0, True\n%>\n")
                         << "zv_asp_flow_exec" << 6 << "sh.Run c, 0, True";
    QTest::newRow("ASPX") << "page.aspx"
                          << QByteArray(
                                 "<%@ Page Language=\"C#\" %>\n<script runat=\"server\">\n"
                                 "void Page_Load(object s, EventArgs e) {\n    /* saving */\n"
                                 "    string f = Request.Form[\"p\"];\n    string d = Request.Form[\"d\"];\n"
                                 "    System.IO.File.WriteAllText(f, d);\n}\n</script>\n")
                          << "zv_asp_flow_write" << 7 << "File.WriteAllText(f, d);";
    QTest::newRow("JSP") << "page.jsp"
                         << QByteArray("<%@ page import=\"java.io.*\" %>\n<%-- a tool --%>\n<html>\n<%\n"
                                       "  String c = request.getParameter(\"\\u0063\");\n  // run it\n"
                                       "  Process p = Runtime.getRuntime().exec(c);\n%>\n</html>\n")
                         << "zv_jsp_flow_exec" << 7 << "Runtime.getRuntime().exec(c);";
    QTest::newRow("Perl")
        << "page.cgi"
        << QByteArray("#!/usr/bin/perl\nuse CGI;\n# the command\n=pod\n\nA tool.\n\n=cut\n"
                      "my $q = CGI->new;\nmy $c = $q->param('c');\nprint \"ok\\n\";\nsystem($c);\n")
        << "zv_perl_taint_exec" << 12 << "system($c);";
    QTest::newRow("ColdFusion") << "page.cfm"
                                << QByteArray("<!--- a tool\nover two lines --->\n<cfset t = \"a\" & \"b\">\n"
                                              "<cfset c = form.cmd>\n<cfexecute name=\"#c#\" timeout=\"5\">"
                                              "</cfexecute>\n")
                                << "zv_cfm_taint_exec" << 5 << "<cfexecute name=\"#c#\"";
}

// A detection of the source-to-sink analysis shows the sink: its line in the file and the call.
void TestZvCli::analysisEvidence()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, rule);
    QFETCH(int, line);
    QFETCH(QString, excerpt);
    QTemporaryDir tmp;
    QVERIFY(writeFile(tmp.filePath("www/" + name), content));
    // Always runs scan, so these detections must come from the plain mode.
    const ZvRun r = runZv({"scan", tmp.filePath("www")}, tmp.path());
    QCOMPARE(r.code, 0);
    std::vector<ZvRow> rows = readRows(tmp.filePath(FileNames::kDatabase), ResultsSchema::kConfirmedTable);
    for (const ZvRow& row : readRows(tmp.filePath(FileNames::kDatabase), ResultsSchema::kSuspiciousTable))
        rows.push_back(row);
    QCOMPARE(rows.size(), size_t(1));
    const ZvRow& row = rows.front();
    QCOMPARE(QString::fromUtf8(row.rule), rule);
    QCOMPARE(row.line, line);
    QVERIFY2(QString::fromUtf8(row.excerpt).contains(excerpt), row.excerpt.constData());
    // Detections from the source-to-sink analysis carry no decoding chain.
    QVERIFY2(row.chain.isEmpty(), row.chain.constData());
}

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, and the moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestZvCli)
#include "tst_zv_cli.moc"
