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

// What an out-of-line open reports: the frame is open, or why it could not be.
enum class PinOpenRefusal : std::uint32_t {
    none = 0,
    tooDeep = 1,  // the frame does not fit in the thread's slots
    noMemory = 2, // the thread's block could not enter the registry
};

// Out of line and cold, for an open that the pin word sends here: enters the thread's block
// in the registry on its first frame, publishes the pins with a full fence where the process
// has no heavy fence, and refuses a frame that does not fit in the thread's slots. It raises
// nothing (so that nothing unwinds through the register-keeping stub below); the caller
// raises the refusal.
[[gnu::visibility("default"), gnu::cold]] PinOpenRefusal
openPinsSlowly(implementation::Object* const* objects, std::size_t count) noexcept;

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
[[gnu::cold, gnu::noinline]] PinOpenRefusal openPinsOutOfLine(Objects... objects) noexcept {
    implementation::Object* const list[] = {objects...};
    return openPinsSlowly(list, sizeof...(Objects));
}

// Whether the open's out-of-line path is the stub that keeps every register (below): on
// x86-64 for frames of up to four objects, except under ThreadSanitizer, which must see the
// pins as atomic operations in the ordinary call.
#if defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)
inline constexpr std::size_t kRegisterKeepingPins = kThreadSanitizer ? 0 : 4;
#else
inline constexpr std::size_t kRegisterKeepingPins = 0;
#endif

#if defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)
// The open's out-of-line path through a stub (host/runtime/src/PinOpenStub.cpp) that saves
// and restores every general register it does not return in, so that nothing live across it
// needs a callee-saved register of the envelope (a push, a pop and moves on every call). The
// objects go in rdi, rsi, rdx and rcx, the count in rax, which comes back with the refusal.
// The call steps over the red zone, since the envelope may keep data below its stack pointer,
// and the stub aligns the stack itself; the vector and x87 registers are declared clobbered,
// as the C++ code behind the stub may use them. Nothing unwinds through it: the open raises
// nothing.
#define HOST_DETAIL_PIN_OPEN_CALL                                                                  \
    "lea -128(%%rsp), %%rsp\n\t"                                                                   \
    "call *hostOpenPinsKeepingRegisters@GOTPCREL(%%rip)\n\t"                                       \
    "lea 128(%%rsp), %%rsp"
#if defined(__AVX512F__)
#define HOST_DETAIL_PIN_OPEN_CLOBBERS_AVX512                                                       \
    , "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25",    \
        "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31", "k0", "k1", "k2", "k3", "k4", "k5",  \
        "k6", "k7"
#else
#define HOST_DETAIL_PIN_OPEN_CLOBBERS_AVX512
#endif
#define HOST_DETAIL_PIN_OPEN_CLOBBERS                                                              \
    "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",        \
        "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "st", "st(1)", "st(2)",      \
        "st(3)", "st(4)", "st(5)", "st(6)", "st(7)" HOST_DETAIL_PIN_OPEN_CLOBBERS_AVX512

template <class... Objects>
[[gnu::always_inline]] inline PinOpenRefusal openPinsKeepingRegisters(Objects... objects) noexcept {
    static_assert(sizeof...(Objects) >= 1 && sizeof...(Objects) <= 4);
    implementation::Object* const list[] = {objects...};
    std::uint64_t result = sizeof...(Objects);
    if constexpr (sizeof...(Objects) == 1) {
        asm volatile(HOST_DETAIL_PIN_OPEN_CALL
                     : "+a"(result)
                     : "D"(list[0])
                     : HOST_DETAIL_PIN_OPEN_CLOBBERS);
    } else if constexpr (sizeof...(Objects) == 2) {
        asm volatile(HOST_DETAIL_PIN_OPEN_CALL
                     : "+a"(result)
                     : "D"(list[0]), "S"(list[1])
                     : HOST_DETAIL_PIN_OPEN_CLOBBERS);
    } else if constexpr (sizeof...(Objects) == 3) {
        asm volatile(HOST_DETAIL_PIN_OPEN_CALL
                     : "+a"(result)
                     : "D"(list[0]), "S"(list[1]), "d"(list[2])
                     : HOST_DETAIL_PIN_OPEN_CLOBBERS);
    } else {
        asm volatile(HOST_DETAIL_PIN_OPEN_CALL
                     : "+a"(result)
                     : "D"(list[0]), "S"(list[1]), "d"(list[2]), "c"(list[3])
                     : HOST_DETAIL_PIN_OPEN_CLOBBERS);
    }
    return static_cast<PinOpenRefusal>(static_cast<std::uint32_t>(result));
}
#undef HOST_DETAIL_PIN_OPEN_CALL
#undef HOST_DETAIL_PIN_OPEN_CLOBBERS
#undef HOST_DETAIL_PIN_OPEN_CLOBBERS_AVX512
#endif

// The open's out-of-line path: the stub where it serves, the ordinary call elsewhere; a
// refusal raises after it, through an ordinary call that is never taken on success.
template <class... Objects>
[[gnu::always_inline]] inline void openPinsSlowPath(Objects... objects) {
    PinOpenRefusal refusal;
#if defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)
    if constexpr (sizeof...(Objects) <= kRegisterKeepingPins) {
        refusal = openPinsKeepingRegisters(objects...);
    } else
#endif
    {
        refusal = openPinsOutOfLine(objects...);
    }
    if (refusal != PinOpenRefusal::none) [[unlikely]] {
        raiseRefusedOpen(refusal);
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
            detail::openPinsSlowPath(detail::pinTarget(targets)...);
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
#if defined(__x86_64__) && defined(__LP64__) && defined(__clang__)
        if constexpr (!detail::kThreadSanitizer) {
            // The word lowered in memory, and the branch on the sign it leaves (a flag output):
            // only this thread writes the word, so the plain read-modify-write is enough, and
            // as a store on x86-64 it has the release order the close needs; the fence keeps
            // the call's accesses before it in the compiler's order too. Clang otherwise tests
            // the word before it lowers it (load, test, branch, subtract, store: five where
            // this is two). GCC already branches on the sign its subtract sets (four), and
            // keeps every addressable local in memory across an asm that touches memory
            // (the parameter records: a dozen stores and tests), so it keeps the plain code.
            std::atomic_signal_fence(std::memory_order_release);
            bool flagged;
            asm volatile("subq %2, %0" : "+m"(thread.pinWord), "=@ccs"(flagged) : "i"(N));
            if (!flagged) [[likely]] {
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
