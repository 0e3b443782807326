// Pin slots as hazard pointers: the registry of every thread's slot block, the heavy fence
// that makes their pins visible to a disposing thread, and the resources that wait for the
// last pin of their owner to go.
//
// A call stores its pins and only then reads the native pointer of what it pinned (with a
// compiler barrier between, host/PinFrame.h). A disposal takes the native pointer first
// (an atomic exchange), then runs the heavy fence, then reads every thread's slots. The
// fence (membarrier, private expedited) runs a full barrier on every CPU that runs a thread
// of this process, so after it either the call's pins are visible to the disposal, or the
// call's read of the native pointer comes after the exchange and finds it taken. That moves
// the cost of ordering from every call (a fence each) to the rare disposal (one system call).
//
// Where the kernel refuses membarrier, and under ThreadSanitizer, which does not know it,
// the threads open their frames out of line and publish their pins with a sequentially
// consistent store instead (kPinFencedOpen), which pairs with the disposal's exchange and
// loads.
#include "PinRegistry.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/OwnerTag.h>
#include <interfaceapi/host/PinnedRelease.h>

#include "Collector.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace host::detail {

namespace {

using Slot = implementation::Object*;

// Deferred slots carry a tag in their low bit (PinFrame.cpp); a pin is a pin either way.
Slot untagged(Slot slot) noexcept {
    return reinterpret_cast<Slot>(reinterpret_cast<std::uintptr_t>(slot) & ~std::uintptr_t{1});
}

// One registered thread: a node in the thread's own storage, so registering allocates
// nothing.
struct ThreadNode {
    ThreadState* state = nullptr;
    ThreadNode* previous = nullptr;
    ThreadNode* next = nullptr;
};

// A resource that waits for its owner's pins to go. A retired one (disposed while other
// threads may pin its owner) waits for the heavy fence of the next pass before its owner's
// pins are looked for: the fence must come after the exchange that took the resource.
struct Waiting {
    implementation::Object* owner = nullptr;
    void* resource = nullptr;
    PinnedResourceRelease release = nullptr;
    Waiting* next = nullptr;
    bool fenced = true;
};

// How many retired resources wait for a fence before the disposal that adds one more runs the
// pass itself: one fence for that many disposals of shared proxies. Fewer wait at most one
// interval of the finaliser thread's passes (a few milliseconds).
constexpr std::int64_t kRetiredPerFence = 64;

// Waiting records come from a fixed pool first, so that a disposal racing a call needs no
// memory; beyond it from the heap. Every waiting record is pinned by some slot or released
// by the next pass, so the records in use stay below the slots in use plus what one pass
// has not reached yet.
constexpr std::size_t kPooledRecords = 256;

class Registry {
public:
    static Registry& instance() noexcept {
        // In static storage and never destroyed: threads leave it during static destruction.
        alignas(Registry) static unsigned char storage[sizeof(Registry)];
        static Registry* const registry = new (storage) Registry;
        return *registry;
    }

    std::mutex lock;
    ThreadNode* threads = nullptr;
    bool decided = false;       // whether the heavy fence was tried
    bool fenced = false;        // no heavy fence: opens publish with a full fence
    pthread_key_t exitKey{};    // its destructor takes a thread's block out as it ends
    Waiting* waiting = nullptr; // newest first
    Waiting* freeRecords = nullptr;
    Waiting pool[kPooledRecords];

private:
    Registry() noexcept {
        for (Waiting& record : pool) {
            record.next = freeRecords;
            freeRecords = &record;
        }
    }
};

// Made when the library loads, before any thread can open a frame.
[[maybe_unused]] Registry& s_registryAtLoad = Registry::instance();

// How many threads are in the registry, and how many resources wait in it. Changed under the
// registry's lock; kept beside it, constant-initialised, so that a disposal's fast path reads
// them with one load each, without the registry's initialisation guard.
constinit std::atomic<std::int64_t> s_threadCount{0};
constinit std::atomic<std::int64_t> s_waitingCount{0};
// How many retired resources wait for a pass's fence (changed under the registry's lock).
constinit std::atomic<std::int64_t> s_retiredCount{0};
// How many heavy fences the process has run (the tests count them).
constinit std::atomic<std::int64_t> s_heavyFences{0};

[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadNode t_node{};
// Whether a resource waits for a pin of this thread: its closes then look at what waits.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool t_holdsWaiting = false;
// Whether this thread's exit step has run: the thread is ending, in a thread-specific
// destructor that runs after the runtime's own. A call made now may come in the last round of
// those destructors, after which none runs again, so the thread is entered into the registry
// for the length of its outermost call only and leaves it as that call returns.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool t_ending = false;

// HOST_PINS_FENCED=1 makes the process take the fenced opens, as where membarrier is refused.
bool environmentAsksForFence() noexcept {
    const char* const value = std::getenv("HOST_PINS_FENCED");
    return value != nullptr && value[0] == '1' && value[1] == '\0';
}

// Whether the process can run the heavy fence; registers for it once.
bool heavyFenceAvailable() noexcept {
    if (kThreadSanitizer || environmentAsksForFence()) {
        return false;
    }
#if defined(__linux__) && defined(SYS_membarrier)
    const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) {
        return false;
    }
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

// Makes every other thread's pins stored so far visible to this one. With fenced opens there
// is nothing to do here: they store their words sequentially consistent, and the scan's loads
// pair with them.
void heavyFence(const Registry& registry) noexcept {
    if (registry.fenced) {
        return;
    }
    s_heavyFences.fetch_add(1, std::memory_order_relaxed);
#if defined(__linux__) && defined(SYS_membarrier)
    // Registered, so it is not refused.
    (void)syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
}

bool pinsIn(const ThreadState& state, const implementation::Object* owner) noexcept {
    const std::uint64_t word = state.pinWord.load(std::memory_order_seq_cst);
    std::uint64_t count = word & kPinCountMask;
    if (count > kPinSlots) {
        count = kPinSlots;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        if (untagged(state.pins[i].load(std::memory_order_relaxed)) == owner) {
            return true;
        }
    }
    return false;
}

// Whether one of this thread's own slots in use pins `owner`, given its pin word as this
// thread last stored it.
inline bool pinnedByOwnSlots(const ThreadState& self, std::uint64_t word,
                             const implementation::Object* owner) noexcept {
    const std::uint64_t count = std::min<std::uint64_t>(word & kPinCountMask, kPinSlots);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (untagged(self.pins[i].load(std::memory_order_relaxed)) == owner) [[unlikely]] {
            return true;
        }
    }
    return false;
}

// Under the registry's lock: whether a thread other than this one pins `owner`.
bool pinnedElsewhere(const Registry& registry, const implementation::Object* owner) noexcept {
    const ThreadState* const self = &t_threadState;
    for (const ThreadNode* node = registry.threads; node != nullptr; node = node->next) {
        if (node->state != self && pinsIn(*node->state, owner)) {
            return true;
        }
    }
    return false;
}

void markSlowClose(ThreadState& state) noexcept {
    const std::uint64_t word = state.pinWord.load(std::memory_order_relaxed);
    state.pinWord.store(withReasons(word, kPinSlowClose), std::memory_order_release);
}

// Takes this thread's block out of the registry, then releases what only its pins held back.
void unregisterThisThread() noexcept {
    Registry& registry = Registry::instance();
    ThreadState& state = t_threadState;
    {
        std::lock_guard guard(registry.lock);
        ThreadNode& node = t_node;
        if (node.state == nullptr) {
            return;
        }
        (node.previous != nullptr ? node.previous->next : registry.threads) = node.next;
        if (node.next != nullptr) {
            node.next->previous = node.previous;
        }
        node = ThreadNode{};
        const std::uint64_t word = state.pinWord.load(std::memory_order_relaxed);
        state.pinWord.store(withReasons(word, kPinUnregistered, kPinFencedOpen),
                            std::memory_order_seq_cst);
        s_threadCount.fetch_sub(1, std::memory_order_seq_cst);
    }
    (void)releaseUnpinnedResources();
}

// As a registered thread ends: its block leaves the registry before its storage goes.
void leaveRegistry(void*) noexcept {
    t_ending = true;
    unregisterThisThread();
}

Waiting* takeRecord(Registry& registry) noexcept {
    if (Waiting* record = registry.freeRecords) {
        registry.freeRecords = record->next;
        return record;
    }
    return new (std::nothrow) Waiting;
}

void giveRecord(Registry& registry, Waiting* record) noexcept {
    if (record >= registry.pool && record < registry.pool + kPooledRecords) {
        record->next = registry.freeRecords;
        registry.freeRecords = record;
        return;
    }
    delete record;
}

} // namespace

bool registerPinningThread() noexcept {
    Registry& registry = Registry::instance();
    ThreadState& state = t_threadState;
    std::lock_guard guard(registry.lock);
    if (!registry.decided) {
        if (pthread_key_create(&registry.exitKey, &leaveRegistry) != 0) {
            return false;
        }
        registry.fenced = !heavyFenceAvailable();
        registry.decided = true;
    }
    // An ending thread has no exit step left to count on: its closes take it out instead.
    if (!t_ending && pthread_setspecific(registry.exitKey, &t_node) != 0) {
        return false;
    }
    ThreadNode& node = t_node;
    node.state = &state;
    node.previous = nullptr;
    node.next = registry.threads;
    if (registry.threads != nullptr) {
        registry.threads->previous = &node;
    }
    registry.threads = &node;
    // Sequentially consistent: a disposal that finds no other thread registered skips the
    // heavy fence, which is sound only if this thread's first read of a native pointer,
    // after this, sees that disposal's exchange.
    s_threadCount.fetch_add(1, std::memory_order_seq_cst);
    const std::uint64_t word = state.pinWord.load(std::memory_order_relaxed);
    const std::uint64_t reasons =
        (registry.fenced ? kPinFencedOpen : 0) | (t_ending ? kPinSlowClose : 0);
    state.pinWord.store(withReasons(word, reasons, kPinUnregistered), std::memory_order_seq_cst);
    return true;
}

bool endingWhileRegistered() noexcept {
    return t_ending && t_node.state != nullptr;
}

void leaveRegistryIfEnding() noexcept {
    if (endingWhileRegistered() &&
        (t_threadState.pinWord.load(std::memory_order_relaxed) & kPinCountMask) == 0) {
        unregisterThisThread();
    }
}

void prepareRegistryFork() noexcept {
    Registry::instance().lock.lock();
}

void registryAfterForkInParent() noexcept {
    Registry::instance().lock.unlock();
}

void registryAfterForkInChild() noexcept {
    Registry& registry = Registry::instance();
    new (&registry.lock) std::mutex; // held by this thread in the parent's copy
    // The other threads' slots pin nothing here: their calls do not exist in this process,
    // so what waited for them is released by the next pass.
    ThreadNode& node = t_node;
    if (node.state != nullptr) {
        node.previous = nullptr;
        node.next = nullptr;
        registry.threads = &node;
        s_threadCount.store(1, std::memory_order_relaxed);
    } else {
        registry.threads = nullptr;
        s_threadCount.store(0, std::memory_order_relaxed);
    }
    // A parent's pass that was releasing records outside the lock took them off the list:
    // here they are gone with that pass, and the count is what the list holds.
    std::int64_t waiting = 0;
    for (const Waiting* record = registry.waiting; record != nullptr; record = record->next) {
        ++waiting;
    }
    s_waitingCount.store(waiting, std::memory_order_relaxed);
}

bool resourcesWaiting() noexcept {
    return s_waitingCount.load(std::memory_order_relaxed) != 0;
}

bool releaseUnpinnedResources() noexcept {
    Registry& registry = Registry::instance();
    if (!resourcesWaiting()) {
        return false;
    }
    const ThreadState& self = t_threadState;
    Waiting* ready = nullptr;
    bool mine = false;
    {
        std::lock_guard guard(registry.lock);
        // One fence for every resource retired since the last pass: each was taken (its
        // pointer exchanged) before it was listed, so before this fence, which makes every
        // pin stored before it visible to the scan below. Under the lock, so that no record
        // listed after the fence is taken for fenced.
        if (s_retiredCount.load(std::memory_order_relaxed) != 0) {
            heavyFence(registry);
            for (Waiting* record = registry.waiting; record != nullptr; record = record->next) {
                record->fenced = true;
            }
            s_retiredCount.store(0, std::memory_order_relaxed);
        }
        Waiting** link = &registry.waiting;
        while (Waiting* record = *link) {
            const bool here = pinsIn(self, record->owner);
            if (here || pinnedElsewhere(registry, record->owner)) {
                mine = mine || here;
                link = &record->next;
                continue;
            }
            *link = record->next;
            record->next = ready;
            ready = record;
        }
    }
    if (ready == nullptr) {
        return mine;
    }
    std::int64_t released = 0;
    for (Waiting* record = ready; record != nullptr; record = record->next) {
        record->release(record->resource);
        ++released;
    }
    // Counted off only now: a reader that sees nothing waiting may take every release for done.
    s_waitingCount.fetch_sub(released, std::memory_order_release);
    std::lock_guard guard(registry.lock);
    while (ready != nullptr) {
        Waiting* const next = ready->next;
        giveRecord(registry, ready);
        ready = next;
    }
    return mine;
}

} // namespace host::detail

namespace host {

namespace {

// Lists a resource whose owner other threads may pin, without a fence: the next pass fences
// once for every resource retired since the one before and releases those no thread pins.
// The disposal that brings the retired count to kRetiredPerFence runs that pass itself; the
// first one retired asks the finaliser thread for its periodic passes. False, with nothing
// listed, when there is no record for it.
bool retire(detail::Registry& registry, implementation::Object& owner, void* resource,
            PinnedResourceRelease release) noexcept {
    using namespace detail;
    std::int64_t retired = 0;
    {
        std::lock_guard guard(registry.lock);
        Waiting* const record = takeRecord(registry);
        if (record == nullptr) {
            return false;
        }
        *record = Waiting{&owner, resource, release, registry.waiting, false};
        registry.waiting = record;
        s_waitingCount.fetch_add(1, std::memory_order_relaxed);
        retired = s_retiredCount.load(std::memory_order_relaxed) + 1;
        s_retiredCount.store(retired, std::memory_order_relaxed);
    }
    if (retired >= kRetiredPerFence) {
        (void)releaseUnpinnedResources();
    } else if (retired == 1) {
        Collector::instance().requestReclamation();
    }
    return true;
}

// The disposal's path when another thread may pin `owner` or a slot of this thread does:
// fence, scan every thread's slots, and release at once or leave the resource waiting.
[[gnu::noinline]] void releaseWhenSharedOrPinned(implementation::Object& owner, void* resource,
                                                 PinnedResourceRelease release, bool pinnedHere,
                                                 bool othersMayPin) noexcept {
    using namespace detail;
    Registry& registry = Registry::instance();
    ThreadState& self = t_threadState;
    if (othersMayPin && !pinnedHere && retire(registry, owner, resource, release)) {
        return;
    }
    if (othersMayPin) {
        heavyFence(registry);
    }
    bool elsewhere = false;
    bool waits = false;
    {
        std::lock_guard guard(registry.lock);
        elsewhere = pinnedElsewhere(registry, &owner);
        if (pinnedHere || elsewhere) {
            if (Waiting* record = takeRecord(registry)) {
                *record = Waiting{&owner, resource, release, registry.waiting};
                registry.waiting = record;
                s_waitingCount.fetch_add(1, std::memory_order_relaxed);
                waits = true;
            }
        }
    }
    if (!pinnedHere && !elsewhere) {
        release(resource); // nobody pins it: at once, on this thread
        (void)releaseUnpinnedResources();
        return;
    }
    if (!waits) {
        // No record, not even from the heap: a call still uses the resource, so it is
        // abandoned rather than released under that call.
        std::fputs("host runtime: no memory to defer a release until a call has returned; "
                   "the resource is abandoned\n",
                   stderr);
        return;
    }
    if (pinnedHere) {
        t_holdsWaiting = true;
        markSlowClose(self);
    }
    if (elsewhere) {
        Collector::instance().requestReclamation();
    }
}

} // namespace

// The fast path is the owner's: `owner` is this thread's own object, which no other thread
// has pinned (its owner tag), or no other thread is in the registry; and none of this
// thread's slots in use pins `owner`. The release is then immediate, with no fence and no
// lock.
//
// Why the owner may skip the fence: a frame of another thread marks the object shared with a
// sequentially consistent exchange of its tag before that call reads the native pointer, and
// the caller's exchange of the pointer came before this sequentially consistent read of the
// tag. If this read finds the tag unmarked, it precedes that mark in the single total order,
// so the pointer's exchange does too, and the other call's read of the pointer finds it taken.
//
// Why skipping the fence there is sound: the caller took the resource's pointer with a
// sequentially consistent exchange before this call, and the count of registered threads is
// read sequentially consistent after it; a thread registers (its first frame) with a
// sequentially consistent increment of that count before its first pin and its first read of
// a native pointer, which is sequentially consistent too. So if this read misses a thread's
// registration, the exchange comes before that thread's reads in the single total order of
// those operations, and every call it makes finds the pointer taken and refuses. A thread
// that has left the registry has ended, with no call in flight. This thread's own slots are
// written by this thread only, so a relaxed read of them is exact.
void ReleaseWhenUnpinned(implementation::Object& owner, void* resource,
                         PinnedResourceRelease release) noexcept {
    using namespace detail;
    ThreadState& self = t_threadState;
    const std::uint64_t word = self.pinWord.load(std::memory_order_relaxed);
    // The owner's own object, pinned by no other thread: its tag, read after the exchange,
    // still says so (docs/runtime.md, "The owner's disposal").
    const bool othersMayPin =
        !ownedByThisThread(ObjectAccess::ownerTag(owner).load(std::memory_order_seq_cst)) &&
        s_threadCount.load(std::memory_order_seq_cst) > ((word & kPinUnregistered) == 0 ? 1 : 0);
    const bool pinnedHere = pinnedByOwnSlots(self, word, &owner);
    if (othersMayPin || pinnedHere) [[unlikely]] {
        releaseWhenSharedOrPinned(owner, resource, release, pinnedHere, othersMayPin);
        return;
    }
    release(resource);
    // What an earlier disposal left waiting may be free to go now; rarely anything.
    if (s_waitingCount.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        (void)releaseUnpinnedResources();
    }
}

namespace detail {

std::int64_t resourcesAwaitingUnpin() noexcept {
    return s_waitingCount.load(std::memory_order_acquire);
}

std::int64_t heavyFencesRun() noexcept {
    return s_heavyFences.load(std::memory_order_relaxed);
}

bool heavyFenceInUse() noexcept {
    Registry& registry = Registry::instance();
    std::lock_guard guard(registry.lock);
    return registry.decided && !registry.fenced;
}

bool holdsWaitingResources() noexcept {
    return t_holdsWaiting;
}

void setHoldsWaitingResources(bool holds) noexcept {
    t_holdsWaiting = holds;
}

} // namespace detail

} // namespace host
