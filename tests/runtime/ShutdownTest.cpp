// Process exit with objects still queued: every finaliser runs, in time, and exit is clean.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

// Stands for a process-wide object of another library that finalisers use (the
// application, its hospice): made before the first object is queued.
constinit bool g_registryAlive = false;
struct Registry {
    Registry() { g_registryAlive = true; }
    ~Registry() { g_registryAlive = false; }
};

class SlowNoisy : public host::implementation::Object {
public:
    explicit SlowNoisy(int id)
        : m_id(id) {}

protected:
    void Finalize() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::fprintf(stderr, "finalised %d on the %s thread, registry %s\n", m_id,
                     host::GC::IsFinalizerThread() ? "finaliser" : "releasing",
                     g_registryAlive ? "alive" : "gone");
    }

private:
    int m_id;
};

using SlowNoisyHandle = host::Handle<SlowNoisy>;

// Holds a handle until static destruction, after the collector has stopped.
struct LateHolder {
    SlowNoisyHandle held;
};

[[noreturn]] void queueSlowFinalisersAndExit() {
    static Registry registry;
    static LateHolder late;
    late.held = host::gcnew<SlowNoisyHandle>(99);
    for (int id = 0; id < 5; ++id) {
        (void)host::gcnew<SlowNoisyHandle>(id); // queued at once; each takes 20 ms
    }
    std::exit(0);
}

TEST(ShutdownDeathTest, ExitDrainsTheQueueBeforeOtherStaticsGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, no inherited thread
    EXPECT_EXIT(queueSlowFinalisersAndExit(), testing::ExitedWithCode(0),
                "finalised 0 on the finaliser thread, registry alive\n"
                "finalised 1 on the finaliser thread, registry alive\n"
                "finalised 2 on the finaliser thread, registry alive\n"
                "finalised 3 on the finaliser thread, registry alive\n"
                "finalised 4 on the finaliser thread, registry alive\n"
                "finalised 99 on the releasing thread, registry alive\n");
}

// Threads that keep dropping objects while the process exits. Everything they touch is
// constant-initialised, so it outlives every static destructor.
constinit std::atomic<bool> g_stopDropping{false};
constinit std::atomic<int> g_droppersRunning{0};
constinit std::atomic<std::int64_t> g_made{0};
constinit std::atomic<std::int64_t> g_finalised{0};
constinit std::atomic<std::int64_t> g_destroyed{0};
// When exit() was called, in steady-clock ticks; zero when the test does not time it.
constinit std::atomic<std::int64_t> g_exitCalledAt{0};

class Counted : public host::implementation::Object {
public:
    Counted() { g_made.fetch_add(1, std::memory_order_relaxed); }
    ~Counted() override { g_destroyed.fetch_add(1, std::memory_order_relaxed); }

protected:
    void Finalize() override { g_finalised.fetch_add(1, std::memory_order_relaxed); }
};

// How long the exit may take to drain with a full queue and threads dropping: 250 ms, four
// times that in the sanitizers' builds, where each finalisation costs several times as much.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long long kExitLimitMs = 1000;
#else
constexpr long long kExitLimitMs = 250;
#endif

// Registered before the collector starts, so it runs after the collector has stopped.
void stopDroppersAndCount() {
    g_stopDropping.store(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_droppersRunning.load() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::int64_t made = g_made.load();
    if (const std::int64_t calledAt = g_exitCalledAt.load(); calledAt != 0) {
        // The collector has stopped: its drain is over.
        const auto drained = std::chrono::steady_clock::duration(
            std::chrono::steady_clock::now().time_since_epoch().count() - calledAt);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(drained).count();
        std::fprintf(stderr, "%s\n", ms <= kExitLimitMs ? "drained in time" : "drain too slow");
    }
    if (g_droppersRunning.load() == 0 && g_finalised.load() == made && g_destroyed.load() == made) {
        std::fprintf(stderr, "every object finalised and destroyed once\n");
    } else {
        std::fprintf(stderr, "made %lld, finalised %lld, destroyed %lld, droppers left %d\n",
                     static_cast<long long>(made), static_cast<long long>(g_finalised.load()),
                     static_cast<long long>(g_destroyed.load()), g_droppersRunning.load());
    }
}

// `bound` 0 keeps the default bound; `timed` reports whether the drain took longer than
// kExitLimitMs.
[[noreturn]] void exitWhileThreadsDrop(int threads, std::int64_t bound, bool timed) {
    alarm(30); // an exit that does not end is killed, and the test fails
    if (bound != 0) {
        host::GC::SetMaxPendingFinalizers(bound);
    }
    std::atexit(&stopDroppersAndCount);
    for (int t = 0; t < threads; ++t) {
        g_droppersRunning.fetch_add(1);
        std::thread([] {
            while (!g_stopDropping.load(std::memory_order_relaxed)) {
                (void)host::gcnew<host::Handle<Counted>>();
            }
            g_droppersRunning.fetch_sub(1);
        }).detach();
    }
    // Well into the run: the finaliser is busy and objects are queued.
    while (g_finalised.load() < 20000) {
        std::this_thread::yield();
    }
    if (timed) {
        // The queue as full as the droppers make it: the longest drain there can be.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (host::GC::ObjectsPending() < host::GC::MaxPendingFinalizers() * 3 / 4 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        g_exitCalledAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    std::exit(0);
}

// Droppers often throttled when the exit begins.
TEST(ShutdownDeathTest, ExitEndsWhileThreadsKeepDropping) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileThreadsDrop(4, 256, false), testing::ExitedWithCode(0),
                "^every object finalised and destroyed once\n$");
}

// Eight threads dropping onto a queue at the default bound: the exit drains what was queued
// (up to the bound) in time, and every object is still finalised once.
TEST(ShutdownDeathTest, ExitDrainsAFullQueueInTimeWhileEightThreadsDrop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileThreadsDrop(8, 0, true), testing::ExitedWithCode(0),
                "^drained in time\nevery object finalised and destroyed once\n$");
}

// A finaliser that ends the process: the objects queued behind it are still finalised, on
// the finaliser thread, before the exit completes.
class Exiting : public host::implementation::Object {
protected:
    void Finalize() override { std::exit(0); }
};

[[noreturn]] void finaliserCallsExit() {
    static Registry registry;
    {
        const host::Handle<SlowNoisy> first = host::gcnew<host::Handle<SlowNoisy>>(0);
        const host::Handle<Exiting> exiting = host::gcnew<host::Handle<Exiting>>();
        const host::Handle<SlowNoisy> second = host::gcnew<host::Handle<SlowNoisy>>(1);
        const host::Handle<SlowNoisy> third = host::gcnew<host::Handle<SlowNoisy>>(2);
    } // dropped last to first: finalised 2, 1, then the exit, then 0
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

TEST(ShutdownDeathTest, FinaliserThatExitsStillFinalisesWhatIsQueued) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(finaliserCallsExit(), testing::ExitedWithCode(0),
                "^finalised 2 on the finaliser thread, registry alive\n"
                "finalised 1 on the finaliser thread, registry alive\n"
                "finalised 0 on the finaliser thread, registry alive\n$");
}

} // namespace
