#include "ScanLock.h"

#include "Failure.h"
#include "FileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ScanLock::ScanLock(const std::string& databasePath)
{
    const std::string path = databasePath + FileNames::kScanLockSuffix;
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0)
        throw Failure(ExitCode::Database, path + " (" + std::strerror(errno) + ")");
    int rc;
    while ((rc = flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK)
            throw Failure(ExitCode::Busy, path);
        throw Failure(ExitCode::Database, path + " (" + std::strerror(error) + ")");
    }
}

ScanLock::~ScanLock()
{
    if (m_fd >= 0)
        close(m_fd);
}
