#include "Quarantine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kManifestSuffix[] = ".json";

// Closes a descriptor when it leaves scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemError(const QString& what, int number)
{
    return what + ": " + QString::fromLocal8Bit(std::strerror(number));
}

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

timespec fromNanoseconds(qint64 ns)
{
    timespec t;
    t.tv_sec = time_t(ns / 1000000000);
    t.tv_nsec = long(ns % 1000000000);
    return t;
}

// Reads the open file from its start to the end, feeding the hash and, when out is open, writing
// every byte there too. False on a read or write error (errno tells).
bool copyAndHash(int in, int out, QByteArray& md5)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (::lseek(in, 0, SEEK_SET) < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
        for (ssize_t done = 0; out >= 0 && done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
    md5 = hash.result().toHex();
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies the open file to a new file at target (never replacing one) and checks what landed
// there by its MD5. The new file is removed again on any failure.
bool copyVerified(int in, const QByteArray& target, const QByteArray& md5, QString* error)
{
    Fd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.valid()) {
        fail(error, systemError(QStringLiteral("cannot create %1").arg(QFile::decodeName(target)), errno));
        return false;
    }
    QByteArray written;
    bool ok = copyAndHash(in, out.get(), written) && ::fsync(out.get()) == 0;
    const int copyError = errno;
    QByteArray check;
    Fd reread(::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    ok = ok && reread.valid() && copyAndHash(reread.get(), -1, check) && check == md5;
    if (!ok) {
        ::unlink(target.constData());
        fail(error, copyError ? systemError(QStringLiteral("the copy failed"), copyError)
                              : QStringLiteral("the copy differs from the original"));
    }
    return ok;
}

} // namespace

QString Quarantine::Entry::shownPath() const
{
    return QFile::decodeName(originalPath);
}

Quarantine::Quarantine(const QString& folder) : m_folder(folder) {}

QString Quarantine::dataPath(const QString& id) const
{
    return m_folder + '/' + id;
}

QString Quarantine::manifestPath(const QString& id) const
{
    return dataPath(id) + QLatin1String(kManifestSuffix);
}

bool Quarantine::writeManifest(const Entry& entry, QString* error) const
{
    QJsonObject o;
    o["path"] = QString::fromLatin1(entry.originalPath.toBase64());
    o["shownPath"] = entry.shownPath();
    o["type"] = entry.type;
    o["quarantined"] = entry.quarantinedAt.toString(Qt::ISODate);
    o["owner"] = qint64(entry.owner);
    o["group"] = qint64(entry.group);
    o["mode"] = qint64(entry.mode);
    o["accessedNs"] = QString::number(entry.accessedNs);
    o["modifiedNs"] = QString::number(entry.modifiedNs);
    o["size"] = QString::number(entry.size);
    o["md5"] = QString::fromLatin1(entry.md5);
    QSaveFile file(manifestPath(entry.id));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(o).toJson()) < 0 || !file.commit()) {
        fail(error, QStringLiteral("cannot write the manifest: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

bool Quarantine::readEntry(const QString& id, Entry& entry) const
{
    QFile file(manifestPath(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    if (!o.contains("path") || !o.contains("md5"))
        return false;
    entry.id = id;
    entry.originalPath = QByteArray::fromBase64(o["path"].toString().toLatin1());
    entry.type = o["type"].toString();
    entry.quarantinedAt = QDateTime::fromString(o["quarantined"].toString(), Qt::ISODate);
    entry.owner = uint(o["owner"].toInteger());
    entry.group = uint(o["group"].toInteger());
    entry.mode = uint(o["mode"].toInteger());
    entry.accessedNs = o["accessedNs"].toString().toLongLong();
    entry.modifiedNs = o["modifiedNs"].toString().toLongLong();
    entry.size = o["size"].toString().toLongLong();
    entry.md5 = o["md5"].toString().toLatin1();
    return !entry.originalPath.isEmpty();
}

bool Quarantine::add(const QByteArray& path, const QString& type, QString* error)
{
    const QString shown = QFile::decodeName(path);
    // The file itself, once: a link or a file swapped in later is never what we move.
    Fd in(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st;
    if (!in.valid()) {
        fail(error, systemError(QStringLiteral("cannot open %1").arg(shown), errno));
        return false;
    }
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(error, QStringLiteral("%1 is not a regular file").arg(shown));
        return false;
    }
    if (!QDir().mkpath(m_folder) || ::chmod(QFile::encodeName(m_folder).constData(), 0700) != 0) {
        fail(error, QStringLiteral("cannot create the quarantine folder %1").arg(m_folder));
        return false;
    }

    Entry entry;
    entry.id = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-") +
               QString::number(QRandomGenerator::global()->generate64(), 16);
    entry.originalPath = path;
    entry.type = type;
    entry.quarantinedAt = QDateTime::currentDateTime();
    entry.owner = st.st_uid;
    entry.group = st.st_gid;
    entry.mode = st.st_mode & 07777;
    entry.accessedNs = nanoseconds(st.st_atim);
    entry.modifiedNs = nanoseconds(st.st_mtim);
    entry.size = st.st_size;
    if (!copyAndHash(in.get(), -1, entry.md5)) {
        fail(error, systemError(QStringLiteral("cannot read %1").arg(shown), errno));
        return false;
    }
    const QByteArray data = QFile::encodeName(dataPath(entry.id));
    if (!writeManifest(entry, error))
        return false;
    auto dropManifest = [&] { QFile::remove(manifestPath(entry.id)); };

    // A rename keeps the file's owner: good when that is us (or we may give it to ourselves).
    const bool mayOwn = st.st_uid == ::geteuid() || ::geteuid() == 0;
    if (mayOwn && ::rename(path.constData(), data.constData()) == 0) {
        struct stat moved;
        if (::lstat(data.constData(), &moved) != 0 || !sameFile(moved, st)) {
            // Another file took the name between our open and the rename: put it back.
            ::rename(data.constData(), path.constData());
            dropManifest();
            fail(error, QStringLiteral("%1 changed while it was being moved").arg(shown));
            return false;
        }
        (void)!::chown(data.constData(), ::geteuid(), ::getegid());
        ::chmod(data.constData(), 0);
        return true;
    }
    if (mayOwn && errno != EXDEV) {
        const int number = errno;
        dropManifest();
        fail(error, systemError(QStringLiteral("cannot move %1").arg(shown), number));
        return false;
    }

    // Another file system, or another owner: copy, check, and only then remove the original.
    if (!copyVerified(in.get(), data, entry.md5, error)) {
        dropManifest();
        return false;
    }
    struct stat now;
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, st) || ::unlink(path.constData()) != 0) {
        const int number = errno;
        ::unlink(data.constData());
        dropManifest();
        fail(error, systemError(QStringLiteral("cannot remove %1 from its folder").arg(shown), number));
        return false;
    }
    ::chmod(data.constData(), 0);
    return true;
}

QList<Quarantine::Entry> Quarantine::entries() const
{
    QList<Entry> list;
    const QStringList manifests =
        QDir(m_folder).entryList({QStringLiteral("*") + kManifestSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : manifests) {
        Entry entry;
        if (readEntry(name.chopped(int(std::strlen(kManifestSuffix))), entry))
            list.append(entry);
    }
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.quarantinedAt > b.quarantinedAt; });
    return list;
}

bool Quarantine::restore(const QString& id, QString* error)
{
    Entry entry;
    if (!readEntry(id, entry)) {
        fail(error, QStringLiteral("no such entry in the quarantine"));
        return false;
    }
    const QByteArray target = entry.originalPath;
    const QString shown = entry.shownPath();
    struct stat st;
    if (::lstat(target.constData(), &st) == 0) {
        fail(error, QStringLiteral("%1 exists again; it is not overwritten").arg(shown));
        return false;
    }
    const QByteArray data = QFile::encodeName(dataPath(id));
    if (::chmod(data.constData(), 0600) != 0) {
        fail(error, systemError(QStringLiteral("the quarantined file is missing"), errno));
        return false;
    }
    auto lockAgain = [&] { ::chmod(data.constData(), 0); };

    // Never replaces a file that appeared in the meantime.
    if (::renameat2(AT_FDCWD, data.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        const int number = errno;
        if (number != EXDEV) {
            lockAgain();
            fail(error, systemError(QStringLiteral("cannot restore %1").arg(shown), number));
            return false;
        }
        Fd in(::open(data.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!in.valid() || !copyVerified(in.get(), target, entry.md5, error)) {
            lockAgain();
            return false;
        }
        ::unlink(data.constData());
    }
    // The owner only where we may give it; mode and times always.
    if (::lchown(target.constData(), entry.owner, entry.group) != 0 && ::geteuid() == 0) {
        fail(error, systemError(QStringLiteral("cannot give %1 back its owner").arg(shown), errno));
        // The file is back; the owner alone could not be set.
    }
    ::chmod(target.constData(), mode_t(entry.mode));
    const timespec times[2] = {fromNanoseconds(entry.accessedNs), fromNanoseconds(entry.modifiedNs)};
    ::utimensat(AT_FDCWD, target.constData(), times, AT_SYMLINK_NOFOLLOW);
    QFile::remove(manifestPath(id));
    return true;
}

bool Quarantine::remove(const QString& id, QString* error)
{
    const QByteArray data = QFile::encodeName(dataPath(id));
    if (::unlink(data.constData()) != 0 && errno != ENOENT) {
        fail(error, systemError(QStringLiteral("cannot delete the quarantined file"), errno));
        return false;
    }
    if (!QFile::remove(manifestPath(id)) && QFile::exists(manifestPath(id))) {
        fail(error, QStringLiteral("cannot delete the manifest"));
        return false;
    }
    return true;
}
