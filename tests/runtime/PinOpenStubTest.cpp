// The register-keeping open on x86-64: an inline frame open that goes out of line keeps its
// values in the caller-saved registers across the call, so the stub must give every general
// register back as it found it (rax aside, which brings the refusal), whatever the alignment
// of the stack it was called on. A thread's first frame takes the longest way (it enters the
// registry: a lock, thread-specific data, the heavy fence's registration), so each case runs
// on a new thread.
#include <array>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

#if defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)

// rdi, rsi, rdx and rcx (the objects, as many as the count says), r8, r9, r10, r11. The
// objects are never dereferenced: a pin is compared by address only.
using Registers = std::array<std::uint64_t, 8>;

struct StubCall {
    Registers after{};
    std::uint64_t refusal = ~std::uint64_t{0};
    std::uint64_t countBefore = 0;
    std::uint64_t countAfter = 0;
    std::array<std::uint64_t, 4> pinned{};
};

std::uint64_t pinsInUse() {
    return host::detail::t_threadState.pinWord.load() & host::detail::kPinCountMask;
}

// Loads every register the stub must keep with a value of `before`, opens a frame of `count`
// objects through the stub (with the stack pointer lowered by `skew` bytes first), reads the
// registers back and what the frame pinned, and closes the frame.
StubCall callStub(const Registers& before, std::uint64_t count, std::uint64_t skew) {
    StubCall call;
    call.countBefore = pinsInUse();
    register const std::uint64_t* in asm("r12") = before.data();
    register std::uint64_t* out asm("r13") = call.after.data();
    register std::uint64_t lowered asm("r14") = skew;
    std::uint64_t result = count; // the count in, the refusal out
    asm volatile("movq 0(%%r12), %%rdi\n\t"
                 "movq 8(%%r12), %%rsi\n\t"
                 "movq 16(%%r12), %%rdx\n\t"
                 "movq 24(%%r12), %%rcx\n\t"
                 "movq 32(%%r12), %%r8\n\t"
                 "movq 40(%%r12), %%r9\n\t"
                 "movq 48(%%r12), %%r10\n\t"
                 "movq 56(%%r12), %%r11\n\t"
                 "subq %%r14, %%rsp\n\t"
                 "lea -128(%%rsp), %%rsp\n\t"
                 "call *hostOpenPinsKeepingRegisters@GOTPCREL(%%rip)\n\t"
                 "lea 128(%%rsp), %%rsp\n\t"
                 "addq %%r14, %%rsp\n\t"
                 "movq %%rdi, 0(%%r13)\n\t"
                 "movq %%rsi, 8(%%r13)\n\t"
                 "movq %%rdx, 16(%%r13)\n\t"
                 "movq %%rcx, 24(%%r13)\n\t"
                 "movq %%r8, 32(%%r13)\n\t"
                 "movq %%r9, 40(%%r13)\n\t"
                 "movq %%r10, 48(%%r13)\n\t"
                 "movq %%r11, 56(%%r13)"
                 : "+a"(result)
                 : "r"(in), "r"(out), "r"(lowered)
                 : "rdi", "rsi", "rdx", "rcx", "r8", "r9", "r10", "r11", "memory", "cc", "xmm0",
                   "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                   "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    call.refusal = result;
    call.countAfter = pinsInUse();
    for (std::uint64_t i = 0; i < count && call.countAfter >= count; ++i) {
        call.pinned[i] = reinterpret_cast<std::uintptr_t>(
            host::detail::t_threadState.pins[call.countAfter - count + i].load());
    }
    if (call.countAfter == call.countBefore + count) {
        (void)host::detail::closePinsSlowly(count, 0);
    }
    return call;
}

// Run as well with HOST_PINS_FENCED=1 (CTest's PinOpenStubFenced), where a registered
// thread's opens are the stub's own.
TEST(PinOpenStub, KeepsEveryGeneralRegisterAndPinsWhatItWasGiven) {
    if (host::detail::kThreadSanitizer) {
        GTEST_SKIP() << "ThreadSanitizer builds open through the ordinary call";
    }
    const Registers before = {0x0d0d'0d0d'0d0d'0d00, 0x5151'5151'5151'5100, 0xd0d0'd0d0'd0d0'd000,
                              0xc1c1'c1c1'c1c1'c100, 0x0808'0808'0808'0808, 0x0909'0909'0909'0909,
                              0x1010'1010'1010'1010, 0x1111'1111'1111'1111};
    Registers earlier = before;
    for (std::uint64_t& value : earlier) {
        value += 0x100;
    }
    for (const std::uint64_t skew : {std::uint64_t{0}, std::uint64_t{8}}) {
        for (std::uint64_t count = 1; count <= 4; ++count) {
            for (const bool registered : {false, true}) { // a thread's first frame registers it
                SCOPED_TRACE(testing::Message() << "skew " << skew << ", count " << count
                                                << ", registered " << registered);
                StubCall call;
                std::thread([&] {
                    if (registered) { // other values, so that no slot holds the ones expected
                        (void)callStub(earlier, count, skew);
                    }
                    call = callStub(before, count, skew);
                }).join();
                EXPECT_EQ(call.refusal, 0u);
                EXPECT_EQ(call.after, before);
                EXPECT_EQ(call.countAfter, call.countBefore + count);
                for (std::uint64_t i = 0; i < count; ++i) {
                    EXPECT_EQ(call.pinned[i], before[i]) << "pin " << i;
                }
            }
        }
    }
}

#endif

} // namespace
