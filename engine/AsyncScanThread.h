#pragma once

#include "ScanQueue.h"
#include "TWebShellItem.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// Runs one scan at a time for the in-scan page: the engine is started and polled on this worker
// thread every 300 ms. Each cycle takes the progress percentage from the engine's new console
// output, re-reads the whole data.db and emits the complete list with scanInfo. When the engine
// has ended, scanFinished carries its exit code and the output not read yet; after stop() no
// scanFinished follows.
//
// The process object lives entirely on the worker thread (it is created, polled and killed there);
// stop() only raises a flag and waits for the worker to kill the engine, so no QProcess is ever
// touched from two threads.
class AsyncScanThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int kPollInterval = 300; // ms between poll cycles
    static constexpr int kWaitLimit = 30000;  // ms allowed for starting and for killing the engine
    // scanFinished's exit code when the engine could not be started at all (missing program, not
    // executable); its message is the system's reason.
    static constexpr int kEngineNotStarted = -1;
    // scanFinished's exit code when the engine was ended by a signal; its message is the signal's
    // number.
    static constexpr int kEngineCrashed = -2;

    explicit AsyncScanThread(QObject* parent = nullptr);
    // Stops a scan still under way (the engine is killed) and waits for the worker to return.
    ~AsyncScanThread() override;

    // Must be called before startEngine, which reads it.
    void setDeepScan(bool deep);
    bool deepScan() const { return m_deepScan; }
    // Stores the scan targets and prepares the engine's command; start() then runs it.
    void startEngine(const QStringList& paths);
    // Ends the scan under way: the engine is killed; the caller waits at most 30 s. No scanFinished
    // is emitted for this scan.
    void stop();

    QStringList paths() const;
    // The command text of the last startEngine, as written to the debug log.
    QString commandText() const;

    // The command as the log shows it, the engine's arguments and the progress of a chunk of its
    // output: see ScanQueue, which runs the scan.
    static QString buildCommandText(const QStringList& paths, bool deep)
    {
        return ScanQueue::commandText(paths, deep);
    }
    static QStringList engineArguments(const QStringList& paths, bool deep)
    {
        return ScanQueue::engineArguments(paths, deep);
    }
    static int parseProgress(const QString& chunk, int previous)
    {
        return ScanQueue::parseProgress(chunk, previous);
    }

signals:
    void scanInfo(const TWebShellList& list, int progress);
    void scanFinished(int exitCode, const QString& msg);

protected:
    void run() override;

private:
    // The emissions at the end of a scan: the engine could not start, or it has ended.
    void reportNotStarted(const ScanQueue& queue);
    void reportEnd(ScanQueue& queue);

    std::atomic_bool m_running{true};
    std::atomic_bool m_stopRequested{false};
    bool m_deepScan = false;

    mutable QMutex m_mutex; // guards the fields below, set on the UI thread and read by the worker
    QStringList m_paths;
    bool m_pathsDeep = false; // the mode startEngine was called in
    QString m_program;
    QString m_workingDirectory;
    QString m_commandText;
};
