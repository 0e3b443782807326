// The register-keeping open on x86-64: an inline frame open that goes out of line keeps its
// values in the caller-saved registers across the call, so the stub must give every general
// register back as it found it (rax aside, which brings the refusal), whatever the alignment
// of the stack it was called on. A thread's first frame takes the longest way (it enters the
// registry: a lock, thread-specific data, the heavy fence's registration), so each case runs
// on a new thread.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <interfaceapi/host/Runtime.h>
#include <thread>

namespace {

#if defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)

// rdi (the one object, null: it pins nothing), rsi, rdx, rcx, r8, r9, r10, r11.
using Registers = std::array<std::uint64_t, 8>;

struct StubCall {
    Registers after{};
    std::uint64_t refusal = ~std::uint64_t{0};
};

// Loads every register the stub must keep with a value of `before`, opens a frame of one
// through the stub (with the stack pointer lowered by `skew` bytes first), and reads the
// registers back.
StubCall callStub(const Registers& before, std::uint64_t skew) {
    StubCall call;
    register const std::uint64_t* in asm("r12") = before.data();
    register std::uint64_t* out asm("r13") = call.after.data();
    register std::uint64_t lowered asm("r14") = skew;
    std::uint64_t result = 1; // the count in, the refusal out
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
    // The frame the stub opened.
    (void)host::detail::closePinsSlowly(1, 0);
    return call;
}

TEST(PinOpenStub, KeepsEveryGeneralRegisterOnAnyStackAlignment) {
    if (host::detail::kThreadSanitizer) {
        GTEST_SKIP() << "ThreadSanitizer builds open through the ordinary call";
    }
    const Registers before = {0,
                              0x5151'5151'5151'5151,
                              0xd0d0'd0d0'd0d0'd0d0,
                              0xc1c1'c1c1'c1c1'c1c1,
                              0x0808'0808'0808'0808,
                              0x0909'0909'0909'0909,
                              0x1010'1010'1010'1010,
                              0x1111'1111'1111'1111};
    for (const std::uint64_t skew : {std::uint64_t{0}, std::uint64_t{8}}) {
        for (const bool registered : {false, true}) { // the thread's first frame registers it
            SCOPED_TRACE(testing::Message() << "skew " << skew << ", registered " << registered);
            StubCall call;
            std::thread([&] {
                if (registered) {
                    (void)callStub(before, skew);
                }
                call = callStub(before, skew);
            }).join();
            EXPECT_EQ(call.refusal, 0u);
            EXPECT_EQ(call.after, before);
        }
    }
}

#endif

} // namespace
