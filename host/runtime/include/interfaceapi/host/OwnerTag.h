// Owner tags: the thread an object is biased to, so that only an object that another thread
// has pinned makes its disposal look at other threads' pins.
#pragma once

#include <cstdint>

#include <interfaceapi/host/ThreadState.h>

namespace host::detail {

// An object's tag is the tag of the thread that made it until a thread other than that one
// pins it, which marks it shared (kSharedOwnerTag, for good). Thread tags are the 16-bit
// words with exactly eight bits set (12,870 of them): no such word's bits lie within
// another's, so `objectTag & ~threadTag` is zero exactly when the object is the thread's own
// or shared, one AND and one branch on every pin. A thread without a tag (none left, or its
// tag given back as it ended) makes its objects shared from the start.
inline constexpr std::uint16_t kSharedOwnerTag = 0;
inline constexpr std::uint16_t kNoOwnerTag = 0xffff; // foreignOwnerBits of a thread without one

// Out of line, once per thread, for its first object: claims a tag for the calling thread
// (given back when the thread ends) and answers it, or kSharedOwnerTag when none is left.
[[gnu::visibility("default"), gnu::cold]] std::uint16_t claimOwnerTag() noexcept;

// The tag a new object of this thread starts with.
[[gnu::always_inline]] inline std::uint16_t ownerTagForNewObject() noexcept {
    const std::uint16_t foreign = t_threadState.foreignOwnerBits;
    if (foreign == kNoOwnerTag) [[unlikely]] {
        return claimOwnerTag();
    }
    return static_cast<std::uint16_t>(~foreign);
}

// Whether an object with this tag is the calling thread's own (made here and pinned by no
// other thread since): its disposal then needs to look at this thread's pins only.
[[gnu::always_inline]] inline bool ownedByThisThread(std::uint16_t tag) noexcept {
    return tag != kSharedOwnerTag && (tag & t_threadState.foreignOwnerBits) == 0;
}

} // namespace host::detail
