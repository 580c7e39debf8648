#pragma once

#include <QString>

// Where the installer run remembers the machine identifier "mid".
//
// Windows: the value "mid" under
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\zorvel.exe
// elsewhere: the key "mid" of Qt's system-wide settings for organisation and
// application "zorvel", by default the INI file /etc/xdg/zorvel/zorvel.conf
// (the first directory of XDG_CONFIG_DIRS replaces /etc/xdg when it is set).
//
// Both places are machine-wide, so writing needs administrator or root rights;
// without them the write fails and the caller carries on.
namespace MachineIdStore {

inline constexpr char kKey[] = "mid";

// The file or registry key the value goes to, for messages and tests.
QString location();

// Stores mid (also an empty one). Returns false when it could not be written.
bool write(const QString& mid);

// The stored value, or an empty string.
QString read();

} // namespace MachineIdStore
