#include "FileTrust.h"

#include "AppDir.h"
#include "TrustList.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileTrust {

QString listFile()
{
    return AppDir::path() + "/" + QString::fromLatin1(TrustList::kFileName);
}

bool contentHash(const QByteArray& path, std::string& md5)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    // As the engine does: the whole file up to the limit, a larger one's head marked with its size.
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = st.st_size;
    const qint64 end = qMin(size, kHashMaxSize);
    qint64 hashed = 0;
    bool eof = false;
    char chunk[65536];
    while (hashed < end) {
        const ssize_t n = ::read(fd, chunk, size_t(qMin<qint64>(sizeof chunk, end - hashed)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int number = errno;
            ::close(fd);
            errno = number;
            return false;
        }
        if (n == 0) {
            eof = true;
            break;
        }
        hash.addData(QByteArrayView(chunk, n));
        hashed += n;
    }
    ::close(fd);
    md5 = hash.result().toHex().toStdString();
    if (!eof && hashed < size)
        md5 += "+" + std::to_string(size);
    return true;
}

Outcome trust(const QByteArray& path, const QString& list, QString* reason)
{
    std::string md5;
    if (!contentHash(path, md5)) {
        const int number = errno;
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(number));
        struct stat st;
        return ::lstat(path.constData(), &st) != 0 && number == ENOENT ? Gone : Unreadable;
    }
    const std::string file = QFile::encodeName(list).toStdString();
    std::vector<TrustList::Entry> entries;
    std::string error;
    // An unreadable list is not replaced by one holding our entry alone.
    if (!TrustList::read(file, entries, &error)) {
        if (reason)
            *reason = QString::fromStdString(error);
        return ListNotWritten;
    }
    const std::string bytes = path.toStdString();
    for (const TrustList::Entry& entry : entries)
        if (entry.md5 == md5 && entry.path == bytes)
            return Trusted;
    entries.push_back(
        {md5, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toStdString(), bytes});
    if (!TrustList::write(file, entries, &error)) {
        if (reason)
            *reason = QString::fromStdString(error);
        return ListNotWritten;
    }
    return Trusted;
}

} // namespace FileTrust
