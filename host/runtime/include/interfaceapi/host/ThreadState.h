// host::detail::ThreadState: the per-thread words that every proxy operation touches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::implementation {
class Object;
} // namespace host::implementation

namespace host::detail {

// Kept together in one thread-local block so that an operation reaches all of them through
// one thread-pointer offset (one GOT load, one register) instead of one per variable.
// How many objects a thread can have pinned at once (host/PinFrame.h): frames nest only as
// deep as native calls call back into proxies, and most frames pin one or two objects.
inline constexpr std::size_t kPinSlots = 48;

struct ThreadState {
    // How many state guards the foundation has open on this thread; the foundation's guard
    // counts here, beside the pins, because every operation opens both.
    int openStateGuards = 0;
    // How many of the pin slots hold an object deferred by the release path; while none do,
    // closing a frame is this one test and a decrement.
    std::uint32_t deferredPins = 0;
    // The pin slots in use, from the bottom; as wide as an address, so that it indexes the
    // slots as it is.
    std::size_t pinCount = 0;
    // The pinned objects, outermost frame first (null slots pin nothing). In this block, and
    // indexed by the count, so a frame is opened and closed through the block's one register,
    // with nothing to set up on a thread's first call.
    implementation::Object* pins[kPinSlots] = {};
};

// Initial-exec: one thread-pointer-relative access instead of a call to __tls_get_addr.
// That is sound because this library is loaded with the program (every library that opens
// frames or guards links it), and even where it is loaded later by dlopen the block's 400
// bytes fit glibc's static TLS reserve for such libraries (512 bytes by default) (were it
// exhausted, dlopen would fail loudly, never silently). constinit tells every user that it needs no
// dynamic initialisation, so no TLS wrapper call is emitted either.
[[gnu::visibility("default"),
  gnu::tls_model("initial-exec")]] extern thread_local constinit ThreadState t_threadState;

} // namespace host::detail
