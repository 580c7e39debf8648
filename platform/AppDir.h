#pragma once

#include <QString>

// The application directory holds qzv and the engine. Its data (qzv.conf, data.db and the
// reports, written by the engine in its working directory) lie beside them as long as the user
// may write there; an installed copy under /opt is read-only for ordinary users, and its data
// go to the user's own data folder instead ($XDG_DATA_HOME/qzv, ~/.local/share/qzv).
namespace AppDir {

// Where qzv.conf, data.db and the reports lie, and the engine's working directory: the
// program's directory when it is writable, the user's data folder (created) otherwise.
QString path();

// The directory of the running program, where the engine lies.
QString programPath();

// The user's data folder used when the program's directory is read-only.
QString userDataPath();

// Tests run the real code against a temporary application directory (program and data).
void setPathForTesting(const QString& dir);

} // namespace AppDir
