// The per-thread stack in which envelopes keep the exceptions they caught.
#include "HeldException.h"

#include <cstdint>
#include <exception>
#include <new>

namespace Tavenor::Oskera::Proxy::DB::impl {
namespace {

// An envelope holds at most two at once (an application error, then a failure translating
// it), and an envelope only runs inside another's try block, never inside its catch clause:
// eight slots are never all taken. Should they be, further holds are counted only, so that
// every release still pops its own hold. Raw storage, so the thread needs no destructor for
// them (every holder has released its hold before the thread can end).
constexpr std::uint32_t kSlots = 8;
struct HeldStack {
    alignas(std::exception_ptr) unsigned char storage[kSlots][sizeof(std::exception_ptr)];
    std::uint32_t holds = 0; // holds made and not yet released; the first kSlots have a slot
};
constinit thread_local HeldStack t_held{};

std::exception_ptr* slot(HeldStack& stack, std::uint32_t index) noexcept {
    return std::launder(reinterpret_cast<std::exception_ptr*>(stack.storage[index]));
}

} // namespace

void HeldException::holdCurrentException() noexcept {
    HeldStack& stack = t_held;
    const std::uint32_t index = stack.holds;
    if (index < kSlots) {
        new (stack.storage[index]) std::exception_ptr(std::current_exception());
    }
    stack.holds = index + 1;
}

void HeldException::releaseNewest() noexcept {
    HeldStack& stack = t_held;
    // Popped before the release: ending the exception runs its destructor, which may itself
    // run envelopes that hold and release on this stack.
    const std::uint32_t index = --stack.holds;
    if (index < kSlots) {
        std::exception_ptr held = static_cast<std::exception_ptr&&>(*slot(stack, index));
        slot(stack, index)->~exception_ptr();
    } // `held` ends here, and with it, if it was the last reference, the exception
}

} // namespace Tavenor::Oskera::Proxy::DB::impl
