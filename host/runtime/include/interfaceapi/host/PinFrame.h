// host::PinFrame: keeps the objects a call is using from being ended before the call is over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <interfaceapi/host/Config.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/ThreadState.h>
#include <interfaceapi/host/detail/PinFrameAssembly.h>

namespace host {

namespace detail {

// What an out-of-line open reports: the frame is open, or why it could not be.
enum class PinOpenRefusal : std::uint32_t {
    none = 0,
    tooDeep = 1,  // the frame does not fit in the thread's slots
    noMemory = 2, // the thread's block could not enter the registry
};

// Out of line and cold, for an open that the pin word or a foreign object sends here: enters
// the thread's block in the registry on its first frame, publishes the pins with a full fence
// where the process has no heavy fence, marks shared every object of the frame that another
// thread made (host/OwnerTag.h) when `markForeign` says the inline open found one (or a null
// one), and refuses a frame that does not fit in the thread's slots (marking nothing then). It
// raises nothing (so that nothing unwinds through the register-keeping stub of
// host/detail/PinFrameAssembly.h); the caller raises the refusal.
[[gnu::visibility("default"), gnu::cold]] PinOpenRefusal
openPinsSlowly(implementation::Object* const* objects, std::size_t count,
               bool markForeign) noexcept;

// Raises the host's exception for a refused open: InvalidOperationException for a frame that
// does not fit, OutOfMemoryException for a block that could not be registered.
[[noreturn, gnu::visibility("default"), gnu::cold]] void raiseRefusedOpen(PinOpenRefusal refusal);

// Out of line and cold, for a close that the pin word sends here: takes the closing frame's
// `count` slots off the stack; each deferred object among them gets back the reference the
// release path gave it, which ends it if that was its last, and native resources that waited
// for these pins are released once no thread pins their owner. Returns `passed`, so that a
// call whose result is a scalar keeps it in a register across this call instead of in its
// frame.
[[gnu::visibility("default"), gnu::cold]] std::uint64_t
closePinsSlowly(std::size_t count, std::uint64_t passed) noexcept;

// The same for a close that has already lowered the pin word by `count`.
[[gnu::visibility("default"), gnu::cold]] std::uint64_t
closeLoweredPinsSlowly(std::size_t count, std::uint64_t passed) noexcept;

inline implementation::Object* pinTarget(implementation::Object* object) noexcept {
    return object;
}
inline implementation::Object* pinTarget(const host::Object& handle) noexcept {
    return ObjectAccess::pointer(handle);
}

// The open's out-of-line path as an ordinary call, taking the objects in registers, so that
// the inline path needs no array in its frame.
template <class... Objects>
[[gnu::cold, gnu::noinline]] PinOpenRefusal openPinsOutOfLine(bool markForeign,
                                                              Objects... objects) noexcept {
    implementation::Object* const list[] = {objects...};
    return openPinsSlowly(list, sizeof...(Objects), markForeign);
}

// Whether the open's out-of-line path is the stub that keeps every register
// (host/detail/PinFrameAssembly.h): on x86-64 for frames of up to four objects, except under
// ThreadSanitizer, which must see the pins as atomic operations in the ordinary call.
#ifdef HOST_HAVE_X86_64_ELF
inline constexpr std::size_t kRegisterKeepingPins = kThreadSanitizer ? 0 : 4;
#else
inline constexpr std::size_t kRegisterKeepingPins = 0;
#endif

// Whether an object pinned here is foreign to this thread: made by another thread and not yet
// marked shared (host/OwnerTag.h). A null one pins nothing and is nobody's.
[[gnu::always_inline]] inline std::uint16_t foreignBits(const ThreadState& thread,
                                                        implementation::Object* object) noexcept {
    if (object == nullptr) {
        return 0;
    }
    const std::uint16_t tag = ObjectAccess::ownerTag(*object).load(std::memory_order_relaxed);
    return static_cast<std::uint16_t>(tag & thread.foreignOwnerBits);
}

// An object's tag, for the inline open, which has sent null objects out of line already.
[[gnu::always_inline]] inline std::uint16_t tagOf(implementation::Object* object) noexcept {
    return ObjectAccess::ownerTag(*object).load(std::memory_order_relaxed);
}

// The open's out-of-line path: the stub where it serves, the ordinary call elsewhere; a
// refusal raises after it, through an ordinary call that is never taken on success. The
// out-of-line open also marks the frame's foreign objects shared.
template <class... Objects>
[[gnu::always_inline]] inline void openPinsSlowPath(const ThreadState& thread, Objects... objects) {
    // Looked at again here rather than passed from the inline test, whose branch then needs no
    // value of its own (the tags are atomic loads, which the compiler does not merge).
    const bool foreign =
        ((objects == nullptr) || ...) || ((foreignBits(thread, objects) | ...) != 0);
    PinOpenRefusal refusal;
#ifdef HOST_HAVE_X86_64_ELF
    if constexpr (sizeof...(Objects) <= kRegisterKeepingPins) {
        const std::uint64_t marks = foreign ? kOpenMarksForeign : 0;
        refusal = static_cast<PinOpenRefusal>(
            openPinsThroughStub(sizeof...(Objects) | marks, objects...));
    } else
#endif
    {
        refusal = openPinsOutOfLine(foreign, objects...);
    }
    if (refusal != PinOpenRefusal::none) [[unlikely]] {
        raiseRefusedOpen(refusal);
    }
}

// A pin's relaxed store: one move on x86-64 (host/detail/PinFrameAssembly.h); the atomic
// under ThreadSanitizer, which must see it, and on other targets.
[[gnu::always_inline]] inline void storePin(std::atomic<implementation::Object*>& slot,
                                            implementation::Object* object) noexcept {
#ifdef HOST_HAVE_X86_64_ELF
    if constexpr (!kThreadSanitizer) {
        storePinAsMove(slot, object);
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
// the last call that still pins it. It looks only when the proxy is not its own: an object is
// biased to the thread that made it (host/OwnerTag.h), and a frame of any other thread that
// pins it marks it shared, once, out of line, before the call reads its native object. Dropping the
// last reference to an object on another thread while a call here uses it remains a race on the
// caller's own handle.
template <std::size_t N>
class PinFrame {
    static_assert(N >= 1 && N <= detail::kMaxFramePins, "a frame pins 1 to kMaxFramePins objects");

public:
    template <class... Targets>
    requires(sizeof...(Targets) == N)
        [[gnu::always_inline]] explicit PinFrame(Targets&&... targets) {
        detail::ThreadState& thread = detail::t_threadState;
        const std::uint64_t word = thread.pinWord.load(std::memory_order_relaxed);
        // An object another thread made, pinned here for the first time, is marked shared out
        // of line, before the call reads its native object.
        // A null object goes out of line too, so that after the open the compiler knows that
        // an object it kept in line is there (the envelope's own test of it goes). Two
        // branches, each expected not taken: one combined test costs a flag's value.
        if (__builtin_expect(word > detail::kPinSlots - N, false)) {
            detail::openPinsSlowPath(thread, detail::pinTarget(targets)...);
        } else if (__builtin_expect(((detail::pinTarget(targets) == nullptr) || ...) ||
                                        ((detail::tagOf(detail::pinTarget(targets)) | ...) &
                                         thread.foreignOwnerBits) != 0,
                                    false)) {
            // Whatever sent it out, the out-of-line open marks the frame's foreign objects.
            detail::openPinsSlowPath(thread, detail::pinTarget(targets)...);
        } else {
            std::uint64_t slot = word;
            (detail::storePin(thread.pins[slot++], detail::pinTarget(targets)), ...);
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
#if defined(HOST_HAVE_X86_64_ELF) && defined(__clang__)
        if constexpr (!detail::kThreadSanitizer) {
            // The word lowered in memory and the branch on the sign it leaves, two instructions
            // where Clang's own code takes five; the fence keeps the call's accesses before it
            // in the compiler's order too. GCC already branches on the sign its subtract sets
            // (four), and keeps every addressable local in memory across an asm that touches
            // memory (the parameter records: a dozen stores and tests), so it keeps the plain
            // code.
            std::atomic_signal_fence(std::memory_order_release);
            if (!detail::lowerPinWordFlagged<N>(thread.pinWord)) [[likely]] {
                return passed;
            }
            return fromWord<T>(detail::closeLoweredPinsSlowly(N, toWord(passed)));
        }
#endif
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
