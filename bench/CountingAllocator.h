// Counts the bytes asked of the global operator new, which CountingAllocator.cpp replaces in
// the program that links it.
#pragma once

namespace bench {

// Bytes asked of operator new (every form) so far, on every thread.
long long allocatedBytes() noexcept;

} // namespace bench
