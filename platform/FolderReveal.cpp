#include "FolderReveal.h"

#if defined(Q_OS_WIN)

namespace FolderReveal {

// No native route yet: the caller opens the containing folder instead.
void showItem(const QUrl&, std::function<void()> onFailed)
{
    onFailed();
}

} // namespace FolderReveal

#else

#include "FileManagerDBus.h"

namespace FolderReveal {

void showItem(const QUrl& file, std::function<void()> onFailed)
{
    FileManagerDBus::showItem(file, std::move(onFailed));
}

} // namespace FolderReveal

#endif
