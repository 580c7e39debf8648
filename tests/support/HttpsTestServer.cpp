/*
 * Runs a TLS HTTP/1.1 server for tests on a worker thread. certificates() runs the openssl command
 * once per process to build a temporary authority, an unrelated second authority and a localhost
 * server certificate. start() loads these into a QSslServer created inside m_thread. Each socket
 * buffers bytes until a whole request with its body has arrived. onReadyRead then records the
 * request under m_mutex, answers with the configured status, body or redirect, and closes the
 * connection. Test code on another thread changes the answers and reads the requests through the
 * same mutex.
 */
#include "HttpsTestServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtDebug>

namespace {

// Owns the temporary directory that holds every generated key, certificate and helper file; ok
// tells whether all openssl steps succeeded.
struct Certificates
{
    QTemporaryDir dir;
    bool ok = false;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Succeeds only if openssl finishes within 60 seconds with exit code 0. Channels are merged so the
// warning carries all of the tool's output. A missing binary also yields false, because
// waitForFinished fails.
bool openssl(const QString& workDir, const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "openssl" << args << "failed:" << process.readAll();
        return false;
    }
    return true;
}

// Writes a self-signed P-256 authority, valid for two days, as stem.key and stem.pem; the CA:TRUE
// and keyCertSign extensions allow it to sign certificates.
bool makeAuthority(const QString& dir, const QString& stem)
{
    return openssl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-keyout", stem + ".key", "-out", stem + ".pem", "-days", "2", "-subj",
                         "/CN=qzv test authority " + stem, "-addext", "basicConstraints=critical,CA:TRUE",
                         "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

// done is set before any work, so a failed generation is never retried and later calls return
// certs with ok false. The subjectAltName covers both localhost and 127.0.0.1.
const Certificates& certificates()
{
    static Certificates certs;
    static bool done = false;
    if (done)
        return certs;
    done = true;
    const QString d = certs.dir.path();
    QFile ext(certs.path("server.ext"));
    ext.open(QIODevice::WriteOnly);
    ext.write("basicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ext.close();
    // The && chain stops at the first failing step: both authorities, then the server key and
    // signing request, then that request signed by ca with server.ext.
    certs.ok = makeAuthority(d, "ca") && makeAuthority(d, "stranger") &&
               openssl(d, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                           "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}) &&
               openssl(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                           "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    return certs;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Statuses not in the table, such as 302, get the text Status.
QByteArray reason(int status)
{
    static const QHash<int, QByteArray> reasons{
        {200, "OK"}, {404, "Not Found"}, {500, "Internal Server Error"}};
    return reasons.value(status, "Status");
}

} // namespace

// Matching is case-insensitive; the first match wins, and an absent name gives an empty array.
QByteArray HttpsTestServer::Request::header(const QByteArray& name) const
{
    for (const auto& pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

HttpsTestServer::HttpsTestServer()
{
    m_thread.setObjectName(QStringLiteral("https test server"));
}

// The server lives in m_thread, so it is deleted there by a blocking call before the thread stops;
// sockets are its children and go with it.
HttpsTestServer::~HttpsTestServer()
{
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                delete m_server;
                delete m_context;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

QString HttpsTestServer::caFile()
{
    return certificates().path("ca.pem");
}

QString HttpsTestServer::strangerCaFile()
{
    return certificates().path("stranger.pem");
}

QUrl HttpsTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://localhost:%1").arg(m_port));
}

// The blocking queued call lets the lambda capture config and listening by reference, and
// listening and m_port are set when invokeMethod returns. Port 0 lets the system pick a free port.
bool HttpsTestServer::start()
{
    const Certificates& certs = certificates();
    if (!certs.ok)
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readFile(certs.path("server.pem")), QSsl::Pem));
    config.setPrivateKey(QSslKey(readFile(certs.path("server.key")), QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    if (config.localCertificate().isNull() || config.privateKey().isNull())
        return false;

    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_server = new QSslServer;
            m_server->setSslConfiguration(config);
            connect(m_server, &QSslServer::pendingConnectionAvailable, m_server,
                    [this] { onNewConnection(); });
            listening = m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void HttpsTestServer::onNewConnection()
{
    // Drains every pending connection per signal; sockets are parented to m_server and also
    // removed by deleteLater once the client disconnects.
    while (QSslSocket* socket = static_cast<QSslSocket*>(m_server->nextPendingConnection())) {
        socket->setParent(m_server);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] { onReadyRead(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpsTestServer::onReadyRead(QSslSocket* socket)
{
    // A request may arrive in pieces, so the partial bytes are kept in a dynamic property of the
    // socket between calls.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // A missing Content-Length reads as 0. With headerEnd 100, length 10 and 110 bytes buffered,
    // 110 - 100 - 4 = 6 < 10, so the call waits for more bytes.
    const int length = request.header("Content-Length").toInt();
    if (buffer.size() - headerEnd - 4 < length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("buffer", QByteArray());

    // The request is recorded before the silent check, so silent mode still counts requests it
    // never answers.
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    if (m_silent)
        return;
    // Only the path before the query is compared: /a?x=1 matches fromPath /a. An empty location
    // disables the redirect.
    const bool redirect =
        !m_redirectLocation.isEmpty() && request.target.split('?').value(0) == m_redirectFrom;
    const int status = redirect ? m_redirectStatus : m_status;
    const QByteArray body = redirect ? QByteArray() : m_body;
    const QByteArray location = redirect ? "\r\nLocation: " + m_redirectLocation : QByteArray();
    const QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        location + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}

void HttpsTestServer::setResponse(int status, const QByteArray& body)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
    m_body = body;
}

void HttpsTestServer::setRedirect(const QByteArray& fromPath, int status, const QByteArray& location)
{
    QMutexLocker lock(&m_mutex);
    m_redirectFrom = fromPath;
    m_redirectStatus = status;
    m_redirectLocation = location;
}

void HttpsTestServer::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

QList<HttpsTestServer::Request> HttpsTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int HttpsTestServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

// Polls every 20 ms without an event loop; the server answers on m_thread. Returns false once
// timeoutMs passes with fewer than n requests.
bool HttpsTestServer::waitForRequests(int n, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < n) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
