// Small blocks for the runtime's own storage (string buffers): a per-thread cache of free
// blocks in a few size classes in front of the global heap.
#pragma once

#include <cstddef>

namespace host::detail {

// Blocks of up to this many bytes are served by the cache; larger ones by the global heap.
inline constexpr std::size_t kLargestSmallBlock = 256;

// Under AddressSanitizer every block goes to the global heap, which then sees each block's
// whole life: a use after release is reported instead of landing in a reused block.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSmallBlocksCached = false;
#else
inline constexpr bool kSmallBlocksCached = true;
#endif

// Storage for `size` bytes (1 to kLargestSmallBlock), aligned as operator new aligns.
// Throws std::bad_alloc when the heap is exhausted.
void* allocateSmallBlock(std::size_t size);
// Gives back a block from allocateSmallBlock; `size` is the size that was asked for. Any
// thread may give back a block that another thread allocated.
void freeSmallBlock(void* block, std::size_t size) noexcept;

} // namespace host::detail
