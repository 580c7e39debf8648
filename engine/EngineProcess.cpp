#include "EngineProcess.h"

#include "AppDir.h"
#include "EngineContract.h"

namespace EngineProcess {

QString programPath()
{
    return AppDir::programPath() + "/" + QString::fromLatin1(EngineContract::kProgram);
}

QString workingDirectory()
{
    return AppDir::path();
}

} // namespace EngineProcess
