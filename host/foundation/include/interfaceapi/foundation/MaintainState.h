// The state guard every proxy operation opens on its own stack and closes on every exit.
#pragma once

#include <cstddef>

#include <interfaceapi/host/ThreadState.h>

// Scoped guard around one proxy operation. Nested guards are allowed (constructors and
// iterator walks open one around operations that open their own). It lives on the stack
// only, so every form of operator new is deleted, and it is neither copied nor moved:
// each construction is paired with exactly one destruction.
//
// Opening and closing are inline: every proxy operation pays for them, and an increment of a
// per-thread counter is two instructions where a call into this library was eighteen. The
// counter lives in the host runtime's per-thread block, beside the pins every operation
// also touches, so that both are reached through one thread-pointer offset (host/ThreadState.h
// says why that block's TLS model is sound).
class OSKERA_MAINTAIN_STATE {
public:
    OSKERA_MAINTAIN_STATE() noexcept { ++host::detail::t_threadState.openStateGuards; }
    ~OSKERA_MAINTAIN_STATE() { --host::detail::t_threadState.openStateGuards; }

    OSKERA_MAINTAIN_STATE(const OSKERA_MAINTAIN_STATE&) = delete;
    OSKERA_MAINTAIN_STATE& operator=(const OSKERA_MAINTAIN_STATE&) = delete;
    OSKERA_MAINTAIN_STATE(OSKERA_MAINTAIN_STATE&&) = delete;
    OSKERA_MAINTAIN_STATE& operator=(OSKERA_MAINTAIN_STATE&&) = delete;

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;
    static void* operator new(std::size_t, void*) = delete;
    static void* operator new[](std::size_t, void*) = delete;

    // How many guards are open on the calling thread; lets tests prove that every path
    // through an operation closes what it opened.
    static int openOnThisThread() noexcept { return host::detail::t_threadState.openStateGuards; }
};
