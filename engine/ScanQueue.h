#pragma once

#include "TWebShellItem.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <atomic>
#include <memory>

class QProcess;

// The work of one scan, step by step, on the thread that runs it: it owns the roots to scan and
// the engine process that scans them all, takes the progress from the engine's console output at
// each step, reads the results found so far from data.db, and tells how the engine ended. The
// process is created by start(), so it belongs to the thread that steps the queue.
class ScanQueue
{
public:
    // How the engine ended: its exit code and the output not read yet, or the signal that ended it.
    struct Outcome
    {
        int exitCode = 0;
        QString rest;
        bool crashed = false;
    };

    ScanQueue(const QStringList& roots, bool deep, const QString& program, const QString& workingDirectory);
    ~ScanQueue();

    const QStringList& roots() const { return m_roots; }
    int progress() const { return m_progress; }

    // Starts the engine on every root; false (with the system's reason) when it could not start.
    bool start(int waitLimit);
    QString startError() const;
    // One step while the engine runs: its new output moves the progress. False once it has ended.
    bool step();
    // Waits up to interval ms for the engine's output or end; returns early when stop is raised.
    void idle(int interval, const std::atomic_bool& stop);
    // After step() returned false: how the engine ended.
    Outcome finish();
    // Kills the engine and waits up to waitLimit ms for its end.
    void kill(int waitLimit);

    // The results the engine has written so far (empty while data.db cannot be read).
    static TWebShellList readResults();

    // "scan" or "deepscan" followed by one argument per path, backslashes turned to slashes.
    static QStringList engineArguments(const QStringList& paths, bool deep);
    // "zv scan "/a" "/b" ": every path quoted and followed by a blank, backslashes turned to
    // slashes; " deepscan " in deep mode. For the log only; the engine gets engineArguments.
    static QString commandText(const QStringList& paths, bool deep);
    // The percentage of one chunk of output: the last blank-separated word before the chunk's
    // first "%" (the whole chunk when it has none). An empty word keeps the previous value; a word
    // that is not a number gives 0.
    static int parseProgress(const QString& chunk, int previous);

private:
    QStringList m_roots;
    bool m_deep;
    QString m_program;
    QString m_workingDirectory;
    std::unique_ptr<QProcess> m_process;
    QStringDecoder m_decoder{QStringDecoder::Utf8}; // keeps characters split across chunks whole
    int m_progress = 0;
};
