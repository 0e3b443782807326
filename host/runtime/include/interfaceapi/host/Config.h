// Feature macros of the host runtime: each platform test spelled once, here, for #if.
#pragma once

// HOST_HAVE_X86_64_ELF: 64-bit x86 with ELF objects, the one target of the pin frames'
// inline assembly (host/detail/PinFrameAssembly.h) and of the stub that keeps every register
// (host/runtime/src/PinOpenStub.cpp). Elsewhere the frames take their portable C++ paths.
#ifdef HOST_HAVE_X86_64_ELF
#error "HOST_HAVE_X86_64_ELF is defined by host/Config.h only"
#elif defined(__x86_64__) && defined(__LP64__) && defined(__ELF__)
#define HOST_HAVE_X86_64_ELF 1
#endif
