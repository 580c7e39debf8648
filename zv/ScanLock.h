#pragma once

#include <string>

// Keeps a second scan out of an application directory while one runs: an
// exclusive flock() on a file beside data.db (data.db.lock), held until the
// object goes (or the process ends, however it ends). The lock file itself
// stays; removing it would let two scans lock two different files.
class ScanLock
{
public:
    // Throws Failure(Busy) at once when another scan holds the lock, and
    // Failure(Database) when the lock file cannot be created.
    explicit ScanLock(const std::string& databasePath);
    ~ScanLock();
    ScanLock(const ScanLock&) = delete;
    ScanLock& operator=(const ScanLock&) = delete;

private:
    int m_fd = -1;
};
