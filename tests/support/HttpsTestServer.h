#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrl>

class QSslServer;
class QSslSocket;

// A real HTTPS server on a loopback port of its own, serving from a thread of
// its own so that code under test may block in its own event loop. Its
// certificate is signed by a throw-away authority generated with the openssl
// command line once per test process; trust it through caFile().
class HttpsTestServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    HttpsTestServer();
    ~HttpsTestServer() override;

    // Generates the certificates (once) and listens on 127.0.0.1, port 0.
    bool start();
    quint16 port() const { return m_port; }
    // https://localhost:<port>, the form QZV_SERVICE_URL takes.
    QUrl baseUrl() const;
    // PEM of the authority that signed the server's certificate.
    static QString caFile();
    // PEM of another authority that signed nothing of ours.
    static QString strangerCaFile();

    // What every request is answered with; with silent set nothing is ever answered.
    void setResponse(int status, const QByteArray& body);
    void setSilent(bool silent);
    // Requests for the path fromPath (query left out) are answered with this status and a Location
    // header instead; an empty location ends the redirect.
    void setRedirect(const QByteArray& fromPath, int status, const QByteArray& location);

    QList<Request> requests() const;
    int requestCount() const;
    // Waits (without an event loop of the caller) until n requests arrived.
    bool waitForRequests(int n, int timeoutMs) const;

private:
    void onNewConnection();
    void onReadyRead(QSslSocket* socket);

    QThread m_thread;
    QObject* m_context = nullptr; // lives in m_thread
    QSslServer* m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    int m_status = 200;
    QByteArray m_body;
    bool m_silent = false;
    QByteArray m_redirectFrom;
    int m_redirectStatus = 302;
    QByteArray m_redirectLocation;
    QList<Request> m_requests;
};
