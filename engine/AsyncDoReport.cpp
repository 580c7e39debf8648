#include "AsyncDoReport.h"

#include "AppDir.h"
#include "EngineProcess.h"
#include "ExitCode.h"
#include "Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

AsyncDoReport::AsyncDoReport(QObject* parent) : QThread(parent) {}

AsyncDoReport::~AsyncDoReport()
{
    // A run ends by itself within its wait limit; never destroy it under way.
    wait();
}

void AsyncDoReport::setParams(int format, const QString& outputPath)
{
    m_format = format;
    m_outputPath = outputPath;
}

QString AsyncDoReport::extension(int format)
{
    switch (format) {
    case Pdf:
        return QStringLiteral(".pdf");
    case Doc:
        return QStringLiteral(".doc");
    case Csv:
        return QStringLiteral(".csv");
    default:
        return QString();
    }
}

QString AsyncDoReport::reportFile() const
{
    return QDir(AppDir::path()).absoluteFilePath(m_outputPath + extension(m_format));
}

void AsyncDoReport::run()
{
    m_failure.clear();
    m_engineReason.clear();
    const QString ext = extension(m_format);
    if (ext.isEmpty()) {
        m_failure = QStringLiteral("unknown report format %1").arg(m_format);
        qCDebug(lcEngine) << "report:" << m_failure;
        emit reportDone(false);
        return;
    }

    // The engine writes the report from data.db in its working directory. The
    // arguments go as a list, so no output name can break them apart.
    QProcess process;
    process.setWorkingDirectory(AppDir::path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = EngineProcess::programPath();
    const QStringList arguments{QStringLiteral("report"), QStringLiteral("-t"), ext.mid(1),
                                QStringLiteral("-o"), m_outputPath};
    qCDebug(lcEngine) << "report:" << program << arguments;
    process.start(program, arguments, QIODevice::ReadWrite);
    const bool started = process.waitForStarted();
    if (started)
        process.closeWriteChannel(); // the engine reads nothing from us

    bool ok = false;
    if (!started) {
        m_failure = QStringLiteral("engine not started: %1").arg(process.errorString());
    } else if (!process.waitForFinished(m_waitMs)) {
        m_failure = QStringLiteral("engine still running after %1 ms").arg(m_waitMs);
        process.kill();
        process.waitForFinished();
    } else {
        const QList<QByteArray> lines = process.readAll().trimmed().split('\n');
        const QString last = QString::fromUtf8(lines.last()).trimmed();
        if (process.exitStatus() != QProcess::NormalExit)
            m_failure = QStringLiteral("engine crashed");
        else if (process.exitCode() != 0) {
            m_failure = last.isEmpty() ? QStringLiteral("engine exit code %1").arg(process.exitCode()) : last;
            m_engineReason = QString::fromStdString(FailureLine::reason(last.toStdString()));
        } else if (!QFileInfo(reportFile()).isFile())
            m_failure = QStringLiteral("engine wrote no %1").arg(reportFile());
        else
            ok = true;
    }
    if (!ok)
        qCDebug(lcEngine) << "report failed:" << m_failure;
    emit reportDone(ok);
}
