#pragma once

#include <QString>

// Advisory locks between processes (flock), as the engine takes one for a whole scan.
namespace FileLock {

// Whether another process holds an exclusive lock on the file now. A missing file is not held.
bool isHeldElsewhere(const QString& path);

} // namespace FileLock
