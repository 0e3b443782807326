// The collector under load: droppers are throttled at the bound, and waiting for pending
// finalisers ends while other threads keep dropping.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

using Clock = std::chrono::steady_clock;

// Finalising takes a while, so dropping threads outrun the finaliser.
class Sluggish : public host::implementation::Object {
public:
    // Keeps a reference, so the counter must live until this object has been finalised.
    explicit Sluggish(std::atomic<std::int64_t>& finalized)
        : m_finalized(finalized) {}

protected:
    // Spins instead of sleeping, as a sleep of two microseconds may last far longer. The counter
    // needs no ordering: it is only a tally.
    void Finalize() override {
        const auto until = Clock::now() + std::chrono::microseconds(2);
        while (Clock::now() < until) {
        }
        m_finalized.fetch_add(1, std::memory_order_relaxed);
    }

private:
    std::atomic<std::int64_t>& m_finalized;
};

using SluggishHandle = host::Handle<Sluggish>;

// Threads that drop new objects as fast as they can until stopped, each noting the highest
// pending count it saw right after a drop.
class Droppers {
public:
    // The threads start inside the constructor and use the atomics through `this`. Those members
    // are initialised before the body runs.
    explicit Droppers(int threads) {
        for (int t = 0; t < threads; ++t) {
            m_threads.emplace_back([this] {
                std::int64_t highest = 0;
                // Relaxed is enough for the flag, since it carries no other data and the join in
                // stop() does the synchronising.
                while (!m_stop.load(std::memory_order_relaxed)) {
                    { const SluggishHandle dropped = host::gcnew<SluggishHandle>(m_finalized); }
                    // Counted after the handle has gone, so a thread held back by the bound does
                    // not add to the count until it is let go.
                    m_dropped.fetch_add(1, std::memory_order_relaxed);
                    highest = std::max(highest, host::GC::ObjectsPending());
                }
                std::int64_t seen = m_highest.load();
                // Raises the shared maximum without a lock. With 1900 stored and threads bringing
                // 2040 and 2050, if 2050 lands first the other exchange fails, reloads `seen` as
                // 2050 and the loop ends. A spurious failure just tries again.
                while (seen < highest && !m_highest.compare_exchange_weak(seen, highest)) {
                }
            });
        }
    }
    // Covers tests that leave early: destroying a std::thread that is still joinable would
    // terminate the process.
    ~Droppers() { stop(); }

    // Also waits until their objects, which count into this object, have been finalised.
    void stop() {
        // The order matters: flag, join, then wait. Waiting before the joins would miss objects
        // dropped afterwards, which still refer to m_finalized.
        m_stop.store(true);
        for (std::thread& thread : m_threads) {
            // A test calls stop() and the destructor calls it again; joining a thread twice would
            // throw.
            if (thread.joinable()) {
                thread.join();
            }
        }
        host::GC::WaitForPendingFinalizers();
    }
    std::int64_t dropped() const { return m_dropped.load(); }
    // Equals dropped() only after stop(); while the threads run, some dropped objects are still
    // pending.
    std::int64_t finalized() const { return m_finalized.load(); }
    std::int64_t highestPending() const { return m_highest.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_dropped{0};
    std::atomic<std::int64_t> m_finalized{0};
    std::atomic<std::int64_t> m_highest{0};
    std::vector<std::thread> m_threads;
};

// The bound belongs to the whole process, so each test starts with nothing pending, and the bound
// it found is put back afterwards, even when an assertion fails.
class CollectorLoadTest : public testing::Test {
protected:
    void SetUp() override {
        host::GC::WaitForPendingFinalizers();
        m_bound = host::GC::MaxPendingFinalizers();
    }
    void TearDown() override {
        host::GC::SetMaxPendingFinalizers(m_bound);
        host::GC::WaitForPendingFinalizers();
    }

private:
    std::int64_t m_bound = 0;
};

// Small bounds are checked on every drop, large ones (the default among them) by each queue
// shard every few drops: both hold with more dropping threads than shards.
class CollectorBoundTest : public CollectorLoadTest,
                           public testing::WithParamInterface<std::int64_t> {};

TEST(CollectorLoadDefaults, TheDefaultBound) {
    EXPECT_EQ(host::GC::MaxPendingFinalizers(), 64 * 1024);
}

TEST_P(CollectorBoundTest, DroppingThreadsWaitAtTheBound) {
    constexpr int kThreads = 20;
    const std::int64_t kBound = GetParam();
    host::GC::SetMaxPendingFinalizers(kBound);

    Droppers droppers(kThreads);
    const auto until = Clock::now() + std::chrono::milliseconds(400);
    std::int64_t highest = 0;
    while (Clock::now() < until) {
        highest = std::max(highest, host::GC::ObjectsPending());
    }
    droppers.stop();

    highest = std::max(highest, droppers.highestPending());
    EXPECT_LE(highest, kBound + kThreads);
    EXPECT_GE(highest, kBound * 3 / 4) << "the droppers never outran the finaliser";
    EXPECT_EQ(droppers.finalized(), droppers.dropped());
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
}

INSTANTIATE_TEST_SUITE_P(SmallAndDefault, CollectorBoundTest, testing::Values(1024, 64 * 1024));

TEST_F(CollectorLoadTest, RaisingTheBoundReleasesThrottledThreads) {
    host::GC::SetMaxPendingFinalizers(1);
    EXPECT_EQ(host::GC::MaxPendingFinalizers(), 1);
    // Values below 1 are raised to 1 here, whereas the environment variable falls back to the
    // default for them.
    host::GC::SetMaxPendingFinalizers(-5);
    EXPECT_EQ(host::GC::MaxPendingFinalizers(), 1) << "below 1 counts as 1";

    Droppers droppers(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host::GC::SetMaxPendingFinalizers(4096);
    // Read after the bound was raised, so a higher count at the end shows that threads went on
    // dropping under the new bound.
    const std::int64_t before = droppers.dropped();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    droppers.stop();
    EXPECT_GT(droppers.dropped(), before);
}

TEST_F(CollectorLoadTest, WaitingEndsWhileOtherThreadsKeepDropping) {
    host::GC::SetMaxPendingFinalizers(4096);
    Droppers droppers(6);
    // Builds up a backlog first, so the waits below have real work to do; 1024 stays well under
    // the bound of 4096.
    while (host::GC::ObjectsPending() < 1024) {
        std::this_thread::yield();
    }
    // Counts only this test's own objects, apart from those of the droppers.
    std::atomic<std::int64_t> mine{0};
    const std::int64_t droppedBefore = droppers.dropped();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        { const SluggishHandle dropped = host::gcnew<SluggishHandle>(mine); }
        const auto start = Clock::now();
        // The pending count may never reach zero while six threads keep dropping, so the wait must
        // end once the objects pending at the call are done.
        host::GC::WaitForPendingFinalizers();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(mine.load(), round + 1) << "what was pending at the call is finalised";
    }
    EXPECT_GT(droppers.dropped(), droppedBefore) << "the droppers kept dropping meanwhile";
    droppers.stop();
}

// The bound a process starts with comes from HOST_GC_MAX_PENDING, read when the runtime
// loads; a child process sees the environment the parent set.
[[noreturn]] void exitWithBound(std::int64_t expected) {
    // The exit code carries the answer from the child to EXPECT_EXIT, which expects 0.
    std::exit(host::GC::MaxPendingFinalizers() == expected ? 0 : 1);
}

TEST(CollectorLoadDeathTest, BoundFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child loads the runtime afresh
    struct Case {
        const char* value;
        std::int64_t bound;
    };
    // Only a whole positive number is taken. "0", "-3" and "12x" give the default of 65536; they
    // are neither clamped to 1 nor read up to the first bad character.
    const Case cases[] = {{"1234", 1234}, {"1", 1},       {"0", 65536},
                          {"-3", 65536},  {"12x", 65536}, {"", 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Must come before EXPECT_EXIT, because the child reads the variable while it loads. The
        // last argument replaces the value of the previous case.
        setenv("HOST_GC_MAX_PENDING", c.value, 1);
        EXPECT_EXIT(exitWithBound(c.bound), testing::ExitedWithCode(0), "");
    }
    unsetenv("HOST_GC_MAX_PENDING");
}

} // namespace
