#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

// What one file may cost while it is scanned: the bytes decoded from it (all
// layers and candidates together), drawn from a pool that every worker of a
// scan shares. Once a take() fails the budget stays spent, so decoding stops
// for the rest of the file and what was found so far is kept. Everything
// taken goes back to the pool when the budget ends.
class MemoryBudget
{
public:
    // Memory of the whole engine: read buffers wait for room (acquire),
    // decoded text takes what is left or does without (take).
    class Pool
    {
    public:
        explicit Pool(size_t limit) : m_limit(limit) {}
        bool take(size_t bytes);
        // Waits until the bytes fit; a request larger than the pool gets the
        // whole pool once it is free, so it never waits for ever.
        size_t acquire(size_t bytes);
        void give(size_t bytes);
        size_t limit() const { return m_limit; }

    private:
        std::mutex m_mutex;
        std::condition_variable m_freed;
        size_t m_limit;
        size_t m_used = 0;
    };

    explicit MemoryBudget(size_t limit, Pool* pool = nullptr) : m_limit(limit), m_pool(pool) {}
    ~MemoryBudget() { reset(); }
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // True when the bytes fit in what is left of this budget and of the pool.
    bool take(size_t bytes);
    bool spent() const { return m_spent; }
    size_t used() const { return m_used; }
    // Gives everything back, for the next file.
    void reset();

private:
    size_t m_limit;
    Pool* m_pool;
    size_t m_used = 0;
    bool m_spent = false;
};
