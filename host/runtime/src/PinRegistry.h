// The registry of the threads' pin slots, and the resources that wait for pins to go.
#pragma once

#include <interfaceapi/host/ThreadState.h>

namespace host::detail {

// `word` with the reasons `set` added and `clear` taken away, and the flag bit that says
// whether any reason is left.
constexpr std::uint64_t withReasons(std::uint64_t word, std::uint64_t set,
                                    std::uint64_t clear = 0) noexcept {
    const std::uint64_t reasons = ((word & kPinReasons) | set) & ~clear;
    return (word & kPinCountMask) | reasons | (reasons != 0 ? kPinFlagged : 0);
}

// Enters the calling thread's block in the registry and clears its kPinUnregistered flag;
// sets kPinFencedOpen where the process has no heavy fence. The block leaves the registry as
// the thread ends. Returns false, with the block left out, when the thread's exit cannot be
// arranged (no memory for its key).
bool registerPinningThread() noexcept;

// A thread that calls after its exit step has run (from a later thread-specific destructor)
// is in the registry only while a call of it runs: whether it is now, and, once its last
// frame has closed, taking it out.
bool endingWhileRegistered() noexcept;
void leaveRegistryIfEnding() noexcept;

// fork() (Fork.cpp): the registry's lock held across it; in the child the registry holds
// the forking thread alone and counts what its waiting list holds.
void prepareRegistryFork() noexcept;
void registryAfterForkInParent() noexcept;
void registryAfterForkInChild() noexcept;

// Whether some resource waits for its owner's pins to go.
bool resourcesWaiting() noexcept;

// One pass over the waiting resources: releases, outside the registry's lock, each one whose
// owner no thread pins any longer. Returns whether one still waits for a pin of this thread.
bool releaseUnpinnedResources() noexcept;

// Whether a resource waits for a pin of this thread (so its closes look at what waits).
bool holdsWaitingResources() noexcept;
void setHoldsWaitingResources(bool holds) noexcept;

} // namespace host::detail
