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

#include "Collector.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/PinnedRelease.h>
#include <mutex>
#include <new>
#include <pthread.h>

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

// A resource that waits for its owner's pins to go.
struct Waiting {
    implementation::Object* owner = nullptr;
    void* resource = nullptr;
    PinnedResourceRelease release = nullptr;
    Waiting* next = nullptr;
};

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
    std::atomic<std::int64_t> threadCount{0};
    bool decided = false;       // whether the heavy fence was tried
    bool fenced = false;        // no heavy fence: opens publish with a full fence
    pthread_key_t exitKey{};    // its destructor takes a thread's block out as it ends
    Waiting* waiting = nullptr; // newest first
    std::atomic<std::int64_t> waitingCount{0};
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

[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadNode t_node{};
// Whether a resource waits for a pin of this thread: its closes then look at what waits.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool t_holdsWaiting = false;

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

// As a registered thread ends: its block leaves the registry before its storage goes.
void leaveRegistry(void*) noexcept {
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
        registry.threadCount.fetch_sub(1, std::memory_order_seq_cst);
    }
    (void)releaseUnpinnedResources(); // what only this thread's pins held back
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
    if (pthread_setspecific(registry.exitKey, &t_node) != 0) {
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
    registry.threadCount.fetch_add(1, std::memory_order_seq_cst);
    const std::uint64_t word = state.pinWord.load(std::memory_order_relaxed);
    state.pinWord.store(withReasons(word, registry.fenced ? kPinFencedOpen : 0, kPinUnregistered),
                        std::memory_order_seq_cst);
    return true;
}

bool resourcesWaiting() noexcept {
    return Registry::instance().waitingCount.load(std::memory_order_relaxed) != 0;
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
            registry.waitingCount.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    if (ready == nullptr) {
        return mine;
    }
    for (Waiting* record = ready; record != nullptr; record = record->next) {
        record->release(record->resource);
    }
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

void ReleaseWhenUnpinned(implementation::Object& owner, void* resource,
                         PinnedResourceRelease release) noexcept {
    using namespace detail;
    Registry& registry = Registry::instance();
    ThreadState& self = t_threadState;
    const bool pinnedHere = pinsIn(self, &owner);
    const bool registered = (self.pinWord.load(std::memory_order_relaxed) & kPinUnregistered) == 0;
    const bool othersMayPin =
        registry.threadCount.load(std::memory_order_seq_cst) > (registered ? 1 : 0);
    if (!pinnedHere && !othersMayPin) {
        release(resource); // no other thread has ever opened a frame: nothing to fence
        (void)releaseUnpinnedResources();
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
                registry.waitingCount.fetch_add(1, std::memory_order_relaxed);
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

namespace detail {

std::int64_t resourcesAwaitingUnpin() noexcept {
    return Registry::instance().waitingCount.load(std::memory_order_relaxed);
}

bool holdsWaitingResources() noexcept {
    return t_holdsWaiting;
}

void setHoldsWaitingResources(bool holds) noexcept {
    t_holdsWaiting = holds;
}

} // namespace detail

} // namespace host
