// host::GC: finalisation control, the keep-alive point and the collector's counters.
#pragma once

#include <cstddef>
#include <cstdint>

#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/PinFrame.h>

namespace host {

namespace detail {
/// For libraries whose finalisers hand work on (the hospice of discarded native objects): on
/// the finaliser thread, `call(context)` runs once the batch of finalisations being run is
/// done, before the batch counts as finished, so a caller of GC::WaitForPendingFinalizers
/// sees what it did. Work finalisers defer this way is done once per batch instead of once
/// per object. False off the finaliser thread, or when the batch has all the calls it can
/// hold: do the work at once then. A registration can be taken back (the context is going).
[[gnu::visibility("default")]] bool callAtFinalizerBatchEnd(void (*call)(void*) noexcept,
                                                            void* context) noexcept;
[[gnu::visibility("default")]] void cancelFinalizerBatchEnd(void (*call)(void*) noexcept,
                                                            void* context) noexcept;

// True on the collector's finaliser thread only. Initial-exec for the reasons given for the
// per-thread block (host/ThreadState.h): the hospice asks on every record it places.
[[gnu::visibility("default"),
  gnu::tls_model("initial-exec")]] extern thread_local constinit bool t_isFinalizerThread;
} // namespace detail

/// The collector: finalisation control, waiting and counters (static members only).
class [[gnu::visibility("default")]] GC {
public:
    GC() = delete;

    /// Once unreachable the object is destroyed at once on the releasing thread, without
    /// Finalize(). A null handle is ignored.
    static void SuppressFinalize(const Object& object) noexcept;
    /// SuppressFinalize for an object class, from inside it.
    static void SuppressFinalize(implementation::Object & object) noexcept;
    /// Undoes SuppressFinalize. A null handle is ignored.
    static void ReRegisterForFinalize(const Object& object) noexcept;
    /// ReRegisterForFinalize for an object class, from inside it.
    static void ReRegisterForFinalize(implementation::Object & object) noexcept;

    /// Marks a point up to which the handle, and so its object, is in use. It touches no
    /// reference count and costs no call: an empty assembly statement that takes the object's
    /// address as an input and clobbers memory, so the compiler must have the pointer at hand
    /// here and may move no memory access or call (the native call before it) across it.
    static void KeepAlive(const Object& object) noexcept {
        asm volatile("" : : "r"(object.get()) : "memory");
    }
    /// The keep-alive step of a call: the objects the frame pins were in use up to here.
    /// Closes the frame, so one whose last reference the call dropped is ended now.
    template <std::size_t N>
    static void KeepAlive(PinFrame<N> & frame) noexcept {
        frame.Close();
    }
    /// The same for a call that returns a scalar: `return GC::KeepAlive(pins, result);`.
    template <std::size_t N, class T>
    static T KeepAlive(PinFrame<N> & frame, T result) noexcept {
        return frame.Close(result);
    }

    /// Returns once every object pending at the call has been finalised, including objects
    /// that their finalisers dropped meanwhile. Objects that other threads drop later are
    /// not waited for, so it returns however fast they keep dropping. On the finaliser
    /// thread it returns at once.
    static void WaitForPendingFinalizers();
    /// Whether the calling thread is the collector's finaliser thread.
    static bool IsFinalizerThread() noexcept {
        return detail::t_isFinalizerThread;
    }

    /// Back-pressure: once this many objects are pending, a thread that drops the last
    /// reference to another one waits until the finaliser has caught up (to three quarters
    /// of the bound). The finaliser thread never waits, and nobody waits once the process
    /// has begun to exit. Default 65536, or HOST_GC_MAX_PENDING from the environment when
    /// the library loads (a positive decimal number; anything else is ignored). Set values
    /// below 1 count as 1.
    static std::int64_t MaxPendingFinalizers() noexcept;
    /// Sets the bound MaxPendingFinalizers() gives.
    static void SetMaxPendingFinalizers(std::int64_t bound) noexcept;

    /// Objects constructed so far.
    static std::int64_t ObjectsCreated() noexcept;
    /// Objects destroyed without Finalize(): suppressed, or never handed to a handle.
    static std::int64_t ObjectsDisposed() noexcept;
    /// Objects destroyed after their Finalize() ran.
    static std::int64_t ObjectsFinalized() noexcept;
    /// Objects queued for the finaliser thread or being finalised now.
    static std::int64_t ObjectsPending() noexcept;
};

} // namespace host
