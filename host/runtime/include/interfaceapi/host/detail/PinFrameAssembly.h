// The pin frames' inline assembly on x86-64 ELF targets: the open's call of the stub that
// keeps every register, a pin's store, and the close's decrement that branches on its sign.
// host/PinFrame.h is the contract; this is how its fast paths are spelt there.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <interfaceapi/host/Config.h>
#include <interfaceapi/host/ThreadState.h>

#ifdef HOST_HAVE_X86_64_ELF

namespace host::detail {

// What the count passed to the stub carries above the count itself: an object of the frame
// is foreign to the thread (host/OwnerTag.h), so the stub must take the C++ open, which marks
// it shared, rather than open the frame itself.
inline constexpr std::uint64_t kOpenMarksForeign = 0x100;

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
[[gnu::always_inline]] inline std::uint32_t openPinsThroughStub(std::uint64_t countAndMarks,
                                                                Objects... objects) noexcept {
    static_assert(sizeof...(Objects) >= 1 && sizeof...(Objects) <= 4);
    implementation::Object* const list[] = {objects...};
    std::uint64_t result = countAndMarks;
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
    return static_cast<std::uint32_t>(result);
}
#undef HOST_DETAIL_PIN_OPEN_CALL
#undef HOST_DETAIL_PIN_OPEN_CLOBBERS
#undef HOST_DETAIL_PIN_OPEN_CLOBBERS_AVX512

// A pin's relaxed store as the one move it compiles to: the compiler materialises the
// address of an atomic in thread-local storage (three instructions more) where it addresses
// a plain one through the thread pointer.
[[gnu::always_inline]] inline void storePinAsMove(std::atomic<implementation::Object*>& slot,
                                                  implementation::Object* object) noexcept {
    static_assert(sizeof(slot) == sizeof(object) &&
                  std::atomic<implementation::Object*>::is_always_lock_free);
    asm volatile("movq %1, %0" : "=m"(slot) : "r"(object));
}

// The pin word lowered by `count` in memory, answering the sign it leaves (a flag output):
// only the owning thread writes its word, so the plain read-modify-write is enough, and as a
// store on x86-64 it has the release order a close needs. Clang otherwise tests the word
// before it lowers it (load, test, branch, subtract, store: five where this is two).
template <std::size_t Count>
[[gnu::always_inline]] inline bool lowerPinWordFlagged(std::atomic<std::uint64_t>& word) noexcept {
    bool flagged;
    asm volatile("subq %2, %0" : "+m"(word), "=@ccs"(flagged) : "i"(Count));
    return flagged;
}

} // namespace host::detail

#endif
