#include "InstallEventReporter.h"

#include "AsyncLoadVersion.h"
#include "Logging.h"
#include "MachineIdStore.h"
#include "RegexExtractor.h"
#include "ServiceConfig.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <json/json.h>

namespace {

// From the first digit of "x.y.z" to and including the line feed that ends its line.
constexpr char kVersionLinePattern[] = "(\\d+\\.\\d+\\.\\d+.*?)\n";
constexpr char kMidPattern[] = "([a-z0-9]{32})";

bool isKnownEvent(const QString& event)
{
    return event == QLatin1String("install") || event == QLatin1String("reinstall") ||
           event == QLatin1String("uninstall");
}

} // namespace

namespace InstallEvent {

Report buildReport(const QString& event, const QByteArray& engineOutput, uint32_t t)
{
    Report report;
    RegexExtractor extractor;
    extractor.setFlags(0);
    const std::string output = engineOutput.toStdString();
    report.version = QByteArray::fromStdString(extractor.extract(kVersionLinePattern, output, false));
    report.mid = QByteArray::fromStdString(extractor.extract(kMidPattern, output, false));

    Json::Value root(Json::objectValue);
    root["event"] = event.toStdString();
    // The engine's bytes are taken one to one as characters (Latin-1); JSON text
    // is Unicode, so anything beyond ASCII goes in as its UTF-8 form and comes
    // out as a \u escape instead of being misread as broken UTF-8.
    root["version"] = QString::fromLatin1(report.version).toStdString();
    Json::StyledWriter writer;
    report.body = QByteArray::fromStdString(writer.write(root));

    report.t = QByteArray::number(t);
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(QByteArrayView(kSalt));
    md5.addData(report.mid);
    md5.addData(report.t);
    md5.addData(QByteArrayView(kUid));
    md5.addData(report.body);
    report.hash = md5.result().toHex();

    report.pathAndQuery = QByteArrayLiteral("/v2/event?mid=") + report.mid + "&uid=" + kUid +
                          "&t=" + report.t + "&hash=" + report.hash;
    return report;
}

} // namespace InstallEvent

bool reportInstallEvent(const QString& event)
{
    if (!isKnownEvent(event))
        return false;

    const QByteArray output = AsyncLoadVersion::readEngineVersionOutput(InstallEvent::kEngineTimeoutMs);
    const auto t = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    const InstallEvent::Report report = InstallEvent::buildReport(event, output, t);

    const int queryAt = report.pathAndQuery.indexOf('?');
    const QUrl url = ServiceConfig::serviceUrl(QString::fromLatin1(report.pathAndQuery.left(queryAt)),
                                               report.pathAndQuery.mid(queryAt + 1));
    if (url.isValid()) {
        const auto outcome = ServiceConfig::runRequest(
            [&](QNetworkAccessManager& manager) {
                QNetworkRequest request(url);
                request.setSslConfiguration(ServiceConfig::sslConfiguration());
                request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
                return manager.post(request, report.body);
            },
            InstallEvent::kRequestTimeoutMs);
        qCDebug(lcOnline) << outcome.body;
        qCDebug(lcOnline) << outcome.headerNames;
        if (!outcome.error.isEmpty())
            qCDebug(lcOnline) << "event service:" << outcome.error;
    }

    // An engine that could not tell its identifier must not wipe the one we have.
    if (event != QLatin1String("uninstall") && !report.mid.isEmpty())
        MachineIdStore::write(QString::fromLatin1(report.mid));
    return true;
}
