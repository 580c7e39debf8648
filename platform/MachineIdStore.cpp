#include "MachineIdStore.h"

#include "Logging.h"

#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<QSettings> openStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral(
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zorvel.exe"),
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope,
                                       QStringLiteral("zorvel"), QStringLiteral("zorvel"));
#endif
}

} // namespace

namespace MachineIdStore {

QString location()
{
    return openStore()->fileName();
}

bool write(const QString& mid)
{
    auto store = openStore();
    if (!store->isWritable()) {
        qCDebug(lcPlatform) << "machine id not written, store is read-only:" << store->fileName();
        return false;
    }
    store->setValue(QLatin1String(kKey), mid);
    store->sync();
    if (store->status() != QSettings::NoError) {
        qCDebug(lcPlatform) << "machine id not written:" << store->fileName() << store->status();
        return false;
    }
    return true;
}

QString read()
{
    return openStore()->value(QLatin1String(kKey)).toString();
}

} // namespace MachineIdStore
