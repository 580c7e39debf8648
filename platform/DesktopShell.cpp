#include "DesktopShell.h"

#include "FolderReveal.h"
#include "Logging.h"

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
    const QString localPath = QFileInfo(QDir::fromNativeSeparators(nativePath)).absoluteFilePath();
    openFolderAndSelect(QUrl::fromLocalFile(localPath), {});
}

void openFolderAndSelect(const QUrl& file, std::function<void()> onNothingShown)
{
    FolderReveal::showItem(file, [file, onNothingShown = std::move(onNothingShown)]() {
        const QUrl folder = file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
        qCDebug(lcPlatform) << "no file manager showed" << file << ", opening its folder";
        if (!openUrl(folder) && onNothingShown)
            onNothingShown();
    });
}

QUrl fileUrl(const QByteArray& localName)
{
    const QString decoded = QString::fromUtf8(localName);
    if (decoded.toUtf8() == localName)
        return QUrl::fromLocalFile(decoded);
    // QUrl keeps percent-encoded bytes that are not UTF-8 as they are.
    return QUrl::fromEncoded("file://" + localName.toPercentEncoding("/"), QUrl::StrictMode);
}

bool openPath(const QString& path)
{
    return openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
}

bool openUrl(const QUrl& url)
{
    if (testOpener())
        return testOpener()(QDir::toNativeSeparators(url.toLocalFile()));
    const bool handed = QDesktopServices::openUrl(url);
    if (!handed)
        qCDebug(lcPlatform) << "the desktop could not open" << url;
    return handed;
}

void setOpenerForTesting(Opener opener)
{
    testOpener() = std::move(opener);
}

} // namespace DesktopShell
