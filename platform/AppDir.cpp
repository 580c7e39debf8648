#include "AppDir.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& overridePath()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppDir {

QString programPath()
{
    const QString& dir = overridePath();
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QString userDataPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) // no home folder at all: nothing better than the temporary folder
        dir = QDir::tempPath() + QStringLiteral("/qzv");
    return dir;
}

QString path()
{
    const QString program = programPath();
    if (!overridePath().isEmpty() || QFileInfo(program).isWritable())
        return program;
    const QString data = userDataPath();
    // Created here, so the settings, the engine's data.db and the reports never fail for
    // want of the folder.
    if (!QDir().mkpath(data))
        qCWarning(lcPlatform) << "cannot create the data folder" << data;
    return data;
}

void setPathForTesting(const QString& dir)
{
    overridePath() = dir;
}

} // namespace AppDir
