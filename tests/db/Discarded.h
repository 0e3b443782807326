// Native objects for hospice tests that report their destruction.
#pragma once

#include <atomic>

// Counts its destruction into a counter the test owns.
class Discarded {
public:
    explicit Discarded(std::atomic<int>& destroyed) noexcept
        : m_destroyed(&destroyed) {}
    Discarded(const Discarded&) = delete;
    Discarded& operator=(const Discarded&) = delete;
    ~Discarded() { m_destroyed->fetch_add(1, std::memory_order_relaxed); }

    void countInto(std::atomic<int>& destroyed) noexcept { m_destroyed = &destroyed; }

private:
    std::atomic<int>* m_destroyed;
};

// A second native class, so a hospice holds records of different types.
class DiscardedTable {
public:
    explicit DiscardedTable(std::atomic<int>& destroyed) noexcept
        : m_destroyed(destroyed) {}
    DiscardedTable(const DiscardedTable&) = delete;
    DiscardedTable& operator=(const DiscardedTable&) = delete;
    ~DiscardedTable() { m_destroyed.fetch_add(10, std::memory_order_relaxed); }

private:
    std::atomic<int>& m_destroyed;
};
