// Counts heap allocations made by the calling thread, and makes them fail on demand, through a
// replaced global operator new.
#pragma once

#include <cstdint>

// Allocations (every form of operator new) made by this thread since the counter started.
class AllocationCounter {
public:
    AllocationCounter() noexcept;
    std::int64_t count() const noexcept;

private:
    std::int64_t m_start;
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
