#include "FolderReveal.h"

#if defined(Q_OS_WIN)

namespace FolderReveal {

// No native route yet: the caller opens the containing folder instead.
void showItem(const QString&, std::function<void()> onFailed)
{
    onFailed();
}

} // namespace FolderReveal

#else

#include "FileManagerDBus.h"

namespace FolderReveal {

void showItem(const QString& localPath, std::function<void()> onFailed)
{
    FileManagerDBus::showItem(localPath, std::move(onFailed));
}

} // namespace FolderReveal

#endif
