#pragma once

#include <QUrl>

#include <functional>

// One route to "show this file selected in its folder". Which one is built is
// decided at compile time in FolderReveal.cpp: the freedesktop file manager
// interface on D-Bus here; a Windows build drops in its shell route (shell link
// plus SHOpenFolderAndSelectItems) behind the same function.
namespace FolderReveal {

// Asks the file manager to show the local file `file` selected. Calls
// `onFailed` (on the caller's thread, possibly later) when no file manager took
// the request.
void showItem(const QUrl& file, std::function<void()> onFailed);

} // namespace FolderReveal
