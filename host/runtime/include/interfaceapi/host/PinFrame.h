// host::PinFrame: keeps the objects a call is using from being ended before the call is over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/ThreadState.h>
#include <type_traits>

namespace host {

namespace detail {

// Out of line and cold, for an open that the pin word sends here: enters the thread's block
// in the registry on its first frame, publishes the pins with a full fence where the process
// has no heavy fence, and raises the host's InvalidOperationException for a frame that does
// not fit in the thread's slots.
[[gnu::visibility("default"), gnu::cold]] void
openPinsSlowly(implementation::Object* const* objects, std::size_t count);

// Out of line and cold, for a close that the pin word sends here: takes the closing frame's
// `count` slots off the stack; each deferred object among them gets back the reference the
// release path gave it, which ends it if that was its last, and native resources that waited
// for these pins are released once no thread pins their owner. Returns `passed`, so that a
// call whose result is a scalar keeps it in a register across this call instead of in its
// frame.
[[gnu::visibility("default"), gnu::cold]] std::uint64_t
closePinsSlowly(std::size_t count, std::uint64_t passed) noexcept;

inline implementation::Object* pinTarget(implementation::Object* object) noexcept {
    return object;
}
inline implementation::Object* pinTarget(const host::Object& handle) noexcept {
    return ObjectAccess::pointer(handle);
}

// The open's out-of-line path, taking the objects in registers, so that the inline path
// needs no array in its frame. Returns the first object.
template <class... Objects>
[[gnu::cold, gnu::noinline]] implementation::Object*
openPinsOutOfLine(implementation::Object* first, Objects... rest) {
    implementation::Object* const list[] = {first, rest...};
    openPinsSlowly(list, 1 + sizeof...(Objects));
    return first;
}

// After the out-of-line open, the caller's own pointer variable for the first object is given
// back the value the open returned, which is the same one. The compiler then carries it
// across that call in the return register instead of in a callee-saved register that every
// call would push and pop; handles and constant pointers are left as they are.
template <class First, class... Rest>
[[gnu::always_inline]] inline void resumeAfterOpen(implementation::Object* returned, First&& first,
                                                   Rest&&...) noexcept {
    using Target = std::remove_reference_t<First>;
    if constexpr (std::is_lvalue_reference_v<First> && std::is_pointer_v<Target> &&
                  !std::is_const_v<Target>) {
        first = static_cast<Target>(returned);
    }
}

// A pin's relaxed store. On x86-64 it is spelt as the one move it compiles to, because the
// compiler materialises the address of an atomic in thread-local storage (three instructions
// more) where it addresses a plain one through the thread pointer; ThreadSanitizer, which
// must see the store, and other targets get the atomic.
[[gnu::always_inline]] inline void storePin(std::atomic<implementation::Object*>& slot,
                                            implementation::Object* object) noexcept {
#if defined(__x86_64__)
    if constexpr (!kThreadSanitizer) {
        static_assert(sizeof(slot) == sizeof(object) &&
                      std::atomic<implementation::Object*>::is_always_lock_free);
        asm volatile("movq %1, %0" : "=m"(slot) : "r"(object));
        return;
    }
#endif
    slot.store(object, std::memory_order_relaxed);
}

} // namespace detail

// Pins up to kMaxFramePins objects (object pointers or handles; null ones pin nothing) on the
// calling thread from construction until Close() or destruction, whichever comes first:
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
// it again, and the release path looks for an object among the slots in use. They are plain
// stores (atomic, relaxed or release, which on x86-64 and AArch64 are the same instructions)
// and a compiler barrier: no read-modify-write, no fence, no allocation, no call; the frame
// itself needs no memory. Only a thread's first open, and a close while something waits for
// the frame, call out of line. A thread has kPinSlots slots: a frame that does not fit (calls
// nested that deep through native callbacks) raises the host's InvalidOperationException from
// its constructor.
//
// The slots are also hazard pointers for other threads: a thread that disposes a proxy
// looks for it in every thread's slots (host/PinnedRelease.h) and leaves its native object to
// the last call that still pins it. Dropping the last reference to an object on another
// thread while a call here uses it remains a race on the caller's own handle.
template <std::size_t N>
class PinFrame {
    static_assert(N >= 1 && N <= detail::kMaxFramePins, "a frame pins 1 to kMaxFramePins objects");

public:
    template <class... Targets>
    requires(sizeof...(Targets) == N)
        [[gnu::always_inline]] explicit PinFrame(Targets&&... targets) {
        detail::ThreadState& thread = detail::t_threadState;
        const std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
        if (word > detail::kPinSlots - N) [[unlikely]] {
            detail::resumeAfterOpen(detail::openPinsOutOfLine(detail::pinTarget(targets)...),
                                    targets...);
        } else {
            std::atomic<implementation::Object*>* slot = thread.pins + word;
            (detail::storePin(*slot++, detail::pinTarget(targets)), ...);
            thread.pinWord.store(word + N, std::memory_order_release);
        }
        // The call reads its native objects only after its pins are stored: against a
        // disposing thread's heavy fence, that is what makes either the pin seen there or the
        // native pointer found taken here. The CPU may still reorder; the fence covers that.
        std::atomic_signal_fence(std::memory_order_seq_cst);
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
        const auto left =
            static_cast<std::int64_t>(thread.pinWord.load(std::memory_order_relaxed)) -
            static_cast<std::int64_t>(N);
        if (left < 0) [[unlikely]] {
            return fromWord<T>(detail::closePinsSlowly(N, toWord(passed)));
        }
        // Release: whoever reads the word after this sees every use the call made of what
        // it pinned, so a disposing thread that finds the pins gone may destroy at once.
        thread.pinWord.store(static_cast<std::uint64_t>(left), std::memory_order_release);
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
PinFrame(Targets&&...) -> PinFrame<sizeof...(Targets)>;

} // namespace host
