/*
 * Collects the scan thread's signals into one ordered list of ScanEvent values and answers queries
 * over it: counts, the last event of each kind, and the progress sequence. Lists are queued, so
 * they are appended on the recorder's thread when its event loop runs.
 */
#pragma once

// Records what the scan thread sends, in order, as the in-scan page receives it (queued).
#include "AsyncScanThread.h"

#include <QList>
#include <QObject>

// exitCode and msg are filled only for Finished events; list and progress only for Info events.
struct ScanEvent
{
    enum Kind
    {
        Info,
        Finished
    } kind;
    TWebShellList list;
    int progress = 0;
    int exitCode = 0;
    QString msg;
};

class ScanRecorder : public QObject
{
public:
    explicit ScanRecorder(AsyncScanThread* thread)
    {
        connect(
            thread, &AsyncScanThread::scanInfo, this,
            [this](const TWebShellList& list, int progress) {
                events.append({ScanEvent::Info, list, progress, 0, QString()});
            },
            Qt::QueuedConnection);
        connect(thread, &AsyncScanThread::scanFinished, this, [this](int exitCode, const QString& msg) {
            events.append({ScanEvent::Finished, TWebShellList(), 0, exitCode, msg});
        });
    }

    // Counts every Finished event, so a second scanFinished shows up as 2.
    int finishedCount() const
    {
        int count = 0;
        for (const ScanEvent& event : events)
            count += event.kind == ScanEvent::Finished;
        return count;
    }
    const ScanEvent* lastFinished() const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it)
            if (it->kind == ScanEvent::Finished)
                return &*it;
        return nullptr;
    }
    // The last list before the closing notice.
    const ScanEvent* lastInfo() const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it)
            if (it->kind == ScanEvent::Info)
                return &*it;
        return nullptr;
    }
    // Consecutive repeats are collapsed: progress 10, 10, 20, 20, 10 gives 10, 20, 10.
    QList<int> progressValues() const
    {
        QList<int> values;
        for (const ScanEvent& event : events)
            if (event.kind == ScanEvent::Info && (values.isEmpty() || values.last() != event.progress))
                values << event.progress;
        return values;
    }

    QList<ScanEvent> events;
};
