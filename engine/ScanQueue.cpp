#include "ScanQueue.h"

#include "FileNames.h"
#include "Logging.h"
#include "ProgressLine.h"
#include "WebShellDatabase.h"

#include <QElapsedTimer>
#include <QProcess>

ScanQueue::ScanQueue(const QStringList& roots, bool deep, const QString& program,
                     const QString& workingDirectory)
    : m_roots(roots), m_deep(deep), m_program(program), m_workingDirectory(workingDirectory)
{
}

ScanQueue::~ScanQueue() = default;

QStringList ScanQueue::engineArguments(const QStringList& paths, bool deep)
{
    QStringList arguments{deep ? QStringLiteral("deepscan") : QStringLiteral("scan")};
    for (QString path : paths)
        arguments << path.replace('\\', '/');
    return arguments;
}

QString ScanQueue::commandText(const QStringList& paths, bool deep)
{
    QString arguments;
    for (const QString& path : paths)
        arguments += "\"" + path + "\" ";
    arguments.replace('\\', '/');
    return QString::fromLatin1(FileNames::kProgram) + (deep ? " deepscan " : " scan ") + arguments;
}

int ScanQueue::parseProgress(const QString& chunk, int previous)
{
    return ProgressLine::parse(chunk.toStdString(), previous);
}

bool ScanQueue::start(int waitLimit)
{
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_workingDirectory);
    m_process->setProgram(m_program);
    m_process->setArguments(engineArguments(m_roots, m_deep));
    // Standard error is never read; it goes nowhere rather than into a buffer that only grows.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    const bool started = m_process->waitForStarted(waitLimit);
    qCDebug(lcEngine) << "scan thread: process" << m_process->state() << m_process->error();
    if (!started)
        qCDebug(lcEngine) << "scan thread: engine not started:" << m_program << m_process->errorString();
    return started;
}

QString ScanQueue::startError() const
{
    return m_process ? m_process->errorString() : QString();
}

bool ScanQueue::step()
{
    if (m_process->state() != QProcess::Running)
        return false;
    const QString chunk = m_decoder.decode(m_process->readAllStandardOutput());
    qCDebug(lcEngine).noquote() << "\"" + chunk + "\"";
    m_progress = parseProgress(chunk, m_progress);
    return true;
}

TWebShellList ScanQueue::readResults()
{
    TWebShellList list;
    WebShellDatabase database;
    database.readAll(list);
    return list;
}

void ScanQueue::idle(int interval, const std::atomic_bool& stop)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (stop)
            return;
        const qint64 left = interval - clock.elapsed();
        if (left <= 0)
            return;
        const int slice = int(qMin<qint64>(left, 20));
        if (m_process->state() == QProcess::NotRunning)
            return; // ended: the next step reports it at once
        // Collects the engine's output into the process buffer and notices its end.
        m_process->waitForFinished(slice);
    }
}

ScanQueue::Outcome ScanQueue::finish()
{
    Outcome outcome;
    outcome.exitCode = m_process->exitCode();
    outcome.rest = m_decoder.decode(m_process->readAllStandardOutput());
    // A signal leaves no exit code of the engine's own: QProcess gives the signal's number instead,
    // which must not pass for one of the engine's reasons (or for success).
    outcome.crashed = m_process->exitStatus() == QProcess::CrashExit;
    qCDebug(lcEngine) << "scan thread: engine ended with" << outcome.exitCode << m_process->exitStatus();
    return outcome;
}

void ScanQueue::kill(int waitLimit)
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(waitLimit);
    }
}
