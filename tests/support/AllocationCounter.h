// Counts heap allocations made by the calling thread, through a replaced global operator new.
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
