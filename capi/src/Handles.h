// The checked handle table: a 64-bit handle names a slot and the generation it was made in,
// so a stale or foreign value is refused, never followed.
#pragma once

#include <atomic>
#include <cstdint>
#include <interfaceapi/host/Runtime.h>
#include <memory>
#include <new>

namespace interfaceapi_c {

// Each proxy class's tag, written by the generator beside the units (ClassTags.h).
template <class T>
inline constexpr std::uint32_t kClassTag = 0;

struct Slot {
    // Odd while the slot holds a handle; bumped on taking and on releasing it.
    std::atomic<std::uint32_t> generation{0};
    std::uint32_t tag = 0;
    void (*destroy)(void*) noexcept = nullptr;
    std::uint32_t nextFree = 0;
    // The typed host handle, constructed in place: every handle is one host::Object wide.
    alignas(host::Object) unsigned char storage[sizeof(host::Object)];
};

class HandleTable {
public:
    static constexpr std::uint32_t kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kMaxChunks = 4096; // 16M live handles

    // A free slot, its generation made odd; throws host::OutOfMemoryException when full.
    std::uint32_t take(Slot*& slot);
    // Publishes a filled slot: from here on, lookups find it.
    static std::uint64_t publish(std::uint32_t index, Slot& slot) noexcept {
        const std::uint32_t generation = slot.generation.load(std::memory_order_relaxed) | 1u;
        slot.generation.store(generation, std::memory_order_release);
        return (static_cast<std::uint64_t>(generation) << 32) | (index + 1u);
    }
    // The slot a live handle of this tag names, or null.
    Slot* find(std::uint64_t handle, std::uint32_t tag) const noexcept {
        const std::uint32_t index = static_cast<std::uint32_t>(handle) - 1u;
        const std::uint32_t chunk = index >> kChunkBits;
        if (chunk >= kMaxChunks) {
            return nullptr;
        }
        Slot* const slots = m_chunks[chunk].load(std::memory_order_acquire);
        if (slots == nullptr) {
            return nullptr;
        }
        Slot& slot = slots[index & (kChunkSize - 1u)];
        const auto generation = static_cast<std::uint32_t>(handle >> 32);
        if ((generation & 1u) == 0 ||
            slot.generation.load(std::memory_order_acquire) != generation || slot.tag != tag) {
            return nullptr;
        }
        return &slot;
    }
    // Ends a live handle of this tag: false when it was not live (released, never made).
    bool release(std::uint64_t handle, std::uint32_t tag) noexcept;
    std::int64_t live() const noexcept { return m_live.load(std::memory_order_relaxed); }

private:
    std::uint32_t takeShared(Slot*& slot);
    void giveBack(std::uint32_t index) noexcept;

    std::atomic<Slot*> m_chunks[kMaxChunks] = {};
    std::atomic<std::int64_t> m_live{0};
};

HandleTable& handles() noexcept;

template <class T>
void destroyHandle(void* storage) noexcept {
    std::destroy_at(std::launder(reinterpret_cast<T*>(storage)));
}

// A new C handle holding the one host reference `handle` held; the null handle for null.
template <class T>
std::uint64_t adopt(T handle) {
    static_assert(sizeof(T) == sizeof(host::Object), "a typed handle is one host reference");
    if (!handle) {
        return 0;
    }
    Slot* slot = nullptr;
    const std::uint32_t index = handles().take(slot);
    ::new (static_cast<void*>(slot->storage)) T(std::move(handle));
    slot->tag = kClassTag<T>;
    slot->destroy = &destroyHandle<T>;
    return HandleTable::publish(index, *slot);
}

// The typed host handle behind a live C handle, or null when it is not live.
template <class T>
const T* find(std::uint64_t handle) noexcept {
    Slot* const slot = handles().find(handle, kClassTag<T>);
    return slot != nullptr ? std::launder(reinterpret_cast<const T*>(slot->storage)) : nullptr;
}

} // namespace interfaceapi_c
