// The checked handle table: a 64-bit handle names a slot and the generation it was made in,
// so a stale or foreign value is refused, never followed, and a call racing the handle's
// release finishes on a host reference of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include <interfaceapi/host/Runtime.h>

namespace interfaceapi_c {

// Each proxy class's tag, written by the generator beside the units (ClassTags.h).
template <class T>
inline constexpr std::uint32_t kClassTag = 0;

struct Slot {
    // The generation in the high half (odd while the slot holds a handle, bumped on
    // publishing and on releasing it) and, in the low half, how many callers are copying the
    // reference out. One word, so a release that moves the generation on sees every copier
    // that came before it.
    std::atomic<std::uint64_t> state{0};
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
    static constexpr std::uint64_t kGenerationStep = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kPinMask = kGenerationStep - 1u;

    // Publishes a filled slot: from here on, lookups find it. An add, not a store, so that
    // the pins of stale lookups passing through the slot are kept.
    static std::uint64_t publish(std::uint32_t index, Slot& slot) noexcept {
        const std::uint64_t before =
            slot.state.fetch_add(kGenerationStep, std::memory_order_release);
        const auto generation = static_cast<std::uint32_t>((before + kGenerationStep) >> 32);
        return (static_cast<std::uint64_t>(generation) << 32) | (index + 1u);
    }
    // Pins the slot a live handle of this tag names, or returns null (nothing pinned). While
    // pinned, the slot's reference stays constructed: its release waits for the pin to go.
    Slot* pin(std::uint64_t handle, std::uint32_t tag) const noexcept {
        const auto generation = static_cast<std::uint32_t>(handle >> 32);
        if ((generation & 1u) == 0) {
            return nullptr;
        }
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
        const std::uint64_t state = slot.state.fetch_add(1, std::memory_order_acquire);
        // The tag is read only once the generation matched: it was written before publishing,
        // and is not written again until the pin is gone.
        if (static_cast<std::uint32_t>(state >> 32) != generation || slot.tag != tag) {
            unpin(slot);
            return nullptr;
        }
        return &slot;
    }
    static void unpin(Slot& slot) noexcept { slot.state.fetch_sub(1, std::memory_order_release); }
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

// A new reference to the typed host handle behind a live C handle, or null when it is not
// live. The caller owns the copy: a release racing the call only drops the slot's reference.
template <class T>
T find(std::uint64_t handle) noexcept {
    Slot* const slot = handles().pin(handle, kClassTag<T>);
    if (slot == nullptr) {
        return T{nullptr};
    }
    T copy = *std::launder(reinterpret_cast<const T*>(slot->storage));
    HandleTable::unpin(*slot);
    return copy;
}

} // namespace interfaceapi_c
