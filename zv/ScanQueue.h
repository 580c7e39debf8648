#pragma once

#include "ResultDb.h"
#include "Walker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the threads of one scan share: the walk's entries on their way to the
// workers, the counts, the detections waiting to be committed, and whether the
// scan stops (with its first error). The walker pushes entries, the workers take
// them and hand in what they found, and the calling thread collects batches.
class ScanQueue
{
public:
    // What the calling thread learns at each commit: the detections found since
    // the last one and the state of the scan when it took them.
    struct Batch
    {
        std::vector<Detection> detections;
        bool finished = false; // every thread has finished: nothing more will come
        bool walked = false;   // the walk is over, so total counts every file
        std::size_t done = 0, total = 0, unreadable = 0;
    };

    // The walker and every worker say when they start and when they finish.
    void threadStarted();
    void threadFinished();

    // The walker: an entry for the workers; false once the scan stops.
    bool push(WalkEntry&& entry);
    // The walker: the targets that exist have been checked (one per line).
    void targetsChecked(std::string text);
    // The walker: the walk is over, with this many folders it could not read.
    void walkOver(std::size_t unreadableFolders);

    // A worker: the next entry, waiting for one; none once the walk is over and
    // every entry taken, or once the scan stops.
    std::optional<WalkEntry> next();
    // A worker: the file taken last is scanned; found is its detection, or null.
    void fileScanned(Detection* found);

    // Any thread: the scan stops, and error is what it failed of (the first one counts).
    void fail(const std::string& error);
    // The scan stops with no error: the threads end soon.
    void stop();
    std::optional<std::string> firstError() const;

    // The calling thread: the targets that exist once the walk has checked them,
    // none if the walk ended before.
    std::optional<std::string> waitForTargets();
    // The calling thread: waits up to timeout for a detection or for every
    // thread to finish, and says whether they have.
    bool waitForNews(std::chrono::milliseconds timeout);
    Batch takeBatch();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the calling thread: targets, detections, finished threads
    std::condition_variable m_work; // the workers: entries, the walk's end, the stop
    std::deque<WalkEntry> m_entries;
    std::vector<Detection> m_pending;
    std::optional<std::string> m_firstError;
    std::size_t m_total = 0, m_done = 0, m_unreadable = 0;
    unsigned m_running = 0;
    bool m_walking = true;
    bool m_targetsChecked = false;
    std::string m_targetText;
    bool m_stopped = false;
};
