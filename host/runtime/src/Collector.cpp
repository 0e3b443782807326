// The collector: unreachable objects, the finaliser thread, GC's members, exit ordering.
//
// The queue. A dropping thread pushes the object onto a lock-free list (a compare-and-swap
// on the head, linking through the object itself: no lock, no allocation, no system call).
// There are kQueueShards lists, each with its pending count on a line of its own, and a
// thread pushes onto the one it was given on its first drop: threads that drop at once then
// do not fight over one line, which limited the total to what one line can pass between
// cores. The finaliser takes every list at once as one batch, finalises each oldest first
// (what one thread dropped stays in order), and sleeps only when every list is empty; a
// thread that pushes onto an empty list wakes it if it sleeps.
// After a batch it naps briefly before it sleeps, and nobody who drops wakes it from a nap.
// Objects that the finaliser thread itself drops (from Finalize() or destructors) go onto a
// private list and are finalised within the same batch.
//
// Back-pressure. Once the pending count (the sum of the shards' counts) reaches the bound, a
// dropping thread waits until the
// finaliser has brought it back to three quarters of the bound, as an allocator is
// throttled when finalisation falls behind. A thread counts its object in its shard and sums
// the other shards only once its own holds more than its share of the bound; it counts its
// object before the check and takes the count back to wait, so the count exceeds the bound by
// at most the number of dropping threads. The finaliser thread never waits, nobody waits once the
// exit sequence has begun, and a throttled thread gives up when the finaliser has not finished a
// single object for a second (a finaliser blocked, perhaps on a lock the dropping thread holds:
// slow, but never a deadlock).
//
// The start. The collector is made when the library loads. If the finaliser thread cannot
// be started (no memory, no threads), the object is finalised on the releasing thread and
// the start is tried again with the next one.
//
// Waiting. WaitForPendingFinalizers waits for the batches that hold what is pending at the
// call: the batch being finalised and, if the list is not empty, the next one, which will
// take all of it. So it returns while other threads keep dropping.
//
// Shutdown order. The finaliser thread starts on the first object that needs finalising,
// and right then registers shutdownAtExit with std::atexit. The C++ runtime runs atexit
// functions and the destructors of static objects in one sequence, in reverse order of
// registration (or of completed construction). So at exit:
//   1. static objects constructed after the thread started are destroyed;
//   2. shutdownAtExit runs: it closes the list, so every later drop is finalised on its own
//      thread; the finaliser thread finalises what was queued before, including objects
//      those finalisers drop, and stops; it is joined. However many threads keep
//      dropping, this ends;
//   3. static objects constructed before the thread started are destroyed - among them
//      the process-wide objects of other libraries that finalisers use (the application
//      and its hospice, the type map), which are made when their libraries load.
// Objects that become unreachable after step 2 begins (from static destructors, or from
// threads still running) are finalised and destroyed at once on the releasing thread, so
// every object that is not suppressed is finalised exactly once. The collector itself, its
// counters and the type objects are never destroyed.
//
// A finaliser that calls exit() runs shutdownAtExit on the finaliser thread: it then
// finalises the rest of its batch and what was queued before, on that thread, and does not
// join itself.
#include "Collector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/GC.h>

#include "Counters.h"
#include "Demangle.h"
#include "PinFrames.h"
#include "PinRegistry.h"

namespace host {

// Every drop that queues an object reads it, and the hospice for every record it places.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool detail::t_isFinalizerThread = false;

namespace {

// How often the finaliser takes finished objects off the pending count.
constexpr std::int64_t kFlushEvery = 64;
// A throttled thread re-checks the finaliser's progress this often, and stops waiting after
// this long without any.
constexpr auto kStallCheck = std::chrono::milliseconds(50);
constexpr auto kStallTimeout = std::chrono::seconds(1);
// How long the finaliser naps, having finished a batch and found nothing more, before it
// sleeps until woken.
constexpr auto kNap = std::chrono::milliseconds(1);

// The head of a closed list: no object lives there, it is never dereferenced.
alignas(implementation::Object) constinit unsigned char s_closedTag[sizeof(void*)] = {};

implementation::Object* closedList() noexcept {
    return reinterpret_cast<implementation::Object*>(s_closedTag);
}

// The count at which throttled droppers go on.
std::int64_t resumeLevel(std::int64_t bound) noexcept {
    return bound - std::max<std::int64_t>(1, bound / 4);
}

std::int64_t boundFromEnvironment() noexcept {
    const char* text = std::getenv("HOST_GC_MAX_PENDING");
    if (text == nullptr || *text == '\0') {
        return detail::Collector::kDefaultPendingBound;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || value < 1) {
        return detail::Collector::kDefaultPendingBound;
    }
    return value;
}

// One line on stderr; still one line (without the details) when even that runs out of memory.
void reportFinalizeFailure(const implementation::Object& object, const char* kind,
                           const Exception* host, const char* native) noexcept {
    try {
        const std::string type = detail::readableName(typeid(object));
        std::string what = kind;
        if (host != nullptr) {
            what += " (" + host->Message().ToUtf8() + ")";
        } else if (native != nullptr) {
            what += std::string(" (") + native + ")";
        }
        std::fprintf(stderr, "host runtime: Finalize() of %s threw %s; the object is destroyed\n",
                     type.c_str(), what.c_str());
    } catch (...) {
        std::fprintf(stderr, "host runtime: Finalize() threw %s; the object is destroyed\n", kind);
    }
}

// The calling thread's queue shard plus one, zero before its first drop.
[[gnu::tls_model("initial-exec")]] constinit thread_local std::uint32_t t_queueShard = 0;
constinit std::atomic<std::uint32_t> s_nextQueueShard{0};

// The collector's storage: its address is a constant, so reaching the collector costs no
// load and no initialisation guard on the drop path.
alignas(
    detail::Collector) constinit unsigned char s_collectorStorage[sizeof(detail::Collector)] = {};

// Made when the library loads, before any object can be dropped: first among the library's
// static objects, and libraries that use this one are initialised after it.
struct CollectorAtLoad {
    CollectorAtLoad() noexcept { detail::Collector::makeAtLoad(); }
};
[[gnu::init_priority(101)]] CollectorAtLoad s_collectorAtLoad;

// instance() without the call: it is exported, so calls to it go through the GOT.
detail::Collector& theCollector() noexcept {
    return *std::launder(reinterpret_cast<detail::Collector*>(s_collectorStorage));
}

} // namespace

namespace detail {

void ObjectAccess::unreachable(implementation::Object* object) noexcept {
    if (deferIfPinned(object)) {
        return; // a call on this thread still uses it; its pin frame ends it later
    }
    if (object->m_finalizeSuppressed.load(std::memory_order_relaxed)) {
        delete object;
        return;
    }
    theCollector().enqueue(object);
}

Collector& Collector::instance() noexcept {
    return theCollector();
}

void Collector::makeAtLoad() noexcept {
    // Built in static storage (making it allocates nothing and cannot fail), never destroyed.
    new (s_collectorStorage) Collector;
}

Collector::Collector() noexcept {
    applyBound(boundFromEnvironment());
}

void Collector::applyBound(std::int64_t bound) noexcept {
    constexpr auto kShards = static_cast<std::int64_t>(kQueueShards);
    // Looking every 16th drop leaves 15 unlooked drops per shard, twice over: a look reads each
    // other shard once, and that shard's drops after the read and before its own next look,
    // and again after that look, may both be unseen by the other shards' looks. Room for them
    // is left below the bound. Small bounds are looked at on every drop.
    constexpr std::int64_t kLookEvery = 16;
    const std::int64_t mask = bound >= 16 * kLookEvery * kShards ? kLookEvery - 1 : 0;
    const std::int64_t unlooked = 2 * mask * kShards;
    const std::int64_t share = bound / (2 * kShards);
    m_bound.store(bound, std::memory_order_relaxed);
    m_share.store(share, std::memory_order_relaxed);
    m_shardShare.store(share, std::memory_order_relaxed);
    m_checkMask.store(mask, std::memory_order_relaxed);
    m_halfAt.store(bound / 2 - unlooked, std::memory_order_relaxed);
    m_throttleAt.store(bound - unlooked, std::memory_order_relaxed);
}

// Threads get their shards in turn, so that threads started together drop onto different ones.
// Inline in the drop path: no call, so the drop path needs no frame.
Collector::Shard& Collector::threadShard() noexcept {
    std::uint32_t shard = t_queueShard;
    if (shard == 0) [[unlikely]] {
        shard = s_nextQueueShard.fetch_add(1, std::memory_order_relaxed) % kQueueShards + 1;
        t_queueShard = shard;
    }
    return m_shards[shard - 1];
}

// Every count in before every count out: counts that grow while the shards are read then make
// the sum smaller than the pending count at the end of the reading, never larger.
std::int64_t Collector::pending() const noexcept {
    std::int64_t total = 0;
    for (const Shard& shard : m_shards) {
        total += shard.dropped.load(std::memory_order_acquire);
    }
    for (const Shard& shard : m_shards) {
        total -= shard.done.load(std::memory_order_acquire);
    }
    return total + m_localPending.load(std::memory_order_relaxed);
}

// The other way round, for the bound: every count out before every count in, so that the sum
// is never less than what was pending at the start of the reading (a sum that missed a burst of
// counts out would let droppers past the bound).
std::int64_t Collector::pendingAtLeast() const noexcept {
    std::int64_t total = m_localPending.load(std::memory_order_relaxed);
    for (const Shard& shard : m_shards) {
        total -= shard.done.load(std::memory_order_acquire);
    }
    for (const Shard& shard : m_shards) {
        total += shard.dropped.load(std::memory_order_acquire);
    }
    return total;
}

bool Collector::anyQueued() const noexcept {
    return std::any_of(m_shards.begin(), m_shards.end(), [](const Shard& shard) {
        return shard.head.load(std::memory_order_seq_cst) != nullptr;
    });
}

void Collector::setPendingBound(std::int64_t bound) noexcept {
    applyBound(std::max<std::int64_t>(1, bound));
    { std::lock_guard lock(m_mutex); }
    m_belowBound.notify_all(); // a raised bound may let throttled threads go
}

// ---- Dropping threads ---------------------------------------------------------------------

bool Collector::push(implementation::Object* object, Shard& shard) noexcept {
    implementation::Object* head = shard.head.load(std::memory_order_relaxed);
    do {
        if (head == closedList()) {
            return false;
        }
        object->m_nextPending = head;
    } while (!shard.head.compare_exchange_weak(head, object, std::memory_order_seq_cst,
                                               std::memory_order_relaxed));
    // Only a push onto an empty list can find the finaliser asleep: it sleeps only after
    // seeing every list empty, and checks them again after announcing it.
    if (head == nullptr && m_sleeping.load(std::memory_order_seq_cst)) {
        wakeFinalizer();
    }
    return true;
}

// The object is counted in its shard: pushed, or finalised here once the list has closed.
void Collector::enqueueCounted(implementation::Object* object, Shard& shard) noexcept {
    if (push(object, shard)) [[likely]] {
        return;
    }
    shard.done.fetch_add(1, std::memory_order_relaxed); // closed meanwhile
    finalizeAndDestroy(object);
}

// The drop path: one test of the thread, one of the state, the count and the push onto the
// thread's shard. Everything else (the finaliser's own drops, the start, the exit, the look at
// the other shards and throttling) is out of line.
void Collector::enqueue(implementation::Object* object) noexcept {
    if (detail::t_isFinalizerThread && m_localOpen) [[unlikely]] {
        object->m_nextPending = m_local;
        m_local = object;
        m_localPending.store(m_localPending.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
        return;
    }
    if (m_state.load(std::memory_order_acquire) != State::Running) [[unlikely]] {
        enqueueNotRunning(object);
        return;
    }
    // Counted first and taken back to wait: each thread holds at most one count beyond the
    // bound, and the count and the push share the shard's line.
    Shard& shard = threadShard();
    const std::int64_t before = shard.dropped.fetch_add(1, std::memory_order_relaxed);
    // Above its share, a shard looks only every m_checkMask + 1 drops: the others push here.
    if (before - shard.done.load(std::memory_order_relaxed) >=
            m_shardShare.load(std::memory_order_relaxed) &&
        (before & m_checkMask.load(std::memory_order_relaxed)) == 0) [[unlikely]] {
        enqueueAboveShare(object, shard, before);
        return;
    }
    enqueueCounted(object, shard);
}

[[gnu::noinline]] void Collector::enqueueNotRunning(implementation::Object* object) noexcept {
    State state = m_state.load(std::memory_order_acquire);
    if (state == State::NotStarted) {
        state = start();
    }
    if (state != State::Running) {
        finalizeAndDestroy(object); // no finaliser thread: finalised here
        return;
    }
    Shard& shard = threadShard();
    // A look at every shard, whatever the count: the start and the exit are rare.
    (void)shard.dropped.fetch_add(1, std::memory_order_relaxed);
    enqueueAboveShare(object, shard, 0);
}

// Counted in a shard that held its share of the bound or more (`before`: the shard's drops
// before this one): the sum of every shard, looked at every m_checkMask + 1 drops, says whether the
// bound is reached (summing on every drop would read every other shard's line each time). If
// it is, takes the count back, waits, and counts again.
[[gnu::noinline]] void Collector::enqueueAboveShare(implementation::Object* object, Shard& shard,
                                                    std::int64_t before) noexcept {
    // A shard counts at most m_checkMask drops between two looks.
    if ((before & m_checkMask.load(std::memory_order_relaxed)) != 0) {
        enqueueCounted(object, shard); // (the drop path checks this before it calls)
        return;
    }
    // Below half the bound, the shards under their share can add the other half without a
    // look. From there on every drop looks.
    if (m_shardShare.load(std::memory_order_relaxed) != 0) {
        if (pendingAtLeast() <= m_halfAt.load(std::memory_order_relaxed)) {
            enqueueCounted(object, shard);
            return;
        }
        m_shardShare.store(0, std::memory_order_relaxed);
    }
    // The sum includes this object: the bound is reached when the others reach it.
    while (pendingAtLeast() > m_throttleAt.load(std::memory_order_relaxed)) {
        shard.done.fetch_add(1, std::memory_order_relaxed);
        const bool waited = throttle();
        shard.dropped.fetch_add(1, std::memory_order_relaxed);
        if (!waited) {
            break;
        }
    }
    enqueueCounted(object, shard);
}

Collector::State Collector::start() noexcept {
    std::lock_guard lock(m_mutex);
    const State state = m_state.load(std::memory_order_relaxed);
    if (state != State::NotStarted) {
        return state;
    }
    if (!m_exitRegistered) {
        if (std::atexit(&Collector::shutdownAtExit) != 0) {
            return State::NotStarted; // finalised where released; tried again next time
        }
        m_exitRegistered = true;
    }
    try {
        m_thread = new std::thread([this] { run(); });
    } catch (...) {
        return State::NotStarted; // no memory or no thread: as above
    }
    m_state.store(State::Running, std::memory_order_release);
    return State::Running;
}

void Collector::requestReclamation() noexcept {
    State state = m_state.load(std::memory_order_acquire);
    if (state == State::NotStarted) {
        state = start();
    }
    if (state == State::Running) {
        wakeFinalizer(); // a sleeping finaliser goes back to sleep with a deadline
    }
}

void Collector::wakeFinalizer() noexcept {
    {
        std::lock_guard lock(m_mutex);
        if (m_napping) {
            m_napping = false;
        } else if (m_sleeping.load(std::memory_order_relaxed)) {
            m_sleeping.store(false, std::memory_order_relaxed);
        } else {
            return;
        }
    }
    m_work.notify_one();
}

// Waits until the finaliser has brought the pending count down to the resume level. False
// when the caller should not wait at all: the exit has begun, or the finaliser is stuck.
bool Collector::throttle() noexcept {
    std::int64_t seen = m_finished.load(std::memory_order_relaxed);
    if (seen == m_stalledAt.load(std::memory_order_relaxed)) {
        return false; // still stuck where a throttled thread gave up on it
    }
    const std::int64_t resume = resumeLevel(pendingBound());
    bool waited = true;
    m_throttled.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock lock(m_mutex);
        endNap();
        auto lastProgress = std::chrono::steady_clock::now();
        while (pending() > resume) {
            if (m_state.load(std::memory_order_relaxed) != State::Running) {
                waited = false;
                break;
            }
            m_belowBound.wait_for(lock, kStallCheck);
            const std::int64_t finished = m_finished.load(std::memory_order_relaxed);
            const auto now = std::chrono::steady_clock::now();
            if (finished != seen) {
                seen = finished;
                lastProgress = now;
            } else if (now - lastProgress >= kStallTimeout) {
                m_stalledAt.store(finished, std::memory_order_relaxed);
                waited = false;
                break;
            }
        }
    }
    m_throttled.fetch_sub(1, std::memory_order_relaxed);
    return waited;
}

// ---- The finaliser thread -----------------------------------------------------------------

void Collector::run() noexcept {
    detail::t_isFinalizerThread = true;
    m_localOpen = true;
    bool finishedBatch = false;
    while (takeBatch(finishedBatch)) {
        finalizeBatch();
        endBatch();
        finishedBatch = true;
    }
    m_localOpen = false;
}

// Reports the batch just finished, then takes the next one into m_batch: every list, or once
// the exit has begun what was queued before it; false when there is nothing left to do.
bool Collector::takeBatch(bool finishedBatch) noexcept {
    flushPending(); // so that the pending count is exact whenever a batch is reported done
    std::unique_lock lock(m_mutex);
    m_finalizing = false;
    if (finishedBatch) {
        ++m_batchesDone;
        m_batchDone.notify_all();
    }
    bool mayNap = finishedBatch;
    for (;;) {
        if (m_exitRequested) {
            m_batch = std::exchange(m_finalBatch, Lists{});
            const bool last = std::any_of(m_batch.begin(), m_batch.end(),
                                          [](const implementation::Object* list) { return list; });
            if (last) {
                ++m_batchesTaken;
                m_finalizing = true;
            }
            return last;
        }
        if (m_forkPending) [[unlikely]] {
            m_work.wait(lock, [this] { return !m_forkPending || m_exitRequested; });
            continue;
        }
        // The lists are closed only under the lock, with m_exitRequested: never here.
        bool taken = false;
        for (std::size_t s = 0; s < kQueueShards; ++s) {
            std::atomic<implementation::Object*>& head = m_shards[s].head;
            if (head.load(std::memory_order_relaxed) != nullptr) {
                m_batch[s] = head.exchange(nullptr, std::memory_order_acquire);
                taken = true;
            }
        }
        if (taken) {
            ++m_batchesTaken;
            m_finalizing = true;
            return true;
        }
        // Resources waiting for other threads' pins to go: one pass now, and while some
        // still wait, the sleep below ends after kReclaimInterval for the next one.
        bool reclaiming = false;
        if (resourcesWaiting()) {
            m_finalizing = true;
            lock.unlock();
            (void)releaseUnpinnedResources();
            lock.lock();
            m_finalizing = false;
            if (m_forkPending) {
                m_batchDone.notify_all();
            }
            reclaiming = resourcesWaiting();
            if (m_exitRequested || anyQueued()) {
                continue;
            }
        }
        // A nap first. Threads that drop objects meanwhile do not wake a napping finaliser
        // (it has not said that it sleeps), so a steady stream of drops costs them no wake-up
        // per batch, and the nap's end takes what came as one batch. Whoever waits for the
        // finaliser (WaitForPendingFinalizers, throttled threads, the exit) ends the nap.
        if (mayNap && !reclaiming) {
            mayNap = false;
            m_napping = true;
            m_work.wait_for(lock, kNap, [this] { return !m_napping || m_exitRequested; });
            m_napping = false;
            continue;
        }
        m_sleeping.store(true, std::memory_order_seq_cst);
        if (anyQueued() || m_forkPending) {
            m_sleeping.store(false, std::memory_order_relaxed);
            continue;
        }
        const auto awake = [this] {
            return !m_sleeping.load(std::memory_order_relaxed) || m_exitRequested;
        };
        if (reclaiming) {
            m_work.wait_for(lock, kReclaimInterval, awake);
        } else {
            m_work.wait(lock, awake);
        }
        m_sleeping.store(false, std::memory_order_relaxed);
    }
}

// Caller holds m_mutex.
void Collector::endNap() noexcept {
    if (m_napping) {
        m_napping = false;
        m_work.notify_one();
    }
}

// Finalises the lists of m_batch one after another, taking each out as it begins (so that a
// Finalize() that calls exit() can finish the rest, drainOnThisThread).
void Collector::finalizeBatch() noexcept {
    for (std::size_t s = 0; s < kQueueShards; ++s) {
        implementation::Object* list = std::exchange(m_batch[s], nullptr);
        // A list is newest first: reversed, a thread's objects are finalised in the order it
        // dropped them.
        implementation::Object* oldestFirst = nullptr;
        while (list != nullptr) {
            implementation::Object* next = list->m_nextPending;
            list->m_nextPending = oldestFirst;
            oldestFirst = list;
            list = next;
        }
        if (oldestFirst != nullptr) {
            m_current = oldestFirst;
            m_currentShard = s;
            finalizeCurrentAndLocal();
        }
    }
}

// Inlined into the finaliser's loop.
void Collector::finalizeOne(implementation::Object* object) noexcept {
    // The finaliser's own reference: a handle to the object made and dropped inside
    // Finalize() must not end the object a second time.
    object->m_references.store(1, std::memory_order_relaxed);
    // Finalised once: if Finalize() makes the object reachable again, it is destroyed
    // without a second Finalize() unless Finalize() re-registers it.
    object->m_finalizeSuppressed.store(true, std::memory_order_relaxed);
    try {
        object->Finalize();
    } catch (const Exception& exception) {
        reportFinalizeFailure(*object, "a host exception", &exception, nullptr);
    } catch (const std::exception& exception) {
        reportFinalizeFailure(*object, "a native exception", nullptr, exception.what());
    } catch (...) {
        reportFinalizeFailure(*object, "an exception", nullptr, nullptr);
    }
    object->m_finalized = true;
    if (object->m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete object;
    }
}

void Collector::finalizeCurrentAndLocal() noexcept {
    // The finished count in a register: only this thread writes it. (A Finalize() that calls
    // exit() finalises the rest here too, in a nested call, and never returns to this one.)
    std::int64_t finished = m_finished.load(std::memory_order_relaxed);
    std::int64_t flushAt = m_flushed + kFlushEvery;
    for (;;) {
        // What the last finaliser dropped goes first: it belongs to the object just finalised.
        implementation::Object* object = m_local;
        std::size_t source = kLocalSource;
        if (object != nullptr) {
            m_local = object->m_nextPending;
        } else {
            object = m_current;
            if (object == nullptr) {
                return;
            }
            m_current = object->m_nextPending;
            source = m_currentShard;
        }
        // The link is left as it is: a queue writes it before it links the object again.
        finalizeOne(object);
        ++m_unflushed[source];
        m_finished.store(++finished, std::memory_order_relaxed);
        if (finished >= flushAt) [[unlikely]] {
            flushPending();
            flushAt = m_flushed + kFlushEvery;
        }
    }
}

// The batch's finalisations are done: what was registered to run now runs, in the order of
// registration, and what those calls drop is finalised with the batch.
void Collector::endBatch() noexcept {
    while (m_batchEndCount != 0) {
        const BatchEnd end = m_batchEnd[0];
        for (std::size_t i = 1; i < m_batchEndCount; ++i) {
            m_batchEnd[i - 1] = m_batchEnd[i];
        }
        --m_batchEndCount;
        end.call(end.context);
        finalizeCurrentAndLocal();
    }
}

bool Collector::callAtBatchEnd(BatchEndCall call, void* context) noexcept {
    if (!detail::t_isFinalizerThread || !m_localOpen || m_batchEndCount == kBatchEndCalls) {
        return false;
    }
    m_batchEnd[m_batchEndCount++] = BatchEnd{call, context};
    return true;
}

void Collector::cancelBatchEndCall(BatchEndCall call, void* context) noexcept {
    if (!detail::t_isFinalizerThread) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_batchEndCount; ++i) {
        if (m_batchEnd[i].call != call || m_batchEnd[i].context != context) {
            m_batchEnd[kept++] = m_batchEnd[i];
        }
    }
    m_batchEndCount = kept;
}

void Collector::flushPending() noexcept {
    const std::int64_t finished = m_finished.load(std::memory_order_relaxed);
    if (finished == m_flushed) {
        return;
    }
    m_flushed = finished;
    for (std::size_t s = 0; s < kQueueShards; ++s) {
        if (const std::int64_t unflushed = std::exchange(m_unflushed[s], 0)) {
            m_shards[s].done.fetch_add(unflushed, std::memory_order_seq_cst);
        }
    }
    if (const std::int64_t unflushed = std::exchange(m_unflushed[kLocalSource], 0)) {
        m_localPending.store(m_localPending.load(std::memory_order_relaxed) - unflushed,
                             std::memory_order_seq_cst);
    }
    // Far enough below the bound again: drops below their share need no look.
    if (m_shardShare.load(std::memory_order_relaxed) == 0 && pending() < pendingBound() / 4) {
        m_shardShare.store(m_share.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    if (m_throttled.load(std::memory_order_seq_cst) > 0 &&
        pending() <= resumeLevel(pendingBound())) {
        { std::lock_guard lock(m_mutex); }
        m_belowBound.notify_all();
    }
}

void Collector::waitForPending() {
    if (detail::t_isFinalizerThread) {
        return; // waiting here would wait for ourselves
    }
    if (m_state.load(std::memory_order_acquire) == State::NotStarted && anyQueued()) [[unlikely]] {
        (void)start(); // objects queued before a fork, in the child
    }
    std::unique_lock lock(m_mutex);
    // Batches are taken under this lock: what is queued now is all in the next one.
    const bool queued = m_exitRequested
                            ? std::any_of(m_finalBatch.begin(), m_finalBatch.end(),
                                          [](const implementation::Object* list) { return list; })
                            : anyQueued();
    const std::int64_t target = m_batchesTaken + (queued ? 1 : 0);
    if (queued) {
        endNap();
    }
    m_batchDone.wait(lock, [&] {
        return m_batchesDone >= target || m_state.load(std::memory_order_relaxed) == State::Stopped;
    });
}

// ---- Exit ---------------------------------------------------------------------------------

void Collector::shutdownAtExit() noexcept {
    Collector& collector = instance();
    if (collector.m_state.load(std::memory_order_acquire) == State::NotStarted &&
        collector.anyQueued()) {
        (void)collector.start(); // a forked child's queue, finalised as any other at exit
    }
    {
        std::lock_guard lock(collector.m_mutex);
        if (collector.m_state.load(std::memory_order_relaxed) != State::Running) {
            return;
        }
        for (std::size_t s = 0; s < kQueueShards; ++s) {
            collector.m_finalBatch[s] =
                collector.m_shards[s].head.exchange(closedList(), std::memory_order_acq_rel);
        }
        collector.m_exitRequested = true;
        collector.m_state.store(State::Closed, std::memory_order_release);
    }
    collector.m_work.notify_all();
    collector.m_belowBound.notify_all();
    if (detail::t_isFinalizerThread) {
        collector.drainOnThisThread();
        return;
    }
    collector.m_thread->join();
    delete collector.m_thread;
    collector.m_thread = nullptr;
    {
        std::lock_guard lock(collector.m_mutex);
        collector.m_state.store(State::Stopped, std::memory_order_release);
    }
    collector.m_batchDone.notify_all();
}

// exit() from a finaliser: finish the batch it interrupted, then what was queued before.
void Collector::drainOnThisThread() noexcept {
    finalizeCurrentAndLocal();
    finalizeBatch(); // the lists of the interrupted batch not yet begun
    {
        std::lock_guard lock(m_mutex);
        m_batch = std::exchange(m_finalBatch, Lists{});
    }
    finalizeBatch();
    endBatch();
    flushPending();
    m_localOpen = false;
    {
        std::lock_guard lock(m_mutex);
        m_state.store(State::Stopped, std::memory_order_release);
    }
    m_batchDone.notify_all();
}

void Collector::finalizeAndDestroy(implementation::Object* object) noexcept {
    finalizeOne(object);
}

} // namespace detail

void GC::SuppressFinalize(const Object& object) noexcept {
    if (implementation::Object* target = object.get()) {
        SuppressFinalize(*target);
    }
}

void GC::SuppressFinalize(implementation::Object& object) noexcept {
    object.m_finalizeSuppressed.store(true, std::memory_order_relaxed);
}

void GC::ReRegisterForFinalize(const Object& object) noexcept {
    if (implementation::Object* target = object.get()) {
        ReRegisterForFinalize(*target);
    }
}

void GC::ReRegisterForFinalize(implementation::Object& object) noexcept {
    object.m_finalizeSuppressed.store(false, std::memory_order_relaxed);
}

void GC::WaitForPendingFinalizers() {
    detail::Collector::instance().waitForPending();
}

std::int64_t GC::MaxPendingFinalizers() noexcept {
    return detail::Collector::instance().pendingBound();
}

void GC::SetMaxPendingFinalizers(std::int64_t bound) noexcept {
    detail::Collector::instance().setPendingBound(bound);
}

bool detail::callAtFinalizerBatchEnd(void (*call)(void*) noexcept, void* context) noexcept {
    return detail::Collector::instance().callAtBatchEnd(call, context);
}

void detail::cancelFinalizerBatchEnd(void (*call)(void*) noexcept, void* context) noexcept {
    detail::Collector::instance().cancelBatchEndCall(call, context);
}

std::int64_t GC::ObjectsCreated() noexcept {
    return detail::counters::total(detail::counters::Kind::Created);
}
std::int64_t GC::ObjectsDisposed() noexcept {
    return detail::counters::total(detail::counters::Kind::Disposed);
}
std::int64_t GC::ObjectsFinalized() noexcept {
    return detail::counters::total(detail::counters::Kind::Finalized);
}
std::int64_t GC::ObjectsPending() noexcept {
    return detail::Collector::instance().pending();
}

} // namespace host
