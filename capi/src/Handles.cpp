// The checked handle table's slots: chunks that never move, and a free list under one lock.
#include "Handles.h"

#include <mutex>
#include <vector>

namespace interfaceapi_c {
namespace {

// Guards the free list and the growth of the chunks; lookups never take it.
std::mutex g_freeLock;
std::vector<std::uint32_t>* g_free = nullptr;
std::uint32_t g_nextUnused = 0;

} // namespace

HandleTable& handles() noexcept {
    // Never destroyed: the collector's finaliser may drop handles' objects until the very end.
    static HandleTable* const table = new HandleTable();
    return *table;
}

std::uint32_t HandleTable::take(Slot*& slot) {
    std::uint32_t index = 0;
    {
        const std::lock_guard<std::mutex> lock(g_freeLock);
        if (g_free != nullptr && !g_free->empty()) {
            index = g_free->back();
            g_free->pop_back();
        } else {
            if (g_nextUnused == kChunkSize * kMaxChunks) {
                throw host::OutOfMemoryException();
            }
            index = g_nextUnused;
            const std::uint32_t chunk = index >> kChunkBits;
            if (m_chunks[chunk].load(std::memory_order_relaxed) == nullptr) {
                m_chunks[chunk].store(new Slot[kChunkSize], std::memory_order_release);
            }
            ++g_nextUnused;
        }
    }
    slot =
        &m_chunks[index >> kChunkBits].load(std::memory_order_relaxed)[index & (kChunkSize - 1u)];
    m_live.fetch_add(1, std::memory_order_relaxed);
    return index;
}

bool HandleTable::release(std::uint64_t handle, std::uint32_t tag) noexcept {
    Slot* const slot = find(handle, tag);
    if (slot == nullptr) {
        return false;
    }
    auto generation = static_cast<std::uint32_t>(handle >> 32);
    // Of two racing releases one wins; the other sees the generation moved on.
    if (!slot->generation.compare_exchange_strong(generation, generation + 1u,
                                                  std::memory_order_acq_rel)) {
        return false;
    }
    // Dropping the reference may destroy the proxy (and its native object) right here.
    slot->destroy(slot->storage);
    giveBack(static_cast<std::uint32_t>(handle) - 1u, *slot);
    return true;
}

void HandleTable::giveBack(std::uint32_t index, Slot& slot) noexcept {
    (void)slot;
    m_live.fetch_sub(1, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(g_freeLock);
    if (g_free == nullptr) {
        g_free = new (std::nothrow) std::vector<std::uint32_t>();
    }
    if (g_free != nullptr) {
        try {
            g_free->push_back(index);
        } catch (...) {
            // Without room the slot stays out of use: a lost slot, never a reused live one.
        }
    }
}

} // namespace interfaceapi_c
