// The collector: the finaliser queue, the one finaliser thread, back-pressure and exit.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <interfaceapi/host/Object.h>
#include <mutex>
#include <thread>

namespace host::detail {

using BatchEndCall = void (*)(void* context) noexcept;

class Collector {
public:
    // Pending objects above which droppers wait, unless HOST_GC_MAX_PENDING says otherwise.
    static constexpr std::int64_t kDefaultPendingBound = 64 * 1024;

    // The one instance, made when the library loads, before any other static object of the
    // library; never destroyed, so it works during static destruction too.
    static Collector& instance() noexcept;
    static void makeAtLoad() noexcept;

    // Queues an unreachable object for the finaliser thread, starting the thread on first
    // need. Lock-free and allocation-free after the start, except that a dropping thread
    // waits while too many objects are pending. Without a finaliser thread (it could not
    // be started, or the exit sequence has begun) the object is finalised and destroyed
    // on the calling thread instead.
    void enqueue(implementation::Object* object) noexcept;

    // Returns once every object pending at the call has been finalised, with what their
    // finalisers queued; objects dropped later by other threads are not waited for.
    void waitForPending();

    std::int64_t pendingBound() const noexcept { return m_bound.load(std::memory_order_relaxed); }
    std::int64_t pending() const noexcept { return m_pending.load(std::memory_order_relaxed); }
    void setPendingBound(std::int64_t bound) noexcept;

    // Runs Finalize() (reporting what it throws) and destroys the object, unless
    // Finalize() made it reachable again.
    static void finalizeAndDestroy(implementation::Object* object) noexcept;

    // On the finaliser thread: `call(context)` runs once the batch being finalised is done,
    // before it counts as finished. False elsewhere, or when kBatchEndCalls are registered.
    bool callAtBatchEnd(BatchEndCall call, void* context) noexcept;

    // A resource waits for a call on another thread to unpin its owner: the finaliser
    // thread, started if need be, looks every kReclaimInterval while any waits and releases
    // what no pin holds any longer (host/PinnedRelease.h).
    static constexpr std::chrono::milliseconds kReclaimInterval{2};
    void requestReclamation() noexcept;
    void cancelBatchEndCall(BatchEndCall call, void* context) noexcept;

    // fork() (Fork.cpp): before it, the finaliser thread is let finish what it is doing
    // and held between batches, with the collector's lock taken; after it, in the parent
    // everything goes on, and in the child, which has no finaliser thread, the locks are new,
    // the counts are those of the queue, and the thread starts again on first need.
    void prepareFork() noexcept;
    void afterForkInParent() noexcept;
    void afterForkInChild() noexcept;

private:
    enum class State { NotStarted, Running, Closed, Stopped };

    Collector() noexcept;

    // Dropping threads.
    void enqueueNotRunning(implementation::Object* object) noexcept;
    [[gnu::always_inline]] inline void enqueueCounted(implementation::Object* object) noexcept;
    void enqueueAboveBound(implementation::Object* object) noexcept;
    State start() noexcept;
    [[gnu::always_inline]] inline bool push(implementation::Object* object) noexcept;
    void wakeFinalizer() noexcept;
    bool throttle() noexcept;

    // The finaliser thread.
    void run() noexcept;
    implementation::Object* takeBatch(bool finishedOne) noexcept;
    void endNap() noexcept;
    void finalizeBatch(implementation::Object* batch) noexcept;
    void finalizeCurrentAndLocal() noexcept;
    [[gnu::always_inline]] static inline void finalizeOne(implementation::Object* object) noexcept;
    void flushPending() noexcept;
    void endBatch() noexcept;

    // Exit.
    static void shutdownAtExit() noexcept;
    void drainOnThisThread() noexcept;

    // What every drop touches, in one cache line: a dropping thread takes it once.
    alignas(64) std::atomic<implementation::Object*> m_head{nullptr}; // newest first
    std::atomic<std::int64_t> m_pending{0}; // queued or being finalised (GC::ObjectsPending)
    std::atomic<State> m_state{State::NotStarted};
    std::atomic<bool> m_sleeping{false}; // the finaliser waits for m_work
    std::atomic<std::int64_t> m_bound{kDefaultPendingBound};

    alignas(64) std::atomic<int> m_throttled{0}; // dropping threads waiting in throttle()
    std::atomic<std::int64_t> m_stalledAt{-1};   // m_finished when a throttled thread gave up

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_work;       // the finaliser: objects queued, or the exit began
    std::condition_variable m_batchDone;  // WaitForPendingFinalizers
    std::condition_variable m_belowBound; // throttled droppers
    std::int64_t m_batchesTaken = 0;
    std::int64_t m_batchesDone = 0;
    implementation::Object* m_finalBatch = nullptr; // what was queued when the exit began
    bool m_exitRequested = false;
    bool m_napping = false; // the finaliser naps after a batch: droppers do not wake it
    bool m_exitRegistered = false;
    bool m_forkPending = false; // a fork waits: the finaliser takes no new work
    bool m_finalizing = false;  // the finaliser is inside a batch or a pass over what waits
    std::thread* m_thread = nullptr;

    // Written by the finaliser thread only.
    alignas(64) std::atomic<std::int64_t> m_finished{0}; // objects finalised, for stall checks
    std::int64_t m_flushed = 0; // of m_finished, how many are off the pending count
    implementation::Object* m_current = nullptr; // rest of the batch being finalised, oldest first
    implementation::Object* m_local = nullptr;   // objects the finaliser thread itself dropped
    bool m_localOpen = false;                    // drops on the finaliser thread go to m_local
    struct BatchEnd {
        BatchEndCall call;
        void* context;
    };
    static constexpr std::size_t kBatchEndCalls = 8;
    std::array<BatchEnd, kBatchEndCalls> m_batchEnd{}; // what runs when the batch is done
    std::size_t m_batchEndCount = 0;
};

} // namespace host::detail
