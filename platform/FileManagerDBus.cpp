#include "FileManagerDBus.h"

#include "Logging.h"

#if !defined(Q_OS_WIN)

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QUrl>

namespace FileManagerDBus {

namespace {

// Someone owns the name now, or the bus knows how to start its owner.
bool fileManagerReachable(QDBusConnection& bus)
{
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return false;
    const QString service = QString::fromLatin1(kService);
    if (daemon->isServiceRegistered(service).value())
        return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    if (!activatable.isValid()) {
        qCDebug(lcPlatform) << "cannot list activatable services:" << activatable.error().message();
        return false;
    }
    return activatable.value().contains(service);
}

} // namespace

void showItem(const QUrl& file, std::function<void()> onFailed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcPlatform) << "no session bus:" << bus.lastError().message();
        onFailed();
        return;
    }
    if (!fileManagerReachable(bus)) {
        qCDebug(lcPlatform) << "no file manager on the session bus, running or activatable";
        onFailed();
        return;
    }
    const QString uri = file.toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    // The bus starts an activatable file manager that is not running yet.
    call.setAutoStartService(true);
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onFailed = std::move(onFailed), uri](QDBusPendingCallWatcher* w) {
                         QDBusPendingReply<> reply = *w;
                         if (reply.isError()) {
                             qCDebug(lcPlatform) << "file manager did not show" << uri << ":"
                                                 << reply.error().name() << reply.error().message();
                             onFailed();
                         }
                         w->deleteLater();
                     });
}

} // namespace FileManagerDBus

#endif
