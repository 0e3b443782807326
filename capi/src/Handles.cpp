// The checked handle table's slots: chunks that never move, and free slots kept per thread,
// so that making and releasing a handle takes no lock but when a thread's cache runs empty
// or full.
#include "Handles.h"

#include <mutex>
#include <thread>
#include <vector>

namespace interfaceapi_c {
namespace {

// Free slots shared between threads, and the growth of the chunks: under this lock.
std::mutex g_freeLock;
std::vector<std::uint32_t>* g_free = nullptr;
std::uint32_t g_nextUnused = 0;

constexpr std::size_t kCacheSize = 256;

// Set when this thread's cache has been destroyed (the thread ending): what the thread
// releases afterwards, in other thread-local destructors, goes to the shared list directly.
thread_local bool t_cacheGone = false;

// A thread's free slots: taken and given back without the lock; half moves to or from the
// shared list when it runs empty or full, and all of it when the thread ends.
struct FreeCache {
    std::uint32_t slots[kCacheSize];
    std::size_t count = 0;

    FreeCache() = default;
    FreeCache(const FreeCache&) = delete;
    FreeCache& operator=(const FreeCache&) = delete;
    ~FreeCache() {
        spill(count);
        t_cacheGone = true;
    }

    // Moves the last n cached slots to the shared list (kept there if it cannot grow: a slot
    // lost, never a live one reused).
    void spill(std::size_t n) noexcept {
        const std::lock_guard<std::mutex> lock(g_freeLock);
        if (g_free == nullptr) {
            g_free = new (std::nothrow) std::vector<std::uint32_t>();
        }
        for (; n > 0; --n) {
            const std::uint32_t index = slots[--count];
            if (g_free != nullptr) {
                try {
                    g_free->push_back(index);
                } catch (...) {
                }
            }
        }
    }
};

thread_local FreeCache t_cache;

} // namespace

HandleTable& handles() noexcept {
    // Never destroyed: the collector's finaliser may drop handles' objects until the very end.
    static HandleTable* const table = new HandleTable();
    return *table;
}

std::uint32_t HandleTable::take(Slot*& slot) {
    if (t_cacheGone) {
        return takeShared(slot);
    }
    FreeCache& cache = t_cache;
    if (cache.count == 0) {
        const std::lock_guard<std::mutex> lock(g_freeLock);
        // Refill half the cache from the shared list, or from slots never used.
        while (cache.count < kCacheSize / 2 && g_free != nullptr && !g_free->empty()) {
            cache.slots[cache.count++] = g_free->back();
            g_free->pop_back();
        }
        while (cache.count < kCacheSize / 2 && g_nextUnused < kChunkSize * kMaxChunks) {
            const std::uint32_t index = g_nextUnused++;
            const std::uint32_t chunk = index >> kChunkBits;
            if (m_chunks[chunk].load(std::memory_order_relaxed) == nullptr) {
                m_chunks[chunk].store(new Slot[kChunkSize], std::memory_order_release);
            }
            cache.slots[cache.count++] = index;
        }
        if (cache.count == 0) {
            throw host::OutOfMemoryException();
        }
    }
    const std::uint32_t index = cache.slots[--cache.count];
    slot =
        &m_chunks[index >> kChunkBits].load(std::memory_order_acquire)[index & (kChunkSize - 1u)];
    m_live.fetch_add(1, std::memory_order_relaxed);
    return index;
}

bool HandleTable::release(std::uint64_t handle, std::uint32_t tag) noexcept {
    Slot* const slot = pin(handle, tag);
    if (slot == nullptr) {
        return false;
    }
    const auto generation = static_cast<std::uint32_t>(handle >> 32);
    // Of two racing releases one wins; the other sees the generation moved on.
    std::uint64_t state = slot->state.load(std::memory_order_relaxed);
    do {
        if (static_cast<std::uint32_t>(state >> 32) != generation) {
            unpin(*slot);
            return false;
        }
    } while (!slot->state.compare_exchange_weak(
        state, state + kGenerationStep, std::memory_order_acq_rel, std::memory_order_relaxed));
    unpin(*slot);
    // Lookups from here on miss; those already pinned are copying the reference out, a few
    // instructions each, and are waited for before it is dropped.
    while ((slot->state.load(std::memory_order_acquire) & kPinMask) != 0) {
        std::this_thread::yield();
    }
    // Dropping the reference may destroy the proxy (and its native object) right here.
    slot->destroy(slot->storage);
    giveBack(static_cast<std::uint32_t>(handle) - 1u);
    return true;
}

std::uint32_t HandleTable::takeShared(Slot*& slot) {
    std::uint32_t index = 0;
    {
        const std::lock_guard<std::mutex> lock(g_freeLock);
        if (g_free != nullptr && !g_free->empty()) {
            index = g_free->back();
            g_free->pop_back();
        } else if (g_nextUnused < kChunkSize * kMaxChunks) {
            index = g_nextUnused++;
            const std::uint32_t chunk = index >> kChunkBits;
            if (m_chunks[chunk].load(std::memory_order_relaxed) == nullptr) {
                m_chunks[chunk].store(new Slot[kChunkSize], std::memory_order_release);
            }
        } else {
            throw host::OutOfMemoryException();
        }
    }
    slot =
        &m_chunks[index >> kChunkBits].load(std::memory_order_acquire)[index & (kChunkSize - 1u)];
    m_live.fetch_add(1, std::memory_order_relaxed);
    return index;
}

void HandleTable::giveBack(std::uint32_t index) noexcept {
    m_live.fetch_sub(1, std::memory_order_relaxed);
    if (t_cacheGone) {
        const std::lock_guard<std::mutex> lock(g_freeLock);
        try {
            if (g_free == nullptr) {
                g_free = new std::vector<std::uint32_t>();
            }
            g_free->push_back(index);
        } catch (...) {
            // A lost slot, never a live one reused.
        }
        return;
    }
    FreeCache& cache = t_cache;
    if (cache.count == kCacheSize) {
        cache.spill(kCacheSize / 2);
    }
    cache.slots[cache.count++] = index;
}

} // namespace interfaceapi_c
