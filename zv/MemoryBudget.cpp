#include "MemoryBudget.h"

#include <algorithm>

bool MemoryBudget::Pool::take(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes > m_limit - m_used)
        return false;
    m_used += bytes;
    return true;
}

size_t MemoryBudget::Pool::acquire(size_t bytes)
{
    bytes = std::min(bytes, m_limit);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_freed.wait(lock, [&] { return bytes <= m_limit - m_used; });
    m_used += bytes;
    return bytes;
}

void MemoryBudget::Pool::give(size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_used -= std::min(bytes, m_used);
    }
    m_freed.notify_all();
}

bool MemoryBudget::take(size_t bytes)
{
    if (m_spent || bytes > m_limit - m_used || (m_pool && !m_pool->take(bytes))) {
        m_spent = true;
        return false;
    }
    m_used += bytes;
    return true;
}

void MemoryBudget::reset()
{
    if (m_pool && m_used)
        m_pool->give(m_used);
    m_used = 0;
    m_spent = false;
}
