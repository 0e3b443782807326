// The state guard every proxy operation opens on its own stack and closes on every exit.
#pragma once

#include <cstddef>

// Scoped guard around one proxy operation. Nested guards are allowed (constructors and
// iterator walks open one around operations that open their own). It lives on the stack
// only, so every form of operator new is deleted, and it is neither copied nor moved:
// each construction is paired with exactly one destruction.
//
// Opening and closing are inline: every proxy operation pays for them, and an increment of a
// per-thread counter is two instructions where a call into this library was eighteen.
class OSKERA_MAINTAIN_STATE {
public:
    OSKERA_MAINTAIN_STATE() noexcept { ++s_openGuards; }
    ~OSKERA_MAINTAIN_STATE() { --s_openGuards; }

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
    static int openOnThisThread() noexcept { return s_openGuards; }

private:
    // The calling thread's open guards, defined and exported by the foundation library.
    //
    // constinit: no dynamic initialisation, so other libraries reach it directly instead of
    // through a per-access initialisation wrapper. Initial-exec: its offset from the thread
    // pointer is fixed once at load, so an access is one thread-pointer-relative operation
    // instead of a __tls_get_addr call. That model needs the foundation library in the static
    // TLS block. It is: the foundation is a link-time dependency of every library and program
    // that uses it, so the dynamic loader maps it at start-up; a program that instead reaches
    // it only through dlopen is still served from the loader's reserve of static TLS (four
    // bytes here), and were that reserve exhausted dlopen would fail loudly, never silently.
    [[gnu::visibility("default"),
      gnu::tls_model("initial-exec")]] static constinit thread_local int s_openGuards;
};
