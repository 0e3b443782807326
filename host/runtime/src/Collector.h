// The collector: the finaliser queue, the one finaliser thread, back-pressure and exit.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include <interfaceapi/host/Object.h>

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
    // Objects queued or being finalised: the sum of the shards' counts and the finaliser's own.
    std::int64_t pending() const noexcept;
    void setPendingBound(std::int64_t bound) noexcept;

    // The queue is sharded: each dropping thread pushes onto, and counts in, the shard that it
    // was given on its first drop, so that threads dropping at once do not share a line. Eight:
    // with more, each shard's share of the bound (below which its drops sum nothing) shrinks,
    // and a thread dropping alone pays for sums sooner (16 shards cost one thread's drop 9
    // instructions more, measured, for no gain at 8 threads).
    static constexpr std::size_t kQueueShards = 8;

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

    // One shard of the queue, on a line of its own: its list, and two counts that only grow,
    // so that a sum over the shards never shows more than was pending at its end: objects
    // counted in (dropped), and objects counted out (finalised, or taken back to wait).
    struct alignas(64) Shard {
        std::atomic<implementation::Object*> head{nullptr}; // newest first
        std::atomic<std::int64_t> dropped{0};
        std::atomic<std::int64_t> done{0};
    };
    using Lists = std::array<implementation::Object*, kQueueShards>;

    Collector() noexcept;

    // Dropping threads.
    [[gnu::always_inline]] inline Shard& threadShard() noexcept;
    void enqueueNotRunning(implementation::Object* object) noexcept;
    [[gnu::always_inline]] inline void enqueueCounted(implementation::Object* object,
                                                      Shard& shard) noexcept;
    void enqueueAboveShare(implementation::Object* object, Shard& shard,
                           std::int64_t before) noexcept;
    void applyBound(std::int64_t bound) noexcept;
    State start() noexcept;
    [[gnu::always_inline]] inline bool push(implementation::Object* object, Shard& shard) noexcept;
    void wakeFinalizer() noexcept;
    bool throttle() noexcept;
    bool anyQueued() const noexcept;
    std::int64_t pendingAtLeast() const noexcept;

    // The finaliser thread.
    void run() noexcept;
    bool takeBatch(bool finishedOne) noexcept;
    void endNap() noexcept;
    void finalizeBatch() noexcept;
    void finalizeCurrentAndLocal() noexcept;
    [[gnu::always_inline]] static inline void finalizeOne(implementation::Object* object) noexcept;
    void flushPending() noexcept;
    void endBatch() noexcept;

    // Exit.
    static void shutdownAtExit() noexcept;
    void drainOnThisThread() noexcept;

    // What every drop reads, in one line that drops do not write.
    alignas(64) std::atomic<State> m_state{State::NotStarted};
    std::atomic<bool> m_sleeping{false}; // the finaliser waits for m_work
    std::atomic<std::int64_t> m_bound{kDefaultPendingBound};
    // A shard's count below which a drop needs no look at the other shards: a share of half
    // the bound, so that all shards below it hold half the bound at most; zero once the sum
    // has come near the bound, so that every drop looks. Back to the share once the finaliser
    // has brought the sum below a quarter of the bound.
    std::atomic<std::int64_t> m_shardShare{0};
    std::atomic<std::int64_t> m_share{0};
    // A drop that looks sums the shards only every m_checkMask + 1 drops of its shard; with
    // what every shard may add between two looks taken off, the sum is held to m_halfAt while
    // the share applies and to m_throttleAt (where droppers wait) near the bound.
    std::atomic<std::int64_t> m_checkMask{0};
    std::atomic<std::int64_t> m_halfAt{0};
    std::atomic<std::int64_t> m_throttleAt{0};

    // What drops write: the list and count of the dropping thread's shard.
    std::array<Shard, kQueueShards> m_shards{};

    alignas(64) std::atomic<int> m_throttled{0}; // dropping threads waiting in throttle()
    std::atomic<std::int64_t> m_stalledAt{-1};   // m_finished when a throttled thread gave up

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_work;       // the finaliser: objects queued, or the exit began
    std::condition_variable m_batchDone;  // WaitForPendingFinalizers
    std::condition_variable m_belowBound; // throttled droppers
    std::int64_t m_batchesTaken = 0;
    std::int64_t m_batchesDone = 0;
    Lists m_finalBatch{}; // what was queued when the exit began
    bool m_exitRequested = false;
    bool m_napping = false; // the finaliser naps after a batch: droppers do not wake it
    bool m_exitRegistered = false;
    bool m_forkPending = false; // a fork waits: the finaliser takes no new work
    bool m_finalizing = false;  // the finaliser is inside a batch or a pass over what waits
    std::thread* m_thread = nullptr;

    // Written by the finaliser thread only.
    alignas(64) std::atomic<std::int64_t> m_finished{0}; // objects finalised, for stall checks
    std::atomic<std::int64_t> m_localPending{0}; // of the finaliser's own drops, not finished
    std::int64_t m_flushed = 0; // of m_finished, how many are off the pending counts
    // Finished and not yet off the pending counts: per shard, and the finaliser's own last.
    std::array<std::int64_t, kQueueShards + 1> m_unflushed{};
    static constexpr std::size_t kLocalSource = kQueueShards;
    Lists m_batch{}; // the shards' lists taken as one batch and not yet begun, newest first
    implementation::Object* m_current = nullptr; // rest of the list being finalised, oldest first
    std::size_t m_currentShard = 0;              // the shard m_current came from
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
