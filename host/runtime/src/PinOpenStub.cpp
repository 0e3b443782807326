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
//
// Where every open comes here (a process without the heavy fence), the stub opens the frame
// itself when that is all there is to do: the thread is registered, its one reason is the
// fenced open, no object of the frame is foreign to the thread, and the frame fits. It stores
// the pins and publishes the raised word with an exchange, the sequentially consistent store
// the C++ open makes, with two scratch registers instead of every one saved and the call.
#include <cstddef>

#include <interfaceapi/host/Config.h>
#include <interfaceapi/host/PinFrame.h>

#ifdef HOST_HAVE_X86_64_ELF

namespace host::detail {

// The count arrives with kOpenMarksForeign above it when the frame holds a foreign (or null)
// object; the C++ open then finds the foreign ones by their tags again and marks them.
extern "C" [[gnu::visibility("hidden"), gnu::used]] std::uint64_t
hostOpenPinsFromStub(implementation::Object* const* objects, std::size_t countAndMarks) noexcept {
    return static_cast<std::uint64_t>(openPinsSlowly(objects,
                                                     countAndMarks & (kOpenMarksForeign - 1),
                                                     (countAndMarks & kOpenMarksForeign) != 0));
}

// What the stub's own fenced open assumes of the thread's block and its pin word.
static_assert(offsetof(ThreadState, pinWord) == 8 && offsetof(ThreadState, pins) == 16);
static_assert(sizeof(ThreadState::pins[0]) == 8 && kPinSlots == 48);
static_assert(kPinCountMask == 0xffff'ffffu && kRegisterKeepingPins <= 4);
// A count with kOpenMarksForeign set exceeds every count the slots leave, so the stub's own
// open never takes it.
static_assert(kOpenMarksForeign > kPinSlots);
static_assert((kPinFlagged | kPinFencedOpen) >> 32 == 0xa000'0000u);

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
    # host::detail::t_threadState: the pin word at 8, the slots from 16.
    movq _ZN4host6detail13t_threadStateE@gottpoff(%rip), %r11
    # The fenced open of a registered thread, and nothing else to do: the word's top half
    # holds that reason and the flag bit only, and the frame fits.
    movq %fs:8(%r11), %r10
    shrq $32, %r10
    cmpl $0xa0000000, %r10d
    jne 1f
    movl %fs:8(%r11), %r10d
    addq %rax, %r10
    cmpq $48, %r10
    ja 1f
    subq %rax, %r10
    movq %rdi, %fs:16(%r11,%r10,8)
    cmpq $2, %rax
    jb 2f
    movq %rsi, %fs:24(%r11,%r10,8)
    je 2f
    movq %rdx, %fs:32(%r11,%r10,8)
    cmpq $4, %rax
    jb 2f
    movq %rcx, %fs:40(%r11,%r10,8)
2:
    # The word raised with an exchange: the pins are visible before the call reads anything.
    movq %fs:8(%r11), %r10
    addq %rax, %r10
    xchgq %r10, %fs:8(%r11)
    xorl %eax, %eax
    .cfi_remember_state
    popq %r10
    .cfi_adjust_cfa_offset -8
    popq %r11
    .cfi_adjust_cfa_offset -8
    ret
    .cfi_restore_state
1:
    # The C++ open, with every other register saved.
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
