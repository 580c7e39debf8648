// The installer plug-in against real processes: the library is loaded with
// dlopen, called on an installer stack built as the installer builds it, and
// pointed at copies of a small helper program that the tests start under
// names nobody else uses. Every helper started here is stopped here.

#include "installer_host.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kLibrary = TASKWARDEN_LIBRARY;
const char* const kHelper = TASKWARDEN_HELPER;
// The string size of an installer built for long strings, so that a long
// argument reaches the plug-in whole.
const int kStringSize = 8192;

// One helper process started by a test.
struct Helper
{
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    bool reaped = false;
    int status = 0;
};

// Starts helpers, tells whether they live or were killed, and stops every one
// of them at the end, whatever the test did.
class Helpers
{
public:
    Helpers() = default;
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;
    ~Helpers() { stopAll(); }

    // Starts program; argv0 (the program's own path unless given) is what the
    // process is told it was called.
    Helper* start(const QString& program, const QByteArray& argv0 = {})
    {
        int input[2], output[2], execSignal[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 ||
            pipe2(execSignal, O_CLOEXEC) != 0)
            return nullptr;
        const QByteArray path = QFile::encodeName(program);
        const QByteArray calledAs = argv0.isEmpty() ? path : argv0;
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // Dies with the test, should the test itself be killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execl(path.constData(), calledAs.constData(), static_cast<char*>(nullptr));
            const int error = errno;
            (void)!write(execSignal[1], &error, sizeof error);
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        close(execSignal[1]);
        auto helper = std::make_unique<Helper>();
        helper->pid = pid;
        helper->input = input[1];
        helper->output = output[0];
        if (pid < 0) {
            close(execSignal[0]);
            return nullptr;
        }
        m_started.push_back(std::move(helper));
        // The pipe closes on a successful exec; an error number means none.
        int error = 0;
        ssize_t got;
        do
            got = read(execSignal[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        close(execSignal[0]);
        return got == 0 ? m_started.back().get() : nullptr;
    }

    // Alive when it answers: a process sent SIGKILL never runs again, so an
    // answer after a call proves the call did not kill it.
    static bool alive(Helper* helper)
    {
        const char ping = 'p';
        if (write(helper->input, &ping, 1) != 1)
            return false;
        pollfd wait = {helper->output, POLLIN, 0};
        if (poll(&wait, 1, 10000) != 1)
            return false;
        char pong = 0;
        return read(helper->output, &pong, 1) == 1 && pong == ping;
    }

    // Waits for the helper to end; true when SIGKILL ended it.
    static bool killed(Helper* helper)
    {
        for (int waited = 0; !helper->reaped && waited < 10000; waited += 10) {
            if (waitpid(helper->pid, &helper->status, WNOHANG) == helper->pid)
                helper->reaped = true;
            else
                QTest::qSleep(10);
        }
        return helper->reaped && WIFSIGNALED(helper->status) && WTERMSIG(helper->status) == SIGKILL;
    }

    void stopAll()
    {
        for (const auto& helper : m_started) {
            // Not yet reaped, so the identifier still names our own child.
            if (!helper->reaped) {
                kill(helper->pid, SIGKILL);
                while (waitpid(helper->pid, &helper->status, 0) < 0 && errno == EINTR) {
                }
                helper->reaped = true;
            }
            close(helper->input);
            close(helper->output);
        }
        m_started.clear();
    }

private:
    std::vector<std::unique_ptr<Helper>> m_started;
};

// Helpers are copied below the test's build folder, where programs may run
// (a temporary folder might be mounted without that right).
std::unique_ptr<QTemporaryDir> makeTemporaryDir()
{
    return std::make_unique<QTemporaryDir>(QStringLiteral(TASKWARDEN_WORK_DIR "/run-XXXXXX"));
}

// A name no other process on the machine has, padded to length when asked.
QString uniqueName(int length = 0)
{
    static int serial = 0;
    QString name = QStringLiteral("twh-%1-%2-%3")
                       .arg(getpid())
                       .arg(++serial)
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (name.size() < length)
        name += QString(length - name.size(), QLatin1Char('n'));
    return name;
}

// Copies the helper program to dir/name and returns its path.
QString install(const QString& dir, const QString& name)
{
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    if (!QFile::copy(QString::fromLocal8Bit(kHelper), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

// A directory below base whose path, with its trailing separator, is exactly
// length bytes long.
QString directoryOfLength(const QString& base, int length)
{
    QString dir = base;
    while (dir.size() + 1 < length) {
        const int room = length - dir.size() - 1; // bytes left before the trailing separator
        const int part = room > 200 ? 100 : room - 1;
        dir += QLatin1Char('/') + QString(part, QLatin1Char('d'));
    }
    QDir().mkpath(dir);
    return dir + QLatin1Char('/');
}

// The state letter of /proc/<pid>/stat ("R", "S", "Z" ...); 0 when unreadable.
char stateOf(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? 0 : text.at(close + 2);
}

// What a call left behind: the result popped off the top, and what remained.
struct CallOutcome
{
    QByteArray result;
    int depthAfter = -1;
    QByteArray below;
};

} // namespace

class TestTaskwarden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void exportsOnlyTheFiveEntryPoints();
    void byName_data();
    void byName();
    void byFullName_data();
    void byFullName();
    void byDirectory_data();
    void byDirectory();
    void pathsDifferingInCaseAreOtherFiles_data();
    void pathsDifferingInCaseAreOtherFiles();
    void exitedButUnreapedIsNotFound_data();
    void exitedButUnreapedIsNotFound();
    void tooLongArgumentNeverMatches_data();
    void tooLongArgumentNeverMatches();
    void emptyOrMissingStack_data();
    void emptyOrMissingStack();
    void resultIsCutToTheStringSize();
    void callerIsNeverTerminated_data();
    void callerIsNeverTerminated();
    void replacedExecutableStillMatches_data();
    void replacedExecutableStillMatches();
    void processesOfAnotherUser_data();
    void processesOfAnotherUser();

private:
    PluginFunction function(const QByteArray& name) const
    {
        return reinterpret_cast<PluginFunction>(dlsym(m_library, name.constData()));
    }

    // Calls an export the way an installer script does: an entry of its own
    // lies on the stack, the argument is pushed, the result popped.
    CallOutcome call(const QByteArray& exportName, const QByteArray& argument)
    {
        HostEntry* top = nullptr;
        hostPush(&top, kStringSize, "below");
        hostPush(&top, kStringSize, argument.constData());
        function(exportName)(nullptr, kStringSize, nullptr, &top, nullptr);
        CallOutcome outcome;
        std::vector<char> text(kStringSize);
        if (hostPop(&top, text.data(), text.size()))
            outcome.result = text.data();
        outcome.depthAfter = hostDepth(top);
        if (hostPop(&top, text.data(), text.size()))
            outcome.below = text.data();
        hostClear(&top);
        return outcome;
    }

    void* m_library = nullptr;
    Helpers m_helpers;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Calls an export and checks that the stack below the result is as it was.
#define CALL_EXPORT(resultVariable, exportName, argument)                                                    \
    do {                                                                                                     \
        const CallOutcome outcome_ = call(exportName, argument);                                             \
        QCOMPARE(outcome_.depthAfter, 1);                                                                    \
        QCOMPARE(outcome_.below, QByteArray("below"));                                                       \
        resultVariable = outcome_.result;                                                                    \
    } while (false)

void TestTaskwarden::initTestCase()
{
    // A helper killed while we write to it must not take the test along.
    signal(SIGPIPE, SIG_IGN);
    m_library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
}

void TestTaskwarden::cleanupTestCase()
{
    if (m_library)
        dlclose(m_library);
}

void TestTaskwarden::cleanup()
{
    m_helpers.stopAll();
    m_dir.reset();
}

void TestTaskwarden::exportsOnlyTheFiveEntryPoints()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QString::fromLocal8Bit(kLibrary)});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QSet<QString> defined;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3)
            defined.insert(QString::fromLatin1(fields.last()));
    }
    const QSet<QString> expected = {
        QStringLiteral("KillProcess"), QStringLiteral("FindProcess"), QStringLiteral("KillProcessByFullName"),
        QStringLiteral("FindProcessByFullName"), QStringLiteral("KillProcessByPath")};
    QCOMPARE(defined, expected);

    // The stand-in Win32 functions stay inside: they must never stand in for
    // anything of the program that loads the plug-in.
    for (const char* inner : {"OpenProcess", "TerminateProcess", "GlobalAlloc", "lstrcmpiA", "twPopArgument"})
        QVERIFY2(!dlsym(m_library, inner), inner);
}

void TestTaskwarden::byName_data()
{
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("copiesKilled");

    QTest::newRow("kill: every copy")
        << QByteArray("KillProcess") << QString("exact") << QByteArray("1") << true;
    QTest::newRow("kill: capitals") << QByteArray("KillProcess") << QString("capitals") << QByteArray("1")
                                    << true;
    QTest::newRow("kill: leading blank")
        << QByteArray("KillProcess") << QString("leading blank") << QByteArray("0") << false;
    QTest::newRow("kill: trailing blank")
        << QByteArray("KillProcess") << QString("trailing blank") << QByteArray("0") << false;
    QTest::newRow("kill: empty") << QByteArray("KillProcess") << QString("empty") << QByteArray("0") << false;
    QTest::newRow("kill: name prefix")
        << QByteArray("KillProcess") << QString("prefix") << QByteArray("0") << false;
    QTest::newRow("find: exact") << QByteArray("FindProcess") << QString("exact") << QByteArray("1") << false;
    QTest::newRow("find: capitals") << QByteArray("FindProcess") << QString("capitals") << QByteArray("1")
                                    << false;
    QTest::newRow("find: leading blank")
        << QByteArray("FindProcess") << QString("leading blank") << QByteArray("0") << false;
    QTest::newRow("find: empty") << QByteArray("FindProcess") << QString("empty") << QByteArray("0") << false;
}

void TestTaskwarden::byName()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, form);
    QFETCH(QByteArray, expected);
    QFETCH(bool, copiesKilled);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    // A name longer than the kernel's 15-byte task name, so only the
    // executable's own name can match it.
    const QString name = uniqueName(40);
    std::vector<Helper*> copies;
    const QString inA = install(m_dir->filePath("a"), name);
    const QString inB = install(m_dir->filePath("b"), name);
    for (const QString& path : {inA, inA}) {
        Helper* copy = m_helpers.start(path);
        QVERIFY(copy);
        copies.push_back(copy);
    }
    // The name comes from the executable, not from what it was called.
    copies.push_back(m_helpers.start(inB, "launcher"));
    QVERIFY(copies.back());
    Helper* bystander = m_helpers.start(install(m_dir->filePath("a"), uniqueName()));
    QVERIFY(bystander);

    QByteArray argument = name.toLocal8Bit();
    if (form == "capitals")
        argument = argument.toUpper();
    else if (form == "leading blank")
        argument.prepend(' ');
    else if (form == "trailing blank")
        argument.append(' ');
    else if (form == "empty")
        argument.clear();
    else if (form == "prefix")
        argument.chop(1);

    QByteArray result;
    CALL_EXPORT(result, exportName, argument);
    QCOMPARE(result, expected);
    for (Helper* copy : copies)
        QVERIFY(copiesKilled ? Helpers::killed(copy) : Helpers::alive(copy));
    QVERIFY(Helpers::alive(bystander));
}

void TestTaskwarden::byFullName_data()
{
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("killed");

    const QByteArray kill("KillProcessByFullName"), find("FindProcessByFullName");
    QTest::newRow("kill: path") << kill << QString("path") << QByteArray("1") << true;
    // On Linux the path in capitals names another file, which nothing runs from.
    QTest::newRow("kill: capitals") << kill << QString("capitals") << QByteArray("0") << false;
    QTest::newRow("kill: padded with blanks") << kill << QString("padded") << QByteArray("1") << true;
    QTest::newRow("kill: other name, same folder")
        << kill << QString("other name") << QByteArray("0") << false;
    QTest::newRow("kill: folder only") << kill << QString("folder") << QByteArray("0") << false;
    QTest::newRow("kill: empty") << kill << QString("empty") << QByteArray("0") << false;
    QTest::newRow("kill: blanks only") << kill << QString("blanks") << QByteArray("0") << false;
    QTest::newRow("find: path") << find << QString("path") << QByteArray("1") << false;
    QTest::newRow("find: capitals") << find << QString("capitals") << QByteArray("0") << false;
    QTest::newRow("find: padded with blanks") << find << QString("padded") << QByteArray("1") << false;
    QTest::newRow("find: other name, same folder")
        << find << QString("other name") << QByteArray("0") << false;
    QTest::newRow("find: blanks only") << find << QString("blanks") << QByteArray("0") << false;
}

void TestTaskwarden::byFullName()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, form);
    QFETCH(QByteArray, expected);
    QFETCH(bool, killed);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    const QString name = uniqueName();
    // Two copies run from the named path, one of the same name from elsewhere.
    const QString path = install(m_dir->filePath("app"), name);
    Helper* first = m_helpers.start(path);
    Helper* second = m_helpers.start(path);
    Helper* elsewhere = m_helpers.start(install(m_dir->filePath("elsewhere"), name));
    QVERIFY(first && second && elsewhere);

    QByteArray argument = path.toLocal8Bit();
    if (form == "capitals")
        argument = argument.toUpper();
    else if (form == "padded")
        argument = " \t" + argument + "  ";
    else if (form == "other name")
        argument = install(m_dir->filePath("app"), uniqueName()).toLocal8Bit();
    else if (form == "folder")
        argument = m_dir->filePath("app").toLocal8Bit() + '/';
    else if (form == "empty")
        argument.clear();
    else if (form == "blanks")
        argument = "  \t ";

    QByteArray result;
    CALL_EXPORT(result, exportName, argument);
    QCOMPARE(result, expected);
    for (Helper* copy : {first, second})
        QVERIFY(killed ? Helpers::killed(copy) : Helpers::alive(copy));
    QVERIFY(Helpers::alive(elsewhere));
}

void TestTaskwarden::byDirectory_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("directKilled");
    QTest::addColumn<bool>("nestedKilled");

    QTest::newRow("folder with separator") << QString("folder/") << QByteArray("1") << true << false;
    QTest::newRow("capitals") << QString("capitals") << QByteArray("0") << false << false;
    QTest::newRow("padded with blanks") << QString("padded") << QByteArray("1") << true << false;
    QTest::newRow("subfolder") << QString("subfolder/") << QByteArray("1") << false << true;
    QTest::newRow("folder without separator") << QString("folder") << QByteArray("0") << false << false;
    QTest::newRow("empty") << QString("empty") << QByteArray("0") << false << false;
    QTest::newRow("blanks only") << QString("blanks") << QByteArray("0") << false << false;
}

void TestTaskwarden::byDirectory()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, expected);
    QFETCH(bool, directKilled);
    QFETCH(bool, nestedKilled);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    const QString folder = m_dir->filePath("app");
    const QString name = uniqueName();
    Helper* direct = m_helpers.start(install(folder, name));
    Helper* directOther = m_helpers.start(install(folder, uniqueName()));
    Helper* nested = m_helpers.start(install(folder + "/sub", name));
    Helper* elsewhere = m_helpers.start(install(m_dir->filePath("elsewhere"), name));
    QVERIFY(direct && directOther && nested && elsewhere);

    QByteArray argument;
    if (form == "folder/")
        argument = folder.toLocal8Bit() + '/';
    else if (form == "capitals")
        argument = folder.toLocal8Bit().toUpper() + '/';
    else if (form == "padded")
        argument = "  " + folder.toLocal8Bit() + "/\t ";
    else if (form == "subfolder/")
        argument = folder.toLocal8Bit() + "/sub/";
    else if (form == "folder")
        argument = folder.toLocal8Bit();
    else if (form == "blanks")
        argument = "   ";

    QByteArray result;
    CALL_EXPORT(result, "KillProcessByPath", argument);
    QCOMPARE(result, expected);
    for (Helper* helper : {direct, directOther})
        QVERIFY(directKilled ? Helpers::killed(helper) : Helpers::alive(helper));
    QVERIFY(nestedKilled ? Helpers::killed(nested) : Helpers::alive(nested));
    QVERIFY(Helpers::alive(elsewhere));
}

void TestTaskwarden::pathsDifferingInCaseAreOtherFiles_data()
{
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<bool>("folderOnly");
    QTest::addColumn<bool>("kills");
    QTest::newRow("KillProcessByFullName") << QByteArray("KillProcessByFullName") << false << true;
    QTest::newRow("FindProcessByFullName") << QByteArray("FindProcessByFullName") << false << false;
    QTest::newRow("KillProcessByPath") << QByteArray("KillProcessByPath") << true << true;
}

// /x/Bin/p and /x/bin/p are two files on Linux: acting on one leaves the other.
void TestTaskwarden::pathsDifferingInCaseAreOtherFiles()
{
    QFETCH(QByteArray, exportName);
    QFETCH(bool, folderOnly);
    QFETCH(bool, kills);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    const QString name = uniqueName();
    const QString upper = install(m_dir->filePath("Bin"), name);
    Helper* named = m_helpers.start(upper);
    Helper* twin = m_helpers.start(install(m_dir->filePath("bin"), name));
    QVERIFY(named && twin);

    const QByteArray argument = folderOnly ? m_dir->filePath("Bin").toLocal8Bit() + '/' : upper.toLocal8Bit();
    QByteArray result;
    CALL_EXPORT(result, exportName, argument);
    QCOMPARE(result, QByteArray("1"));
    QVERIFY(kills ? Helpers::killed(named) : Helpers::alive(named));
    QVERIFY(Helpers::alive(twin));
}

void TestTaskwarden::exitedButUnreapedIsNotFound_data()
{
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("form");
    QTest::newRow("FindProcess") << QByteArray("FindProcess") << QString("name");
    QTest::newRow("KillProcess") << QByteArray("KillProcess") << QString("name");
    QTest::newRow("FindProcessByFullName") << QByteArray("FindProcessByFullName") << QString("path");
    QTest::newRow("KillProcessByFullName") << QByteArray("KillProcessByFullName") << QString("path");
}

// An installer loops "kill until none is found": a process that has ended but
// is not reaped yet (a zombie) must not keep it looping.
void TestTaskwarden::exitedButUnreapedIsNotFound()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, form);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    const QString name = uniqueName();
    const QString path = install(m_dir->filePath("app"), name);
    Helper* helper = m_helpers.start(path);
    QVERIFY(helper);
    QCOMPARE(::kill(helper->pid, SIGKILL), 0);
    // Not reaped: wait until the kernel shows it as a zombie.
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(helper->pid) == 'Z', 10000);

    const QByteArray argument = form == "name" ? name.toLocal8Bit() : path.toLocal8Bit();
    QByteArray result;
    CALL_EXPORT(result, exportName, argument);
    QCOMPARE(result, QByteArray("0"));
}

void TestTaskwarden::tooLongArgumentNeverMatches_data()
{
    // Each argument is 2,000 bytes whose head, cut to the export's buffer
    // (255 or 1023 bytes), names a running helper, or its folder.
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("headLength");

    QTest::newRow("KillProcess") << QByteArray("KillProcess") << QString("name") << 255;
    QTest::newRow("FindProcess") << QByteArray("FindProcess") << QString("name") << 255;
    QTest::newRow("KillProcessByFullName") << QByteArray("KillProcessByFullName") << QString("path") << 255;
    QTest::newRow("FindProcessByFullName") << QByteArray("FindProcessByFullName") << QString("path") << 1023;
    QTest::newRow("KillProcessByPath") << QByteArray("KillProcessByPath") << QString("folder") << 1023;
}

void TestTaskwarden::tooLongArgumentNeverMatches()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, kind);
    QFETCH(int, headLength);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    QString path;
    QByteArray head;
    if (kind == "name") {
        const QString name = uniqueName(headLength);
        path = install(m_dir->path(), name);
        head = name.toLocal8Bit();
    } else if (kind == "path") {
        const QString name = uniqueName();
        path = install(directoryOfLength(m_dir->path(), headLength - name.size()).chopped(1), name);
        head = path.toLocal8Bit();
    } else {
        const QString folder = directoryOfLength(m_dir->path(), headLength);
        path = install(folder.chopped(1), uniqueName());
        head = folder.toLocal8Bit();
    }
    QCOMPARE(head.size(), headLength);
    Helper* helper = m_helpers.start(path);
    QVERIFY(helper);

    const QByteArray argument = head + QByteArray(2000 - head.size(), 'x');
    QByteArray result;
    CALL_EXPORT(result, exportName, argument);
    QCOMPARE(result, QByteArray("0"));
    QVERIFY(Helpers::alive(helper));

    // The head alone does name the helper.
    if (exportName.startsWith("Find")) {
        CALL_EXPORT(result, exportName, head);
        QCOMPARE(result, QByteArray("1"));
    }
}

void TestTaskwarden::emptyOrMissingStack_data()
{
    QTest::addColumn<QByteArray>("exportName");
    for (const char* name : {"KillProcess", "FindProcess", "KillProcessByFullName", "FindProcessByFullName",
                             "KillProcessByPath"})
        QTest::newRow(name) << QByteArray(name);
}

void TestTaskwarden::emptyOrMissingStack()
{
    QFETCH(QByteArray, exportName);
    const PluginFunction export_ = function(exportName);
    QVERIFY(export_);

    // No argument at all: the answer is "0".
    HostEntry* top = nullptr;
    export_(nullptr, kStringSize, nullptr, &top, nullptr);
    QCOMPARE(hostDepth(top), 1);
    QCOMPARE(QByteArray(top->text), QByteArray("0"));
    hostClear(&top);

    // No stack at all: nothing to read and nowhere to answer.
    export_(nullptr, kStringSize, nullptr, nullptr, nullptr);
}

void TestTaskwarden::resultIsCutToTheStringSize()
{
    // An installer whose strings hold no character gets an empty result
    // rather than one written past its entry.
    HostEntry* top = nullptr;
    function("FindProcess")(nullptr, 1, nullptr, &top, nullptr);
    QCOMPARE(hostDepth(top), 1);
    QCOMPARE(QByteArray(top->text), QByteArray());
    hostClear(&top);
}

void TestTaskwarden::callerIsNeverTerminated_data()
{
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withSibling");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("KillProcess, alone")
        << QByteArray("KillProcess") << QString("name") << false << QByteArray("0");
    QTest::newRow("KillProcess, with a copy")
        << QByteArray("KillProcess") << QString("name") << true << QByteArray("1");
    QTest::newRow("KillProcessByFullName, alone")
        << QByteArray("KillProcessByFullName") << QString("path") << false << QByteArray("0");
    QTest::newRow("KillProcessByFullName, with a copy")
        << QByteArray("KillProcessByFullName") << QString("path") << true << QByteArray("1");
    QTest::newRow("KillProcessByPath, alone")
        << QByteArray("KillProcessByPath") << QString("folder") << false << QByteArray("0");
    QTest::newRow("KillProcessByPath, with a copy")
        << QByteArray("KillProcessByPath") << QString("folder") << true << QByteArray("1");
    // Finding still sees the caller: it touches nothing.
    QTest::newRow("FindProcess, alone")
        << QByteArray("FindProcess") << QString("name") << false << QByteArray("1");
    QTest::newRow("FindProcessByFullName, alone")
        << QByteArray("FindProcessByFullName") << QString("path") << false << QByteArray("1");
}

void TestTaskwarden::callerIsNeverTerminated()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, kind);
    QFETCH(bool, withSibling);
    QFETCH(QByteArray, expected);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    const QString folder = m_dir->filePath("setup");
    const QString name = uniqueName();
    const QString path = install(folder, name);
    QVERIFY(!path.isEmpty());
    Helper* sibling = nullptr;
    if (withSibling) {
        sibling = m_helpers.start(path);
        QVERIFY(sibling);
    }

    const QString argument = kind == "name" ? name : kind == "path" ? path : folder + QLatin1Char('/');
    // The helper plays the installer that calls the plug-in on itself.
    QProcess caller;
    caller.start(path, {QStringLiteral("call"), QString::fromLocal8Bit(kLibrary),
                        QString::fromLatin1(exportName), argument});
    QVERIFY(caller.waitForFinished(30000));
    QCOMPARE(caller.exitStatus(), QProcess::NormalExit);
    QCOMPARE(caller.exitCode(), 0);
    QCOMPARE(caller.readAllStandardOutput().trimmed(), "result=" + expected + " depth=1 marker=marker");
    if (sibling)
        QVERIFY(Helpers::killed(sibling));
}

void TestTaskwarden::replacedExecutableStillMatches_data()
{
    // An update deletes or replaces a program's file while old copies still
    // run from it; they still count as running from that path.
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("kills");

    QTest::newRow("KillProcess, deleted") << QByteArray("KillProcess") << QString("name") << false << true;
    QTest::newRow("KillProcessByFullName, deleted")
        << QByteArray("KillProcessByFullName") << QString("path") << false << true;
    QTest::newRow("KillProcessByFullName, replaced")
        << QByteArray("KillProcessByFullName") << QString("path") << true << true;
    QTest::newRow("FindProcessByFullName, deleted")
        << QByteArray("FindProcessByFullName") << QString("path") << false << false;
    QTest::newRow("KillProcessByPath, replaced")
        << QByteArray("KillProcessByPath") << QString("folder") << true << true;
}

void TestTaskwarden::replacedExecutableStillMatches()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    QFETCH(bool, kills);

    m_dir = makeTemporaryDir();
    QVERIFY(m_dir->isValid());
    const QString folder = m_dir->filePath("app");
    const QString name = uniqueName();
    const QString path = install(folder, name);
    Helper* helper = m_helpers.start(path);
    QVERIFY(helper);
    QVERIFY(QFile::remove(path));
    if (replaced)
        QCOMPARE(install(folder, name), path);

    const QString argument = kind == "name" ? name : kind == "path" ? path : folder + QLatin1Char('/');
    QByteArray result;
    CALL_EXPORT(result, exportName, argument.toLocal8Bit());
    QCOMPARE(result, QByteArray("1"));
    QVERIFY(kills ? Helpers::killed(helper) : Helpers::alive(helper));
}

void TestTaskwarden::processesOfAnotherUser_data()
{
    // The caller runs as another user and may neither terminate the helper
    // nor read which file it runs from; it still sees its name.
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expected");

    // A name match counts as found even when the process cannot be stopped.
    QTest::newRow("KillProcess") << QByteArray("KillProcess") << QString("name") << QByteArray("1");
    QTest::newRow("FindProcess") << QByteArray("FindProcess") << QString("name") << QByteArray("1");
    QTest::newRow("KillProcessByFullName")
        << QByteArray("KillProcessByFullName") << QString("path") << QByteArray("0");
    QTest::newRow("FindProcessByFullName")
        << QByteArray("FindProcessByFullName") << QString("path") << QByteArray("0");
    QTest::newRow("KillProcessByPath")
        << QByteArray("KillProcessByPath") << QString("folder") << QByteArray("0");
}

void TestTaskwarden::processesOfAnotherUser()
{
    QFETCH(QByteArray, exportName);
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);

    if (geteuid() != 0)
        QSKIP("running a caller as another user needs root");
    // A folder the other user can reach, holding the helper, the caller and
    // the library the caller loads.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/taskwarden-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::ExeOther));
    const QString folder = m_dir->path();
    // Longer than the kernel's task name: the name must come from the command
    // line when the executable's link cannot be read.
    const QString name = uniqueName(40);
    const QString path = install(folder, name);
    const QString callerPath = install(folder, uniqueName());
    const QString library = folder + QStringLiteral("/libtaskwarden.so");
    QVERIFY(QFile::copy(QString::fromLocal8Bit(kLibrary), library));
    QVERIFY(QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    Helper* target = m_helpers.start(path);
    if (!target)
        QSKIP("programs cannot run from the temporary folder");

    const QString argument = kind == "name" ? name : kind == "path" ? path : folder + QLatin1Char('/');
    QProcess caller;
    caller.setChildProcessModifier([] {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(126);
    });
    caller.start(callerPath, {QStringLiteral("call"), library, QString::fromLatin1(exportName), argument});
    QVERIFY(caller.waitForFinished(30000));
    QCOMPARE(caller.exitStatus(), QProcess::NormalExit);
    QCOMPARE(caller.exitCode(), 0);
    QCOMPARE(caller.readAllStandardOutput().trimmed(), "result=" + expected + " depth=1 marker=marker");
    QVERIFY(Helpers::alive(target));
}

QTEST_GUILESS_MAIN(TestTaskwarden)
#include "tst_taskwarden.moc"
