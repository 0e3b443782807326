// Counts heap allocations made by the calling thread, and makes them fail on demand, through a
// replaced global operator new.
#pragma once

#include <cstdint>

// Allocations (every form of operator new) made by this thread since the counter started.
class AllocationCounter {
public:
    AllocationCounter() noexcept;
    std::int64_t count() const noexcept;
    // Allocations made by every thread of the process (this one included) meanwhile.
    std::int64_t countOnAllThreads() const noexcept;

private:
    std::int64_t m_start;
    std::int64_t m_startOnAllThreads;
};

// While one lives, every allocation of this thread (every form of operator new) throws
// std::bad_alloc whenever `exhausted()` answers true: memory runs out where the test says.
// The newest one on a thread decides; the one before it applies again when it goes.
class AllocationFailure {
public:
    using Predicate = bool (*)() noexcept;

    explicit AllocationFailure(Predicate exhausted) noexcept;
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    ~AllocationFailure();

private:
    Predicate m_previous;
};

// Memory that runs out after a budget: while one lives, the next `succeeding` allocations of
// this thread succeed and every one after them throws std::bad_alloc. Nested countdowns are not
// supported; an AllocationFailure made inside one decides while it lives.
class AllocationCountdown {
public:
    explicit AllocationCountdown(std::int64_t succeeding) noexcept;
    AllocationCountdown(const AllocationCountdown&) = delete;
    AllocationCountdown& operator=(const AllocationCountdown&) = delete;

    // Allocations still allowed; 0 once memory has run out.
    std::int64_t left() const noexcept;

private:
    AllocationFailure m_failure;
};
