// host::PinFrame: keeps the objects a call is using from being ended before the call is over.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <host/Object.h>
#include <host/ThreadState.h>
#include <type_traits>

namespace host {

namespace detail {

// One frame of the calling thread's chain. The chain lives on the stacks of the calls that
// opened the frames, innermost first; only its own thread reads or writes it.
struct PinFrameLink {
    PinFrameLink* outer;
    std::uint32_t size;
    // Bit i: object i lost its last reference while pinned, and this frame holds the one
    // reference the release path gave back to it until the frame closes.
    std::uint32_t deferred;
    // The pinned objects, null entries pinning nothing: a frame of one object (most calls
    // pin only their proxy) holds it right here, so opening it is three stores; a larger
    // frame points at its own array.
    union {
        implementation::Object* one;
        implementation::Object* const* many;
    };

    implementation::Object* object(std::uint32_t i) const noexcept {
        return size == 1 ? one : many[i];
    }
};

// Out of line and cold, for an innermost frame that deferred something: takes it off the
// chain and hands the deferred references back, which ends each object whose last reference
// that was. It finds the frame through the chain, so the caller keeps no frame address alive
// across the call it pinned for (one callee-saved register fewer in every envelope).
[[gnu::visibility("default"), gnu::cold]] void closeInnermostDeferred() noexcept;

// The size and the empty deferral word of a frame of N objects, as the one 64-bit word they
// occupy together: opening a frame then stores them with one immediate (GCC otherwise loads
// the pair from a constant pool first).
template <std::uint32_t N>
inline constexpr std::uint64_t openingCounts =
    std::endian::native == std::endian::little ? std::uint64_t{N} : std::uint64_t{N} << 32;

inline implementation::Object* pinTarget(implementation::Object* object) noexcept {
    return object;
}
inline implementation::Object* pinTarget(const host::Object& handle) noexcept {
    return ObjectAccess::pointer(handle);
}

} // namespace detail

// Pins up to 32 objects (object pointers or handles, null ones ignored) on the calling
// thread from construction until Close() or destruction, whichever comes first:
//
//     host::PinFrame pins(self, argument);
//     target->nativeCall(...);
//     host::GC::KeepAlive(pins); // closes the frame
//
// While pinned, an object whose last reference goes away on this thread (a call dropping
// its caller's own handle) is not ended; it is ended when the outermost frame pinning it
// closes, unless it has been referenced again by then. Frames nest and close in reverse
// order of opening, as scopes do. Opening and closing touch no atomic, allocate nothing
// and make no call; only a frame that deferred an object calls out of line as it closes.
//
// Pins protect against this thread only: dropping the last reference to an object on
// another thread while a call here uses it is a race on the caller's own handle.
template <std::size_t N>
class PinFrame {
    static_assert(N >= 1 && N <= 32, "a frame pins 1 to 32 objects");

public:
    template <class... Targets>
    requires(sizeof...(Targets) == N) explicit PinFrame(const Targets&... targets) noexcept {
        static_assert(offsetof(detail::PinFrameLink, deferred) ==
                      offsetof(detail::PinFrameLink, size) + sizeof(std::uint32_t));
        m_link.outer = detail::t_threadState.innermostPinFrame;
        std::memcpy(&m_link.size, &detail::openingCounts<N>, sizeof(std::uint64_t));
        if constexpr (N == 1) {
            m_link.one = detail::pinTarget(targets...);
        } else {
            m_objects = {detail::pinTarget(targets)...};
            m_link.many = m_objects.data();
        }
        detail::t_threadState.innermostPinFrame = &m_link;
    }
    PinFrame(const PinFrame&) = delete;
    PinFrame& operator=(const PinFrame&) = delete;
    // Closes the frame unless the keep-alive step already did.
    ~PinFrame() {
        if (m_link.size != 0) {
            Close();
        }
    }

    // Unpins everything; deferred objects end here unless referenced again. Closing again
    // does nothing: a closed frame pins nothing (size 0), which the close's one compare
    // sends to its cold branch. The destructor skips a closed frame with one test, and drops
    // it entirely where no call comes between the keep-alive step and the end of the frame.
    void Close() noexcept {
        // One compare of the 64-bit word of size and deferral word against the value it was
        // opened with: unequal when something was deferred, or when the frame is closed.
        std::uint64_t counts;
        std::memcpy(&counts, &m_link.size, sizeof counts);
        if (counts != detail::openingCounts<N>) [[unlikely]] {
            if (m_link.size != 0) {
                detail::closeInnermostDeferred();
            }
        } else {
            detail::t_threadState.innermostPinFrame = m_link.outer;
        }
        m_link.size = 0;
    }

private:
    struct None {};
    // The objects of a larger frame; a frame of one keeps its object in the link.
    [[no_unique_address]] std::conditional_t<(N > 1), std::array<implementation::Object*, N>, None>
        m_objects;
    detail::PinFrameLink m_link;
};

template <class... Targets>
PinFrame(const Targets&...) -> PinFrame<sizeof...(Targets)>;

} // namespace host
