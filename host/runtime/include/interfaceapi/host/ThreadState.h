// host::detail::ThreadState: the per-thread words that every proxy operation touches.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host::implementation {
class Object;
} // namespace host::implementation

namespace host::detail {

// How many objects a thread can have pinned at once (host/PinFrame.h): frames nest only as
// deep as native calls call back into proxies, and most frames pin one or two objects.
inline constexpr std::size_t kPinSlots = 48;
// How many objects one frame pins at most: an envelope pins its target and its proxy and
// list arguments, and a closing frame gathers its deferred objects in as many slots on its
// own stack.
inline constexpr std::size_t kMaxFramePins = 32;

// Whether this is a ThreadSanitizer build, which must see every pin as an atomic operation and
// cannot see the ordering that the process's heavy fence gives (host/PinFrame.h).
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// The pin word: the count of slots in use in its low 32 bits, and in its top bits the reasons
// that send a frame's open or close out of line. Any reason sets the top bit as well, so a
// word with one is larger than every count (the open's test of the slots left catches it)
// and negative as a signed number (the close's decrement tests the sign it leaves).
inline constexpr std::uint64_t kPinCountMask = 0xffff'ffffu;
inline constexpr std::uint64_t kPinFlagged = std::uint64_t{1} << 63;
// Closing a frame must look at its slots: one holds a deferred object, or an object whose
// native resource waits for this thread's pins to go (host/PinnedRelease.h).
inline constexpr std::uint64_t kPinSlowClose = std::uint64_t{1} << 62;
// Opening a frame publishes its pins with a full fence: the process cannot make other
// threads' pins visible with a heavy fence of its own (host/runtime/src/PinRegistry.cpp).
inline constexpr std::uint64_t kPinFencedOpen = std::uint64_t{1} << 61;
// The thread's block is not in the registry yet (or has left it as the thread ended): the
// next open enters it, so that other threads' disposals can see its pins.
inline constexpr std::uint64_t kPinUnregistered = std::uint64_t{1} << 60;
inline constexpr std::uint64_t kPinReasons = kPinSlowClose | kPinFencedOpen | kPinUnregistered;

// The per-thread words that every proxy operation touches, kept together in one thread-local
// block so that an operation reaches all of them through one thread-pointer offset (one GOT
// load, one register) instead of one per variable.
struct ThreadState {
    // How many state guards the foundation has open on this thread; the foundation's guard
    // counts here, beside the pins, because every operation opens both.
    int openStateGuards = 0;
    // How many of the pin slots hold an object deferred by the release path. Only this
    // thread reads or writes it.
    std::uint16_t deferredPins = 0;
    // The complement of this thread's owner tag (host/OwnerTag.h): an object's tag ANDed with
    // it is zero exactly when the object is this thread's own or already shared. All ones
    // while the thread has no tag, so that every object it pins is foreign to it. Only this
    // thread reads or writes it.
    std::uint16_t foreignOwnerBits = 0xffff;
    // The pin word (above). Written by this thread only, read by others as they look for
    // pins: stored with release, so that whoever reads it sees every use of the objects
    // this thread has unpinned.
    std::atomic<std::uint64_t> pinWord{kPinUnregistered | kPinFlagged};
    // The pinned objects, outermost frame first (null slots pin nothing), as hazard pointers:
    // other threads read them while they dispose. Indexed by the count, so a frame is opened
    // and closed through the block's one register.
    std::atomic<implementation::Object*> pins[kPinSlots] = {};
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
