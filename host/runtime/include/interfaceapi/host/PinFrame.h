// host::PinFrame: keeps the objects a call is using from being ended before the call is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/ThreadState.h>
#include <type_traits>

namespace host {

namespace detail {

// Out of line and cold, for a frame that does not fit in the thread's slots: raises the
// host's InvalidOperationException.
[[noreturn, gnu::visibility("default"), gnu::cold]] void raiseTooManyPins();

// Out of line and cold, for a frame closing while some slot holds a deferred object: takes
// the closing frame's `count` slots off the stack; each deferred object among them gets back
// the reference the release path gave it, which ends it if that was its last. Returns
// `passed`, so that a call whose result is a scalar keeps it in a register across this call
// instead of in its frame.
[[gnu::visibility("default"), gnu::cold]] std::uint64_t
closeDeferredPins(std::size_t count, std::uint64_t passed) noexcept;

inline implementation::Object* pinTarget(implementation::Object* object) noexcept {
    return object;
}
inline implementation::Object* pinTarget(const host::Object& handle) noexcept {
    return ObjectAccess::pointer(handle);
}

} // namespace detail

// Pins up to 32 objects (object pointers or handles; null ones pin nothing) on the calling
// thread from construction until Close() or destruction, whichever comes first:
//
//     host::PinFrame pins(self, argument);
//     target->nativeCall(...);
//     host::GC::KeepAlive(pins); // closes the frame
//
// While pinned, an object whose last reference goes away on this thread (a call dropping
// its caller's own handle) is not ended; it is ended when the outermost frame pinning it
// closes, unless it has been referenced again by then. Frames nest and close in reverse
// order of opening, as scopes do.
//
// The pins live in the thread's block of slots (host/ThreadState.h), not in the frame:
// opening stores the objects above the slots in use and raises their count, closing lowers
// it again, and the release path looks for an object among the slots in use. Neither
// touches an atomic, allocates or calls, and the frame itself needs no memory. Only a close
// while something is deferred calls out of line. A thread has kPinSlots slots: a frame that
// does not fit (calls nested that deep through native callbacks) raises the host's
// InvalidOperationException from its constructor.
//
// Pins protect against this thread only: dropping the last reference to an object on
// another thread while a call here uses it is a race on the caller's own handle.
template <std::size_t N>
class PinFrame {
    static_assert(N >= 1 && N <= 32, "a frame pins 1 to 32 objects");

public:
    template <class... Targets>
    requires(sizeof...(Targets) == N)
        [[gnu::always_inline]] explicit PinFrame(const Targets&... targets) {
        detail::ThreadState& thread = detail::t_threadState;
        const std::size_t count = thread.pinCount;
        if (count > detail::kPinSlots - N) [[unlikely]] {
            detail::raiseTooManyPins();
        }
        implementation::Object** slot = thread.pins + count;
        ((*slot++ = detail::pinTarget(targets)), ...);
        thread.pinCount = count + N;
    }
    PinFrame(const PinFrame&) = delete;
    PinFrame& operator=(const PinFrame&) = delete;
    // Closes the frame unless the keep-alive step already did.
    [[gnu::always_inline]] ~PinFrame() {
        if (m_open) {
            Close();
        }
    }

    // Unpins everything; deferred objects end here unless referenced again. Closing again
    // does nothing. The open flag never leaves the frame (all of it is inline), so the
    // compiler drops it, and the destructor's test, wherever it knows the frame's state.
    [[gnu::always_inline]] void Close() noexcept { (void)Close(0); }

    // Close(), passing a scalar (the call's result) through, so that the compiler need not
    // keep it in the frame across the slow path's call.
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    [[gnu::always_inline]] T Close(T passed) noexcept {
        if (!m_open) {
            return passed;
        }
        m_open = false;
        detail::ThreadState& thread = detail::t_threadState;
        if (thread.deferredPins != 0) [[unlikely]] {
            return fromWord<T>(detail::closeDeferredPins(N, toWord(passed)));
        }
        thread.pinCount -= N;
        return passed;
    }

private:
    template <class T>
    static std::uint64_t toWord(T value) noexcept {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<std::uint64_t>(static_cast<std::underlying_type_t<T>>(value));
        } else {
            return static_cast<std::uint64_t>(value);
        }
    }
    template <class T>
    static T fromWord(std::uint64_t word) noexcept {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(static_cast<std::underlying_type_t<T>>(word));
        } else if constexpr (std::is_same_v<T, bool>) {
            return word != 0;
        } else {
            return static_cast<T>(word);
        }
    }

    bool m_open = true;
};

template <class... Targets>
PinFrame(const Targets&...) -> PinFrame<sizeof...(Targets)>;

} // namespace host
