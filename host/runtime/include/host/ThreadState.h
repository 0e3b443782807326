// host::detail::ThreadState: the per-thread words that every proxy operation touches.
#pragma once

namespace host::detail {

struct PinFrameLink;

// Kept together in one thread-local block so that an operation reaches all of them through
// one thread-pointer offset (one GOT load, one register) instead of one per variable.
struct ThreadState {
    // The innermost open pin frame of this thread, or null (host/PinFrame.h).
    PinFrameLink* innermostPinFrame = nullptr;
    // How many state guards the foundation has open on this thread; the foundation's guard
    // counts here, beside the pin chain, because every operation opens both.
    int openStateGuards = 0;
};

// Initial-exec: one thread-pointer-relative access instead of a call to __tls_get_addr.
// That is sound because this library is loaded with the program (every library that opens
// frames or guards links it), and even where it is loaded later by dlopen the block's 16
// bytes fit glibc's static TLS reserve (were it exhausted, dlopen would fail loudly, never
// silently). constinit tells every user that it needs no dynamic initialisation, so no TLS
// wrapper call is emitted either.
[[gnu::visibility("default"),
  gnu::tls_model("initial-exec")]] extern thread_local constinit ThreadState t_threadState;

} // namespace host::detail
