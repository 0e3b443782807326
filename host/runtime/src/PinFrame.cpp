// Pin frames: deferral on the release path, the release of deferred objects as their frame
// closes, and the one limit of the thread's slots.
//
// Deferring gives the object one reference again, owned by the slot that pins it (tagged in
// its low bit), instead of flagging the object. So an object referenced again while deferred
// needs no care: its count simply stays above zero when the frame lets go, and whichever
// release brings it to zero later ends it, once, through the ordinary release path.
#include "PinFrames.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/PinFrame.h>
#include <interfaceapi/host/String.h>
#include <string>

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

} // namespace

void raiseTooManyPins() {
    throw InvalidOperationException(
        String::FromUtf8("Calls are nested too deeply on this thread: at most " +
                         std::to_string(kPinSlots) + " objects can be pinned at once."));
}

bool deferIfPinned(implementation::Object* object) noexcept {
    ThreadState& thread = t_threadState;
    Slot* const inUse = thread.pins + thread.pinCount;
    // The lowest slot belongs to the outermost frame pinning the object: that frame takes it.
    Slot* const found = std::find(thread.pins, inUse, object);
    if (found == inUse) {
        return false;
    }
    // Only this thread can reach the object now (its count is zero and the frame's caller
    // holds a plain pointer), so nothing races with this increment.
    ObjectAccess::retain(object);
    *found = tagged(object);
    ++thread.deferredPins;
    return true;
}

std::uint64_t closeDeferredPins(std::size_t count, std::uint64_t passed) noexcept {
    // Off the stack first, so a release that ends one of the frame's objects ends it for
    // good: no frame further out pins it (the outermost pinning frame took it). Untagged
    // first and released after, as a release may run code that opens frames over these slots.
    ThreadState& thread = t_threadState;
    thread.pinCount -= count;
    Slot* const frame = thread.pins + thread.pinCount;
    Slot deferred[32];
    std::uint32_t found = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (isDeferred(frame[i])) {
            deferred[found++] = untagged(frame[i]);
        }
    }
    thread.deferredPins -= found;
    for (std::uint32_t i = 0; i < found; ++i) {
        ObjectAccess::release(deferred[i]);
    }
    return passed;
}

} // namespace host::detail
