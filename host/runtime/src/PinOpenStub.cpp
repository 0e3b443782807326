// The out-of-line open that keeps every register: what an inline frame open calls on x86-64
// (host/PinFrame.h) when the pin word sends it out of line.
//
// An ordinary call would let the C++ open clobber the caller-saved registers, so the envelope
// would keep whatever is live across it (its arguments, its target) in callee-saved registers,
// which it pushes and pops on every call although the out-of-line open almost never runs. The
// stub saves the general registers the C++ open may change, aligns the stack for it and
// restores them, so the envelope's success path keeps its values where they arrived.
//
// Entered with the objects in rdi, rsi, rdx and rcx and their count in rax, 128 bytes below
// the caller's stack pointer (its red zone stepped over) and the return address below that.
// The saved rdi, rsi, rdx and rcx are the object array the C++ open reads. Returns the
// refusal in rax. The C++ open raises nothing, so nothing unwinds through the stub; its CFI
// still describes the caller's frame, for debuggers and profilers.
#include <cstddef>
#include <interfaceapi/host/PinFrame.h>

#if defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)

namespace host::detail {

extern "C" [[gnu::visibility("hidden"), gnu::used]] std::uint64_t
hostOpenPinsFromStub(implementation::Object* const* objects, std::size_t count) noexcept {
    return static_cast<std::uint64_t>(openPinsSlowly(objects, count));
}

} // namespace host::detail

#if defined(__CET__)
#define HOST_DETAIL_STUB_ENTRY "endbr64\n\t"
#else
#define HOST_DETAIL_STUB_ENTRY ""
#endif

// The canonical frame address is the caller's stack pointer before it stepped over its red
// zone: 8 bytes of return address and 128 of red zone above the stub's entry.
asm(R"(
    .text
    .globl hostOpenPinsKeepingRegisters
    .type hostOpenPinsKeepingRegisters, @function
    .p2align 4
hostOpenPinsKeepingRegisters:
    .cfi_startproc
    .cfi_def_cfa %rsp, 136
    .cfi_offset %rip, -136
    )" HOST_DETAIL_STUB_ENTRY R"(
    pushq %r11
    .cfi_adjust_cfa_offset 8
    pushq %r10
    .cfi_adjust_cfa_offset 8
    pushq %r9
    .cfi_adjust_cfa_offset 8
    pushq %r8
    .cfi_adjust_cfa_offset 8
    pushq %rcx
    .cfi_adjust_cfa_offset 8
    pushq %rdx
    .cfi_adjust_cfa_offset 8
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    pushq %rdi
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset %rbx, 0
    movq %rsp, %rbx
    .cfi_def_cfa_register %rbx
    leaq 8(%rsp), %rdi
    movq %rax, %rsi
    andq $-16, %rsp
    call hostOpenPinsFromStub
    movq %rbx, %rsp
    .cfi_def_cfa_register %rsp
    popq %rbx
    .cfi_adjust_cfa_offset -8
    .cfi_restore %rbx
    popq %rdi
    .cfi_adjust_cfa_offset -8
    popq %rsi
    .cfi_adjust_cfa_offset -8
    popq %rdx
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    popq %r8
    .cfi_adjust_cfa_offset -8
    popq %r9
    .cfi_adjust_cfa_offset -8
    popq %r10
    .cfi_adjust_cfa_offset -8
    popq %r11
    .cfi_adjust_cfa_offset -8
    ret
    .cfi_endproc
    .size hostOpenPinsKeepingRegisters, .-hostOpenPinsKeepingRegisters
)");

#undef HOST_DETAIL_STUB_ENTRY

#endif
