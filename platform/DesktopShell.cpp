#include "DesktopShell.h"

#include "FolderReveal.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

DesktopShell::Opener& testOpener()
{
    static DesktopShell::Opener opener;
    return opener;
}

} // namespace

namespace DesktopShell {

void openFolderAndSelect(const QString& nativePath)
{
    const QString localPath = QDir::fromNativeSeparators(nativePath);
    const QString folder = QFileInfo(localPath).absolutePath();
    FolderReveal::showItem(localPath, [nativePath, folder]() {
        qDebug() << "no file manager showed" << nativePath << ", opening its folder";
        openPath(folder);
    });
}

bool openPath(const QString& path)
{
    if (testOpener())
        return testOpener()(path);
    const bool handed = QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
    if (!handed)
        qDebug() << "the desktop could not open" << path;
    return handed;
}

void setOpenerForTesting(Opener opener)
{
    testOpener() = std::move(opener);
}

} // namespace DesktopShell
