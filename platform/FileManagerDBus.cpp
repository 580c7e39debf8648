#include "FileManagerDBus.h"

#if !defined(Q_OS_WIN)

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QUrl>

namespace FileManagerDBus {

void showItem(const QString& localPath, std::function<void()> onFailed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qDebug() << "no session bus:" << bus.lastError().message();
        onFailed();
        return;
    }
    const QString uri = QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onFailed = std::move(onFailed), uri](QDBusPendingCallWatcher* w) {
                         QDBusPendingReply<> reply = *w;
                         if (reply.isError()) {
                             qDebug() << "file manager did not show" << uri << ":" << reply.error().name()
                                      << reply.error().message();
                             onFailed();
                         }
                         w->deleteLater();
                     });
}

} // namespace FileManagerDBus

#endif
