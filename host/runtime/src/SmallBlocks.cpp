// The per-thread cache of small free blocks.
//
// A string made and dropped costs one allocation and one release; through the general heap
// that pair is some ninety instructions, through this cache a dozen. Each size class keeps a
// singly linked list of free blocks threaded through the blocks themselves. A thread allocates
// from and gives back to its own lists only, so nothing here is shared and nothing is atomic;
// a block simply joins the list of whichever thread frees it. Every block comes from the
// global heap in its class's full size, so a block the cache does not keep (a full list, or a
// thread whose cache has already been torn down) goes straight back to the heap.
#include "SmallBlocks.h"

#include <array>
#include <cstdint>
#include <new>

namespace host::detail {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = kLargestSmallBlock / kGranule;
// Free blocks a thread keeps per class; beyond that they go back to the heap.
constexpr std::uint32_t kKeptPerClass = 64;

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t classOf(std::size_t size) noexcept {
    return (size - 1) / kGranule;
}
constexpr std::size_t classSize(std::size_t sizeClass) noexcept {
    return (sizeClass + 1) * kGranule;
}

// Trivially constructed and destroyed, so that its accesses need no initialisation wrapper.
// Initial-exec: one thread-pointer-relative access instead of a __tls_get_addr call; safe for
// this library, which every user links and the loader maps at start-up (and whose few hundred
// bytes would fit the loader's static TLS reserve even if it were opened later).
struct ThreadCache {
    std::array<FreeBlock*, kClasses> heads{};
    std::array<std::uint32_t, kClasses> counts{};
    bool registered = false; // the thread's tear-down is armed
    bool closed = false;     // torn down: blocks go straight to the heap
};
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadCache t_cache;

// Gives every cached block back to the heap as the thread ends, and keeps later frees (from
// destructors of other thread-local objects) off the cache.
struct TearDown {
    TearDown() noexcept = default;
    TearDown(const TearDown&) = delete;
    TearDown& operator=(const TearDown&) = delete;
    ~TearDown() {
        ThreadCache& cache = t_cache;
        cache.closed = true;
        for (std::size_t c = 0; c < kClasses; ++c) {
            for (FreeBlock* block = cache.heads[c]; block != nullptr;) {
                FreeBlock* const next = block->next;
                ::operator delete(block, classSize(c));
                block = next;
            }
            cache.heads[c] = nullptr;
            cache.counts[c] = 0;
        }
    }
};

// Out of line: runs once per thread, on its first cached free.
[[gnu::noinline]] void armTearDown() noexcept {
    static thread_local TearDown tearDown;
    t_cache.registered = true;
}

} // namespace

void* allocateSmallBlock(std::size_t size) {
    const std::size_t c = classOf(size);
    ThreadCache& cache = t_cache;
    if (FreeBlock* const block = cache.heads[c]) {
        cache.heads[c] = block->next;
        --cache.counts[c];
        return block;
    }
    return ::operator new(classSize(c));
}

void freeSmallBlock(void* block, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    ThreadCache& cache = t_cache;
    if (!cache.registered) [[unlikely]] {
        armTearDown();
    }
    if (cache.counts[c] == kKeptPerClass || cache.closed) [[unlikely]] {
        ::operator delete(block, classSize(c));
        return;
    }
    cache.heads[c] = new (block) FreeBlock{cache.heads[c]};
    ++cache.counts[c];
}

} // namespace host::detail
