// fork(): the runtime's state made whole in the child, which has only the forking thread.
//
// Before the fork the finaliser thread is let finish the batch or the pass over waiting
// releases it is in (for at most kForkWait: a finaliser blocked on a lock the forking thread
// holds must not hang the fork), and is held between batches; then the collector's lock and
// the locks of the pin registry and of the counters are taken, so that the child copies a
// queue, a registry and counters that no thread is changing. In the parent everything goes
// on as before. In the child the locks and condition variables are made anew (the parent's
// may be held, or waited on, by threads the child does not have), the registry and the
// counters list the forking thread alone, the counts are those of the queue and of the
// waiting list, and the finaliser thread is started again on first need: the next object
// queued, a wait for finalisers, the exit.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include <interfaceapi/host/GC.h>

#include "Collector.h"
#include "Counters.h"
#include "PinRegistry.h"

namespace host::detail {

namespace {

constexpr auto kForkWait = std::chrono::seconds(1);

// In a child, the parent's finaliser thread object: never destroyed (that would end the
// process, as for any thread never joined), and kept reachable rather than leaked.
std::thread* s_parentsFinalizer = nullptr;

void prepareFork() noexcept {
    Collector::instance().prepareFork();
    prepareRegistryFork();
    counters::prepareFork();
}

void afterForkInParent() noexcept {
    counters::afterForkInParent();
    registryAfterForkInParent();
    Collector::instance().afterForkInParent();
}

void afterForkInChild() noexcept {
    counters::afterForkInChild();
    registryAfterForkInChild();
    Collector::instance().afterForkInChild();
}

// Registered when the library loads, before any thread of the runtime exists.
struct ForkHandlersAtLoad {
    ForkHandlersAtLoad() noexcept {
        // Refused only for want of memory; fork then stays as unsafe as without the runtime.
        (void)pthread_atfork(&prepareFork, &afterForkInParent, &afterForkInChild);
    }
};
ForkHandlersAtLoad s_forkHandlers;

} // namespace

void Collector::prepareFork() noexcept {
    m_mutex.lock();
    if (t_isFinalizerThread || m_state.load(std::memory_order_relaxed) != State::Running) {
        return; // a fork from a finaliser: its own batch is where it was
    }
    m_forkPending = true;
    std::unique_lock lock(m_mutex, std::adopt_lock);
    m_batchDone.wait_for(lock, kForkWait, [this] { return !m_finalizing; });
    lock.release(); // held across the fork
}

void Collector::afterForkInParent() noexcept {
    m_forkPending = false;
    m_mutex.unlock();
    m_work.notify_all();
}

void Collector::afterForkInChild() noexcept {
    // The parent's lock is held by this thread; its condition variables may have waiters
    // that do not exist here. Both are made anew, over the old ones.
    new (&m_mutex) std::mutex;
    new (&m_work) std::condition_variable;
    new (&m_batchDone) std::condition_variable;
    new (&m_belowBound) std::condition_variable;
    m_forkPending = false;
    m_finalizing = false;
    const State state = m_state.load(std::memory_order_relaxed);
    if (state == State::Running) {
        s_parentsFinalizer = std::exchange(m_thread, nullptr);
        m_state.store(State::NotStarted, std::memory_order_relaxed);
    }
    m_sleeping.store(false, std::memory_order_relaxed);
    m_napping = false;
    m_throttled.store(0, std::memory_order_relaxed);
    m_stalledAt.store(-1, std::memory_order_relaxed);
    m_batchesTaken = 0;
    m_batchesDone = 0;
    m_localOpen = false;
    m_current = nullptr;
    m_local = nullptr;
    m_batchEndCount = 0;
    // Pending: what the queue's shards hold, and nothing else. A thread of the parent that
    // had counted an object and not yet queued it does not exist here.
    if (state == State::Running || state == State::NotStarted) { // the lists are not closed
        for (Shard& shard : m_shards) {
            std::int64_t queued = 0;
            for (implementation::Object* object = shard.head.load(std::memory_order_relaxed);
                 object != nullptr; object = object->m_nextPending) {
                ++queued;
            }
            shard.dropped.store(queued, std::memory_order_relaxed);
            shard.done.store(0, std::memory_order_relaxed);
        }
        m_localPending.store(0, std::memory_order_relaxed);
        m_unflushed = {};
        m_batch = {};
    }
    m_flushed = m_finished.load(std::memory_order_relaxed);
}

} // namespace host::detail
