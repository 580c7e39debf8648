#include "AsyncLoadVersion.h"

#include "EngineProcess.h"
#include "Logging.h"
#include "RegexExtractor.h"
#include "ServiceConfig.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <json/json.h>

#include <memory>

namespace {

// "x.y.z" with every component whole: 2.1.15 is 2.1.15, not 2.1.1.
constexpr char kLocalVersionPattern[] = "(\\d+\\.\\d+\\.\\d+)";

struct OnlineOffer
{
    QString version;
    QString link;
};

// Reads "ri-va" -> "app" and "url". Anything not shaped as expected (another
// root type, "ri-va" not an object, members that are not strings) reads as empty.
OnlineOffer parseOffer(const QByteArray& body)
{
    OnlineOffer offer;
    const QByteArray text = body.left(body.indexOf('\0') < 0 ? body.size() : body.indexOf('\0'));
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &root, &errors))
        return offer;
    if (!root.isObject())
        return offer;
    const Json::Value& riva = root["ri-va"];
    if (!riva.isObject())
        return offer;
    const Json::Value& app = riva["app"];
    const Json::Value& url = riva["url"];
    if (app.isString())
        offer.version = QString::fromStdString(app.asString());
    if (url.isString())
        offer.link = QString::fromStdString(url.asString());
    return offer;
}

} // namespace

AsyncLoadVersion::AsyncLoadVersion(QObject* parent) : QThread(parent) {}

AsyncLoadVersion::~AsyncLoadVersion()
{
    // The window may close while the service or the engine has not answered:
    // ask the check to give up, then wait for it, so the thread never outlives us.
    requestInterruption();
    wait();
}

void AsyncLoadVersion::run()
{
    const QString link = checkNewVersion();
    if (!link.isEmpty() && !isInterruptionRequested())
        emit hasNewVersion(link);
}

QString AsyncLoadVersion::checkNewVersion()
{
    QThread* self = this;
    const auto cancelled = [self] { return self->isInterruptionRequested(); };

    // 1. What the version service offers.
    OnlineOffer offer;
    const QUrl url = ServiceConfig::serviceUrl(QStringLiteral("/v2/version"));
    if (url.isValid()) {
        const auto outcome = ServiceConfig::runRequest(
            [&url](QNetworkAccessManager& manager) {
                QNetworkRequest request(url);
                request.setSslConfiguration(ServiceConfig::sslConfiguration());
                return manager.get(request);
            },
            m_requestTimeoutMs, cancelled);
        if (!outcome.error.isEmpty())
            qCDebug(lcOnline) << "version service:" << outcome.error;
        // An error page is no offer, whatever it happens to contain.
        if (outcome.httpStatus >= 200 && outcome.httpStatus < 300)
            offer = parseOffer(outcome.body);
    }
    if (cancelled())
        return {};

    // 2. What is installed.
    int exitCode = -1;
    const QByteArray output = readEngineVersionOutput(m_engineTimeoutMs, cancelled, &exitCode);
    if (cancelled())
        return {};
    const QString localText = localVersionFrom(output);

    VersionNumber local;
    VersionNumber online;
    parseVersion(localText, local);
    parseVersion(offer.version, online);
    qCDebug(lcOnline) << "localversion: " << localText << " onlineversion: " << offer.version << exitCode;

    if (!isNewer(local, online))
        return {};
    if (!isAcceptableLink(offer.link)) {
        if (!offer.link.isEmpty())
            qCDebug(lcOnline) << "version service link refused:" << offer.link;
        return {};
    }
    return offer.link;
}

void AsyncLoadVersion::parseVersion(const QString& text, VersionNumber& out)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    int32_t* fields[] = {&out.major, &out.minor, &out.patch, &out.build};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        *fields[i] = ok ? value : 0;
    }
}

bool AsyncLoadVersion::isNewer(const VersionNumber& local, const VersionNumber& online)
{
    if (local.major <= 0 || online.major <= 0)
        return false;
    if (local.major != online.major)
        return local.major < online.major;
    if (local.minor != online.minor)
        return local.minor < online.minor;
    if (local.patch != online.patch)
        return local.patch < online.patch;
    return local.build < online.build;
}

QString AsyncLoadVersion::localVersionFrom(const QByteArray& engineOutput)
{
    const std::string match =
        RegexExtractor().setFlags(0).extract(kLocalVersionPattern, engineOutput.toStdString(), false);
    return QString::fromStdString(match);
}

bool AsyncLoadVersion::isAcceptableLink(const QString& link)
{
    if (link.isEmpty())
        return false;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QByteArray AsyncLoadVersion::readEngineVersionOutput(int timeoutMs, const std::function<bool()>& cancelled,
                                                     int* exitCode)
{
    if (exitCode)
        *exitCode = -1;
    QProcess process;
    process.setWorkingDirectory(EngineProcess::workingDirectory());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    const QString program = EngineProcess::programPath();
    qCDebug(lcOnline) << program << "version";
    process.start(program, {QStringLiteral("version")}, QIODevice::ReadWrite);
    if (!process.waitForStarted(timeoutMs))
        return {};
    process.closeWriteChannel();

    QByteArray output;
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (cancelled && cancelled()) {
            process.kill();
            process.waitForFinished(5000);
            return {};
        }
        if (deadline.hasExpired()) {
            // An engine that printed its lines and then hung still told us what it knows.
            process.kill();
            process.waitForFinished(5000);
            return output + process.readAllStandardOutput();
        }
        process.waitForFinished(int(qMin<qint64>(100, qMax<qint64>(1, deadline.remainingTime()))));
        output += process.readAllStandardOutput();
    }
    output += process.readAllStandardOutput();
    if (exitCode && process.exitStatus() == QProcess::NormalExit)
        *exitCode = process.exitCode();
    return output;
}
