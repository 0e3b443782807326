// host::ReleaseWhenUnpinned: a resource that calls on any thread may still be using is released
// only once none of them pins its owner.
#pragma once

#include <interfaceapi/host/Object.h>

namespace host {

// Releases a resource; must not throw.
using PinnedResourceRelease = void (*)(void* resource) noexcept;

// Calls `release(resource)` exactly once, once no pin frame (host/PinFrame.h) on any thread
// pins `owner`: at once, on this thread, when none does; otherwise when the last frame
// pinning it closes on this thread, or in a later pass over what waits (another disposal, a
// thread's close, the finaliser thread's periodic pass), a few milliseconds after the last
// pin has gone. The caller must already have made the resource unreachable through `owner`
// (taken its pointer), so that no call that opens a frame from now on can reach it.
//
// To see other threads' pins it makes them visible with one heavy fence of the process
// (membarrier), only when `owner` is not this thread's own object or another thread has
// pinned it (host/OwnerTag.h): a proxy that one thread makes, calls and disposes pays nothing
// for it, however many other threads make calls of their own.
[[gnu::visibility("default")]] void ReleaseWhenUnpinned(implementation::Object& owner,
                                                        void* resource,
                                                        PinnedResourceRelease release) noexcept;

namespace detail {

// How many resources wait for their owners' pins to go, for tests and the tool's statistics.
[[gnu::visibility("default")]] std::int64_t resourcesAwaitingUnpin() noexcept;

// How many heavy fences (membarrier) disposals have run in this process, for tests.
[[gnu::visibility("default")]] std::int64_t heavyFencesRun() noexcept;

// Whether disposals make other threads' pins visible with the heavy fence (false where the
// opens publish them with fences of their own: no membarrier, ThreadSanitizer,
// HOST_PINS_FENCED=1). Decided with the first thread's first frame.
[[gnu::visibility("default")]] bool heavyFenceInUse() noexcept;

} // namespace detail

} // namespace host
