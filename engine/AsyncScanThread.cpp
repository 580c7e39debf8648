#include "AsyncScanThread.h"

#include "AppDir.h"
#include "EngineContract.h"
#include "EngineProcess.h"
#include "ProgressLine.h"
#include "WebShellDatabase.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QProcess>
#include <QStringDecoder>

AsyncScanThread::AsyncScanThread(QObject* parent) : QThread(parent)
{
    qRegisterMetaType<TWebShellList>("TWebShellList");
    qDebug() << "scan thread, application directory" << AppDir::path();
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

QString AsyncScanThread::buildCommandText(const QStringList& paths, bool deep)
{
    QString arguments;
    for (const QString& path : paths)
        arguments += "\"" + path + "\" ";
    arguments.replace('\\', '/');
    return QString::fromLatin1(EngineContract::kProgram) + (deep ? " deepscan " : " scan ") + arguments;
}

QStringList AsyncScanThread::engineArguments(const QStringList& paths, bool deep)
{
    QStringList arguments{deep ? QStringLiteral("deepscan") : QStringLiteral("scan")};
    for (QString path : paths)
        arguments << path.replace('\\', '/');
    return arguments;
}

int AsyncScanThread::parseProgress(const QString& chunk, int previous)
{
    return ProgressLine::parse(chunk.toStdString(), previous);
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
        m_arguments = engineArguments(paths, m_deepScan);
        m_workingDirectory = EngineProcess::workingDirectory();
    }
    qDebug().noquote() << command;
    qDebug() << "==================" << EngineProcess::workingDirectory();
}

void AsyncScanThread::stop()
{
    m_running = false;
    m_stopRequested = true;
    // The worker notices the request within a few milliseconds, kills the engine and waits for
    // its end; we wait for the worker, at most the time allowed for the kill.
    if (isRunning() && !wait(QDeadlineTimer(kWaitLimit)))
        qDebug() << "scan thread: the engine did not end within" << kWaitLimit << "ms";
}

void AsyncScanThread::idle(QProcess& process)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (m_stopRequested)
            return;
        const qint64 left = kPollInterval - clock.elapsed();
        if (left <= 0)
            return;
        const int slice = int(qMin<qint64>(left, 20));
        if (process.state() == QProcess::NotRunning)
            return; // ended: the next cycle reports it at once
        // Collects the engine's output into the process buffer and notices its end.
        process.waitForFinished(slice);
    }
}

void AsyncScanThread::run()
{
    m_running = true;
    m_progress = 0;
    if (m_stopRequested) // stopped before the worker began: the engine is not started at all
        return;

    QString program, workingDirectory;
    QStringList arguments;
    {
        QMutexLocker lock(&m_mutex);
        program = m_program;
        arguments = m_arguments;
        workingDirectory = m_workingDirectory;
    }

    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProgram(program);
    process.setArguments(arguments);
    // Standard error is never read; it goes nowhere rather than into a buffer that only grows.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
    const bool started = process.waitForStarted(kWaitLimit);
    qDebug() << "scan thread: process" << process.state() << process.error();

    if (!started) {
        // QProcess reports exit code 0 after a failed start; that must not read as a clean scan.
        m_running = false;
        if (m_stopRequested)
            return;
        qDebug() << "scan thread: engine not started:" << program << process.errorString();
        emit scanInfo(TWebShellList(), m_progress);
        emit scanFinished(kEngineNotStarted, process.errorString());
        return;
    }

    QStringDecoder decoder(QStringDecoder::Utf8); // keeps characters split across chunks whole
    while (m_running && !m_stopRequested) {
        bool ended = false;
        int exitCode = 0;
        if (process.state() == QProcess::Running) {
            const QString chunk = decoder.decode(process.readAllStandardOutput());
            qDebug().noquote() << "\"" + chunk + "\"";
            m_progress = parseProgress(chunk, m_progress);
        } else {
            exitCode = process.exitCode();
            ended = true;
            m_running = false;
        }

        TWebShellList list;
        {
            WebShellDatabase database;
            database.readAll(list);
        }
        if (m_stopRequested)
            break;
        emit scanInfo(list, m_progress);

        if (ended) {
            const QString rest = decoder.decode(process.readAllStandardOutput());
            qDebug() << "scan thread: engine ended with" << exitCode << process.exitStatus();
            // A signal leaves no exit code of the engine's own: QProcess gives the signal's number
            // instead, which must not pass for one of the engine's reasons (or for success).
            const bool crashed = process.exitStatus() == QProcess::CrashExit;
            if (exitCode != 0 || crashed)
                emit scanInfo(TWebShellList(), m_progress);
            if (crashed)
                emit scanFinished(kEngineCrashed, QString::number(exitCode));
            else
                emit scanFinished(exitCode, rest);
            return;
        }
        idle(process);
    }

    // Stopped: the engine is killed here, on the thread that owns the process.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kWaitLimit);
    }
    qDebug() << "scan thread: stopped";
}
