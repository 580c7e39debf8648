#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// What the front end asks of the desktop: show a file selected in its folder
// window and open a file with its default program. The route to the desktop is
// chosen when building (FolderReveal.h); callers see only these functions.
namespace DesktopShell {

// Shows the file selected in a folder window of the desktop's file manager.
// When no file manager takes the request, the containing folder is opened with
// the default handler instead. `nativePath` uses the platform's separators.
// Returns at once; the file manager is asked without blocking the caller.
void openFolderAndSelect(const QString& nativePath);

// The same for a local file given as a file:// address. When neither the file
// manager nor the default handler could show anything, `onNothingShown` runs
// (on the caller's thread, possibly later).
void openFolderAndSelect(const QUrl& file, std::function<void()> onNothingShown);

// The file:// address of a local file named by its exact bytes: names that are
// not valid UTF-8 keep their bytes percent-encoded instead of losing them.
QUrl fileUrl(const QByteArray& localName);

// Opens a file or folder with the desktop's default handler. False when the
// request could not be handed to the desktop.
bool openPath(const QString& path);
bool openUrl(const QUrl& url);

// Tests replace the desktop's default handler with one of their own; an empty
// function puts the desktop back.
using Opener = std::function<bool(const QString& path)>;
void setOpenerForTesting(Opener opener);

} // namespace DesktopShell
