// Pin frames: the thread's chain, deferral on the release path, and the release on closing.
//
// Deferring gives the object one reference again, owned by the frame, instead of flagging
// the object. So an object referenced again while deferred needs no care: its count simply
// stays above zero when the frame lets go, and whichever release brings it to zero later
// ends it, once, through the ordinary release path.
#include "PinFrames.h"

#include <host/PinFrame.h>

namespace host::detail {

constinit thread_local ThreadState t_threadState{};

bool deferIfPinned(implementation::Object* object) noexcept {
    PinFrameLink* outermost = nullptr;
    std::uint32_t slot = 0;
    for (PinFrameLink* frame = t_threadState.innermostPinFrame; frame != nullptr; frame = frame->outer) {
        for (std::uint32_t i = 0; i < frame->size; ++i) {
            if (frame->object(i) == object) {
                outermost = frame;
                slot = i;
                break;
            }
        }
    }
    if (outermost == nullptr) {
        return false;
    }
    // Only this thread can reach the object now (its count is zero and the frame's caller
    // holds a plain pointer), so nothing races with this increment.
    ObjectAccess::retain(object);
    outermost->deferred |= std::uint32_t{1} << slot;
    return true;
}

void closeInnermostDeferred() noexcept {
    // Frames close in reverse order of opening, so the closing frame is the innermost one.
    // Off the chain first: no frame further out pins these objects (the outermost pinning
    // frame took them), so a release that ends one ends it for good.
    PinFrameLink& frame = *t_threadState.innermostPinFrame;
    t_threadState.innermostPinFrame = frame.outer;
    std::uint32_t deferred = frame.deferred;
    frame.deferred = 0;
    for (std::uint32_t i = 0; deferred != 0; ++i, deferred >>= 1) {
        if ((deferred & 1U) != 0) {
            ObjectAccess::release(frame.object(i));
        }
    }
}

} // namespace host::detail
