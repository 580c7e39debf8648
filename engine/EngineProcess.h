#pragma once

#include <QString>

// Where the engine program lies: in the application directory, beside qzv. Qt on Linux does not
// search the working directory for a relative program name, so callers start the full path.
namespace EngineProcess {

// AppDir::programPath() + "/" + FileNames::kProgram.
QString programPath();

// The engine's working directory, where it writes data.db and the reports: AppDir::path().
QString workingDirectory();

} // namespace EngineProcess
