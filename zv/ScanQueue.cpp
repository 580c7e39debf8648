#include "ScanQueue.h"

void ScanQueue::threadStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_running;
}

void ScanQueue::threadFinished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_running;
    m_wake.notify_all();
}

bool ScanQueue::push(WalkEntry&& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return false;
    m_entries.push_back(std::move(entry));
    ++m_total;
    m_work.notify_one();
    return true;
}

void ScanQueue::targetsChecked(std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targetText = std::move(text);
    m_targetsChecked = true;
    m_wake.notify_all();
}

void ScanQueue::walkOver(std::size_t unreadableFolders)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unreadable = unreadableFolders;
    m_walking = false;
    m_work.notify_all();
    m_wake.notify_all();
}

std::optional<WalkEntry> ScanQueue::next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_work.wait(lock, [&] { return !m_entries.empty() || !m_walking || m_stopped; });
    if (m_stopped || m_entries.empty())
        return std::nullopt; // nothing left and the walk is over
    WalkEntry entry = std::move(m_entries.front());
    m_entries.pop_front();
    return entry;
}

void ScanQueue::fileScanned(Detection* found)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (found) {
        m_pending.push_back(std::move(*found));
        m_wake.notify_all();
    }
    ++m_done;
}

void ScanQueue::fail(const std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_firstError)
        m_firstError = error;
    m_stopped = true;
    m_work.notify_all();
}

void ScanQueue::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    m_work.notify_all();
}

std::optional<std::string> ScanQueue::firstError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstError;
}

std::optional<std::string> ScanQueue::waitForTargets()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [&] { return m_targetsChecked || !m_walking; });
    if (!m_targetsChecked)
        return std::nullopt;
    return m_targetText;
}

bool ScanQueue::waitForNews(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, timeout, [&] { return m_running == 0 || !m_pending.empty(); });
    return m_running == 0;
}

ScanQueue::Batch ScanQueue::takeBatch()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Batch batch;
    batch.detections.swap(m_pending);
    batch.finished = m_running == 0;
    batch.walked = !m_walking;
    batch.done = m_done;
    batch.total = m_total;
    batch.unreadable = m_unreadable;
    return batch;
}
