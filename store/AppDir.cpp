/*
 * Returns the program's directory unless a non-empty override, held in one function-local static,
 * has been set.
 */
#include "AppDir.h"

#include <QCoreApplication>

namespace {
QString& overridePath()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppDir {

QString path()
{
    const QString& dir = overridePath();
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

void setPathForTesting(const QString& dir)
{
    overridePath() = dir;
}

} // namespace AppDir
