#include "AsyncScanThread.h"

#include "AppDir.h"
#include "EngineProcess.h"
#include "Logging.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

AsyncScanThread::AsyncScanThread(QObject* parent) : QThread(parent)
{
    qRegisterMetaType<TWebShellList>("TWebShellList");
    qCDebug(lcEngine) << "scan thread, application directory" << AppDir::path();
}

AsyncScanThread::~AsyncScanThread()
{
    if (isRunning()) {
        stop();
        wait();
    }
}

void AsyncScanThread::setDeepScan(bool deep)
{
    m_deepScan = deep;
}

QStringList AsyncScanThread::paths() const
{
    QMutexLocker lock(&m_mutex);
    return m_paths;
}

QString AsyncScanThread::commandText() const
{
    QMutexLocker lock(&m_mutex);
    return m_commandText;
}

void AsyncScanThread::startEngine(const QStringList& paths)
{
    // A scan begins only after the previous run() has returned; normally it has long since.
    if (isRunning())
        wait();
    m_stopRequested = false;

    const QString command = buildCommandText(paths, m_deepScan);
    {
        QMutexLocker lock(&m_mutex);
        m_paths = paths;
        m_commandText = command;
        m_program = EngineProcess::programPath();
        m_pathsDeep = m_deepScan;
        m_workingDirectory = EngineProcess::workingDirectory();
    }
    qCDebug(lcEngine).noquote() << command;
    qCDebug(lcEngine) << "==================" << EngineProcess::workingDirectory();
}

void AsyncScanThread::stop()
{
    m_running = false;
    m_stopRequested = true;
    // The worker notices the request within a few milliseconds, kills the engine and waits for
    // its end; we wait for the worker, at most the time allowed for the kill.
    if (isRunning() && !wait(QDeadlineTimer(kWaitLimit)))
        qCDebug(lcEngine) << "scan thread: the engine did not end within" << kWaitLimit << "ms";
}

void AsyncScanThread::run()
{
    m_running = true;
    if (m_stopRequested) // stopped before the worker began: the engine is not started at all
        return;

    std::unique_ptr<ScanQueue> queue;
    {
        QMutexLocker lock(&m_mutex);
        queue = std::make_unique<ScanQueue>(m_paths, m_pathsDeep, m_program, m_workingDirectory);
    }
    if (!queue->start(kWaitLimit)) {
        reportNotStarted(*queue);
        return;
    }
    while (m_running && !m_stopRequested) {
        const bool ended = !queue->step();
        const TWebShellList list = ScanQueue::readResults();
        if (m_stopRequested)
            break;
        emit scanInfo(list, queue->progress());
        if (ended) {
            m_running = false;
            reportEnd(*queue);
            return;
        }
        queue->idle(kPollInterval, m_stopRequested);
    }

    // Stopped: the engine is killed here, on the thread that owns the process.
    queue->kill(kWaitLimit);
    qCDebug(lcEngine) << "scan thread: stopped";
}

void AsyncScanThread::reportNotStarted(const ScanQueue& queue)
{
    // QProcess reports exit code 0 after a failed start; that must not read as a clean scan.
    m_running = false;
    if (m_stopRequested)
        return;
    emit scanInfo(TWebShellList(), queue.progress());
    emit scanFinished(kEngineNotStarted, queue.startError());
}

void AsyncScanThread::reportEnd(ScanQueue& queue)
{
    const ScanQueue::Outcome outcome = queue.finish();
    if (outcome.exitCode != 0 || outcome.crashed)
        emit scanInfo(TWebShellList(), queue.progress());
    if (outcome.crashed)
        emit scanFinished(kEngineCrashed, QString::number(outcome.exitCode));
    else
        emit scanFinished(outcome.exitCode, outcome.rest);
}
