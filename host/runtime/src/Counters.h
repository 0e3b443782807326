// The collector's process-wide counters of objects created, disposed and finalised.
//
// Every object counts twice (made, ended), so the counts are kept per thread: a thread adds to
// its own block with a plain load and store of its own atomics (no locked instruction, no
// cache line shared with another thread), and a reader sums the blocks of the running
// threads and what ended threads left behind, under one lock. A thread's block joins the
// sum on the thread's first count and folds into the totals as the thread ends; counts made
// after that (by destructors of other thread-local objects) go to the totals directly.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host::detail::counters {

enum class Kind { Created, Disposed, Finalized };
inline constexpr std::size_t kKinds = 3;

enum class BlockState : std::uint8_t { Unregistered, Open, Closed };

// One thread's counts. Written by its thread only; read by summing readers, hence atomics.
struct Block {
    std::array<std::atomic<std::int64_t>, kKinds> counts{};
    Block* next = nullptr; // the registry's list, guarded by its lock
    Block* previous = nullptr;
    BlockState state = BlockState::Unregistered; // touched by its thread only
};

// The calling thread's block. Initial-exec: one thread-pointer-relative access instead of a
// __tls_get_addr call; safe for this library, which every user links and the loader maps at
// start-up.
[[gnu::visibility("hidden"),
  gnu::tls_model("initial-exec")]] extern constinit thread_local Block t_block;

// A thread's first count, and counts after its block was retired.
[[gnu::visibility("hidden")]] void countSlow(std::size_t kind) noexcept;

// Counts one object on the calling thread. Inline: every object's constructor and destructor
// count, and the call would cost as much as the count.
inline void count(Kind kind) noexcept {
    const auto k = static_cast<std::size_t>(kind);
    Block& block = t_block;
    if (block.state != BlockState::Open) [[unlikely]] {
        countSlow(k);
        return;
    }
    // The only writer: a plain increment, published to readers by the atomic store.
    block.counts[k].store(block.counts[k].load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
}
// The process-wide count: every thread's, the ended ones' included.
[[gnu::visibility("hidden")]] std::int64_t total(Kind kind) noexcept;

// fork() (Fork.cpp): the registry's lock held across it; in the child the parent's other
// threads' blocks fold into the totals, so that no block of a thread the child does not have
// stays listed (a new thread's block may come to lie where one of them was).
[[gnu::visibility("hidden")]] void prepareFork() noexcept;
[[gnu::visibility("hidden")]] void afterForkInParent() noexcept;
[[gnu::visibility("hidden")]] void afterForkInChild() noexcept;

} // namespace host::detail::counters
