#include "EngineProcess.h"

#include "AppDir.h"
#include "EngineContract.h"

namespace EngineProcess {

QString programPath()
{
    return AppDir::path() + "/" + QString::fromLatin1(EngineContract::kProgram);
}

QString workingDirectory()
{
    return AppDir::path();
}

} // namespace EngineProcess
