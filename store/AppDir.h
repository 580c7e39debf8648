#pragma once

#include <QString>

// The application directory: qzv, the engine, data.db and qzv.conf all lie there.
namespace AppDir {

// The directory of the running program, unless a test has pointed it elsewhere.
QString path();

// Tests run the real code against a temporary application directory.
void setPathForTesting(const QString& dir);

} // namespace AppDir
