// Process exit with objects still queued: every finaliser runs, in time, and exit is clean.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <host/Runtime.h>
#include <thread>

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

} // namespace
