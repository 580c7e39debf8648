#include "ServiceConfig.h"

#include "Logging.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTimer>

namespace ServiceConfig {

QUrl serviceBase()
{
    const QByteArray override = qgetenv(kServiceUrlVariable).trimmed();
    QUrl given(override.isEmpty() ? QString::fromLatin1(kDefaultServiceUrl) : QString::fromUtf8(override),
               QUrl::StrictMode);
    if (!given.isValid() || given.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        given.host().isEmpty()) {
        qCDebug(lcOnline) << "service url unusable, nothing will be sent:" << override;
        return QUrl();
    }
    QUrl base;
    base.setScheme(QStringLiteral("https"));
    base.setHost(given.host());
    base.setPort(given.port());
    return base;
}

QUrl serviceUrl(const QString& path, const QByteArray& encodedQuery)
{
    QUrl url = serviceBase();
    if (!url.isValid())
        return url;
    url.setPath(path);
    if (!encodedQuery.isEmpty())
        url.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
    return url;
}

QSslConfiguration sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = QString::fromLocal8Bit(qgetenv(kServiceCaVariable));
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        QList<QSslCertificate> extra;
        if (file.open(QIODevice::ReadOnly))
            extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (extra.isEmpty())
            qCDebug(lcOnline) << "no certificate authority read from" << caFile;
        else
            config.addCaCertificates(extra);
    }
    return config;
}

Outcome runRequest(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send, int timeoutMs,
                   const std::function<bool()>& cancelled)
{
    Outcome outcome;
    QNetworkAccessManager manager;
    // A redirect may move the service's own path, never send the request (and the machine
    // identifier it carries) to another scheme, host or port.
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    QEventLoop loop;
    QNetworkReply* reply = send(manager);
    if (!reply) {
        outcome.error = QStringLiteral("no request sent");
        return outcome;
    }

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        outcome.timedOut = true;
        reply->abort();
    });
    QTimer poll;
    if (cancelled) {
        QObject::connect(&poll, &QTimer::timeout, reply, [&] {
            if (cancelled()) {
                outcome.cancelled = true;
                reply->abort();
            }
        });
        poll.start(50);
    }
    if (!reply->isFinished()) {
        deadline.start(timeoutMs);
        if (!(cancelled && cancelled()))
            loop.exec();
        else {
            outcome.cancelled = true;
            reply->abort();
        }
    }
    deadline.stop();
    poll.stop();

    if (reply->isOpen())
        outcome.body = reply->readAll();
    outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (outcome.timedOut)
        outcome.error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
    else if (outcome.cancelled)
        outcome.error = QStringLiteral("given up on request");
    else if (reply->error() != QNetworkReply::NoError)
        outcome.error = reply->errorString();
    for (const auto& pair : reply->rawHeaderPairs())
        outcome.headerNames.append(pair.first);
    delete reply;
    return outcome;
}

} // namespace ServiceConfig
