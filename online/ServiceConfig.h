#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QNetworkReply;

// Where our version and event services live and how we trust them.
//
//   QZV_SERVICE_URL  an https URL whose scheme, host and port replace those of
//                    the default host (its path, if any, is ignored), for
//                    tests and for users behind a mirror of their own.
//   QZV_SERVICE_CA   a PEM file of extra certificate authorities trusted in
//                    addition to the system's.
//
// TLS peers are always verified; nothing here turns verification off.
namespace ServiceConfig {

inline constexpr char kDefaultServiceUrl[] = "https://api.zorvel.example";
inline constexpr char kServiceUrlVariable[] = "QZV_SERVICE_URL";
inline constexpr char kServiceCaVariable[] = "QZV_SERVICE_CA";

// The scheme, host and port of both services. An unusable QZV_SERVICE_URL
// (not https, no host) yields an invalid URL, so nothing is sent anywhere.
QUrl serviceBase();

// serviceBase() with the given path and already encoded query.
QUrl serviceUrl(const QString& path, const QByteArray& encodedQuery = {});

// The system's certificate authorities plus those of QZV_SERVICE_CA, with
// peer verification required.
QSslConfiguration sslConfiguration();

// Runs `send` on a manager of its own, waits in a local event loop for the
// reply to finish and returns its whole body, whatever the status. The reply
// is aborted when `timeoutMs` elapse in total, or as soon as `cancelled`
// returns true (polled while waiting). Returns an empty body on any failure.
struct Outcome
{
    QByteArray body;
    int httpStatus = 0; // 0 when no HTTP reply arrived
    bool timedOut = false;
    bool cancelled = false;
    QString error; // empty on success
    QList<QByteArray> headerNames;
};
Outcome runRequest(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send, int timeoutMs,
                   const std::function<bool()>& cancelled = {});

} // namespace ServiceConfig
