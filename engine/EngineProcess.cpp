#include "EngineProcess.h"

#include "AppDir.h"
#include "FileNames.h"

namespace EngineProcess {

QString programPath()
{
    return AppDir::programPath() + "/" + QString::fromLatin1(FileNames::kProgram);
}

QString workingDirectory()
{
    return AppDir::path();
}

} // namespace EngineProcess
