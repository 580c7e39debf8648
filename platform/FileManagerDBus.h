#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The freedesktop file manager interface: the desktop's file manager owns
// org.freedesktop.FileManager1 on the session bus and shows items on request.
namespace FileManagerDBus {

inline constexpr char kService[] = "org.freedesktop.FileManager1";
inline constexpr char kPath[] = "/org/freedesktop/FileManager1";
inline constexpr char kInterface[] = "org.freedesktop.FileManager1";

// How long a file manager may take to answer (it may first be started by the
// bus) before we give up on it.
inline constexpr int kReplyTimeoutMs = 5000;

// Calls ShowItems with the file's URI without blocking. A file manager that is
// not running yet is started by the bus when it can be activated. `onFailed`
// runs on the caller's thread when there is no session bus, no file manager
// running or activatable, an error reply or no reply in time.
void showItem(const QUrl& file, std::function<void()> onFailed);

} // namespace FileManagerDBus
