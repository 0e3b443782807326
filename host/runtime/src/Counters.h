// The collector's process-wide counters of objects created, disposed and finalised.
//
// Every object counts twice (made, ended), so the counts are kept per thread: a thread adds to
// its own block with a plain load and store of its own atomics (no locked instruction, no
// cache line shared with another thread), and a reader sums the blocks of the running
// threads and what ended threads left behind, under one lock. A thread's block joins the
// sum on the thread's first count and folds into the totals as the thread ends; counts made
// after that (by destructors of other thread-local objects) go to the totals directly.
#pragma once

#include <cstdint>

namespace host::detail::counters {

enum class Kind { Created, Disposed, Finalized };

// Counts one object on the calling thread. Internal to the runtime library: called directly.
[[gnu::visibility("hidden")]] void count(Kind kind) noexcept;
// The process-wide count: every thread's, the ended ones' included.
[[gnu::visibility("hidden")]] std::int64_t total(Kind kind) noexcept;

} // namespace host::detail::counters
