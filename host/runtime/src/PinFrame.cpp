// Pin frames: deferral on the release path, the out-of-line open and close, and the one limit
// of the thread's slots.
//
// Deferring gives the object one reference again, owned by the slot that pins it (tagged in
// its low bit), instead of flagging the object. So an object referenced again while deferred
// needs no care: its count simply stays above zero when the frame lets go, and whichever
// release brings it to zero later ends it, once, through the ordinary release path.
#include <bit>
#include <cstdint>
#include <string>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/PinFrame.h>
#include <interfaceapi/host/String.h>

#include "PinFrames.h"
#include "PinRegistry.h"

namespace host::detail {

// The model of the declaration in ThreadState.h, here too: without it the accesses in this
// file (the release path's deferIfPinned among them) go through __tls_get_addr.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadState t_threadState{};

namespace {

using Slot = implementation::Object*;

// A deferred object's slot: its pointer with the low bit set (objects are aligned).
constexpr std::uintptr_t kDeferredTag = 1;
static_assert(alignof(implementation::Object) > kDeferredTag);

bool isDeferred(Slot slot) noexcept {
    return (std::bit_cast<std::uintptr_t>(slot) & kDeferredTag) != 0;
}
Slot tagged(Slot slot) noexcept {
    return std::bit_cast<Slot>(std::bit_cast<std::uintptr_t>(slot) | kDeferredTag);
}
Slot untagged(Slot slot) noexcept {
    return std::bit_cast<Slot>(std::bit_cast<std::uintptr_t>(slot) & ~kDeferredTag);
}

[[noreturn]] void raiseTooManyPins() {
    throw InvalidOperationException(
        String::FromUtf8("Calls are nested too deeply on this thread: at most " +
                         std::to_string(kPinSlots) + " objects can be pinned at once."));
}

// Clears the slow-close flag once nothing of this thread waits for a close any more.
void settleSlowClose(ThreadState& thread) noexcept {
    if (thread.deferredPins != 0 || holdsWaitingResources() || endingWhileRegistered()) {
        return;
    }
    const std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
    thread.pinWord.store(withReasons(word, 0, kPinSlowClose), std::memory_order_release);
}

// Marks shared each pinned object that another thread made, after its pin is stored and
// before the call reads its native object. The exchange is sequentially consistent, and so
// are the disposal's exchange of the native pointer and its read of the tag after it: of
// this mark and that exchange, each side sees the other's or the other sees its own
// (docs/runtime.md, "The owner's disposal").
void markForeignShared(const ThreadState& thread, implementation::Object* const* objects,
                       std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        if (foreignBits(thread, objects[i]) != 0) {
            (void)ObjectAccess::ownerTag(*objects[i])
                .exchange(kSharedOwnerTag, std::memory_order_seq_cst);
        }
    }
}

} // namespace

PinOpenRefusal openPinsSlowly(implementation::Object* const* objects, std::size_t count,
                              bool markForeign) noexcept {
    ThreadState& thread = t_threadState;
    std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
    if ((word & kPinUnregistered) != 0) {
        if (!registerPinningThread()) {
            return PinOpenRefusal::noMemory;
        }
        word = thread.pinWord.load(std::memory_order_relaxed);
    }
    const std::uint64_t inUse = word & kPinCountMask;
    if (inUse > kPinSlots - count) {
        return PinOpenRefusal::tooDeep;
    }
    for (std::size_t i = 0; i < count; ++i) {
        thread.pins[inUse + i].store(objects[i], std::memory_order_relaxed);
    }
    if ((word & kPinFencedOpen) != 0) {
        // No heavy fence in this process: the pins are ordered before the call's reads here.
        thread.pinWord.store(word + count, std::memory_order_seq_cst);
    } else {
        thread.pinWord.store(word + count, std::memory_order_release);
    }
    if (markForeign) {
        markForeignShared(thread, objects, count);
    }
    return PinOpenRefusal::none;
}

void raiseRefusedOpen(PinOpenRefusal refusal) {
    if (refusal == PinOpenRefusal::noMemory) {
        throwOutOfMemory();
    }
    raiseTooManyPins();
}

bool deferIfPinned(implementation::Object* object) noexcept {
    ThreadState& thread = t_threadState;
    const std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
    const std::uint64_t inUse = word & kPinCountMask;
    // The lowest slot belongs to the outermost frame pinning the object: that frame takes it.
    for (std::uint64_t i = 0; i < inUse; ++i) {
        if (thread.pins[i].load(std::memory_order_relaxed) != object) {
            continue;
        }
        // Only this thread can reach the object now (its count is zero and the frame's
        // caller holds a plain pointer), so nothing races with this increment.
        ObjectAccess::retain(object);
        thread.pins[i].store(tagged(object), std::memory_order_relaxed);
        ++thread.deferredPins;
        thread.pinWord.store(withReasons(word, kPinSlowClose), std::memory_order_release);
        return true;
    }
    return false;
}

std::uint64_t closePinsSlowly(std::size_t count, std::uint64_t passed) noexcept {
    // Off the stack first, so a release that ends one of the frame's objects ends it for
    // good: no frame further out pins it (the outermost pinning frame took it). Untagged
    // first and released after, as a release may run code that opens frames over these slots.
    ThreadState& thread = t_threadState;
    const std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
    thread.pinWord.store(word - count, std::memory_order_release);
    return closeLoweredPinsSlowly(count, passed);
}

std::uint64_t closeLoweredPinsSlowly(std::size_t count, std::uint64_t passed) noexcept {
    ThreadState& thread = t_threadState;
    const std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
    if ((word & kPinSlowClose) == 0) {
        return passed; // fenced opens close here too, with nothing to look at
    }
    // The closing frame's slots, just above the count the close left.
    const std::uint64_t below = word & kPinCountMask;
    Slot deferred[kMaxFramePins];
    std::uint32_t found = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Slot slot = thread.pins[below + i].load(std::memory_order_relaxed);
        if (isDeferred(slot)) {
            deferred[found++] = untagged(slot);
        }
    }
    thread.deferredPins = static_cast<std::uint16_t>(thread.deferredPins - found);
    for (std::uint32_t i = 0; i < found; ++i) {
        ObjectAccess::release(deferred[i]);
    }
    if (holdsWaitingResources()) {
        setHoldsWaitingResources(releaseUnpinnedResources());
    }
    leaveRegistryIfEnding();
    settleSlowClose(thread);
    return passed;
}

} // namespace host::detail
