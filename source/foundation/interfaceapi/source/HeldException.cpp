// The per-thread slots in which envelopes keep the exceptions they caught.
#include "HeldException.h"

#include <bit>
#include <cstdint>
#include <new>
#include <utility>

namespace Tavenor::Oskera::Proxy::DB::impl {
namespace {

// An envelope holds at most two at once (an application error, then a failure translating
// it), and an envelope only runs inside another's try block, never inside its catch clause:
// eight slots are never all taken. Raw storage, so the thread needs no destructor for them
// (every holder has emptied its slot before the thread can end).
constexpr int kSlots = 8;
struct Slots {
    alignas(std::exception_ptr) unsigned char storage[kSlots][sizeof(std::exception_ptr)];
    std::uint32_t taken = 0; // bit i: storage[i] holds an exception
};
constinit thread_local Slots t_slots{};

} // namespace

std::exception_ptr* HeldException::hold(std::exception_ptr* previous,
                                        std::exception_ptr&& caught) noexcept {
    if (previous != nullptr) {
        release(previous);
    }
    Slots& slots = t_slots;
    const int free = std::countr_one(slots.taken);
    if (free >= kSlots) {
        return nullptr;
    }
    slots.taken |= std::uint32_t{1} << free;
    return new (slots.storage[free]) std::exception_ptr(std::move(caught));
}

void HeldException::release(std::exception_ptr* held) noexcept {
    Slots& slots = t_slots;
    const auto slot = reinterpret_cast<unsigned char*>(held) - slots.storage[0];
    held->~exception_ptr(); // may end the exception, running its destructor
    slots.taken &=
        ~(std::uint32_t{1} << (slot / static_cast<std::ptrdiff_t>(sizeof(std::exception_ptr))));
}

} // namespace Tavenor::Oskera::Proxy::DB::impl
