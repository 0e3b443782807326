// Key proxies dropped by many threads at once: pending finalisation and memory stay bounded,
// waiting and emptying meanwhile see every record, and the process exits in time with threads
// still dropping, every native key ended once.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::liveInstances;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // shadow memory and quarantines make resident size meaningless
#else
constexpr bool kSanitized = false;
#endif

std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void dropOneKeyProxy() {
    static_cast<void>(host::gcnew<ExportFontKeyProxy>(host::String(u"Arial")));
}

TEST(FinaliserLoad, EightThreadsDroppingKeyProxiesStayWithinTheBound) {
    constexpr int kThreads = 8;
    const std::int64_t bound = host::GC::MaxPendingFinalizers();
    const std::int64_t keysBefore = liveInstances<ExportFontKey>();
    OskeraApplication application(4096); // fills up now and then: then keys die at once
    host::GC::WaitForPendingFinalizers();
    const std::int64_t residentBefore = residentBytes();

    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> highestPending{0};
    std::vector<std::thread> droppers;
    for (int t = 0; t < kThreads; ++t) {
        droppers.emplace_back([&] {
            std::int64_t highest = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                dropOneKeyProxy();
                highest = std::max(highest, host::GC::ObjectsPending());
            }
            std::int64_t seen = highestPending.load();
            while (seen < highest && !highestPending.compare_exchange_weak(seen, highest)) {
            }
        });
    }
    std::int64_t highestResident = 0;
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        highestResident = std::max(highestResident, residentBytes());
        application.getDiscardedObjectsHospice().emptyHospice();
    }
    stop.store(true);
    for (std::thread& dropper : droppers) {
        dropper.join();
    }
    host::GC::WaitForPendingFinalizers();
    application.getDiscardedObjectsHospice().emptyHospice();

    EXPECT_LE(highestPending.load(), bound + kThreads);
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
    EXPECT_EQ(liveInstances<ExportFontKey>(), keysBefore) << "every native key ended once";
    if (!kSanitized) {
        // 64 Ki pending key proxies with their keys take a few MiB.
        EXPECT_LT(highestResident - residentBefore, std::int64_t{128} << 20);
    }
}

// One thread drops a lineweight key proxy, waits for pending finalisers and empties the
// hospice, over and over, while six threads drop font key proxies as fast as they can: each
// wait must return with the lineweight key's record already in the hospice (the finaliser
// publishes the records of a batch before the batch counts as finished, also between naps
// and while the hospice is being emptied), so the emptying right after ends it.
TEST(FinaliserLoad, WaitingAndEmptyingWhileOtherThreadsDropSeesEveryRecord) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 50;
    // Small batches, so that a wait ends soon even in a debug build.
    const std::int64_t bound = host::GC::MaxPendingFinalizers();
    host::GC::SetMaxPendingFinalizers(4096);
    const std::int64_t fontKeysBefore = liveInstances<ExportFontKey>();
    const std::int64_t lineweightKeysBefore = liveInstances<ExportLineweightKey>();
    OskeraApplication application(1 << 20);
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();

    std::atomic<bool> stop{false};
    std::vector<std::thread> droppers;
    for (int t = 0; t < kThreads; ++t) {
        droppers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                dropOneKeyProxy();
            }
        });
    }
    int missed = 0;
    for (int round = 0; round < kRounds; ++round) {
        static_cast<void>(host::gcnew<ExportLineweightKeyProxy>(std::int32_t{round}));
        host::GC::WaitForPendingFinalizers();
        hospice.emptyHospice();
        if (liveInstances<ExportLineweightKey>() != lineweightKeysBefore) {
            ++missed;
        }
    }
    stop.store(true);
    for (std::thread& dropper : droppers) {
        dropper.join();
    }
    host::GC::WaitForPendingFinalizers();
    hospice.emptyHospice();
    host::GC::SetMaxPendingFinalizers(bound);

    EXPECT_EQ(missed, 0) << "rounds whose record was not in the hospice when the wait returned";
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
    EXPECT_EQ(liveInstances<ExportFontKey>(), fontKeysBefore) << "every native key ended once";
    EXPECT_EQ(liveInstances<ExportLineweightKey>(), lineweightKeysBefore);
}

// The child process: threads drop key proxies while the process exits, with an application
// that is never destroyed. Everything the droppers touch after the exit began is either
// constant-initialised or made before the exit handlers below were registered.
constinit std::atomic<bool> g_stop{false};
constinit std::atomic<int> g_running{0};
constinit std::atomic<std::int64_t> g_dropped{0};
constinit OskeraApplication* g_application = nullptr;

// Registered before the collector starts, so it runs once the collector has stopped.
void stopDroppersAndCheckTheKeys() {
    g_stop.store(true);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (g_running.load() > 0 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_application->getDiscardedObjectsHospice().emptyHospice();
    const std::int64_t made = interface_diagnostics::constructedInstances<ExportFontKey>();
    const std::int64_t live = liveInstances<ExportFontKey>();
    if (g_running.load() == 0 && live == 0 && made == g_dropped.load() + 1) {
        std::fprintf(stderr, "every native key ended once\n");
    } else {
        std::fprintf(stderr, "keys made %lld, dropped %lld, live %lld, droppers left %d\n",
                     static_cast<long long>(made), static_cast<long long>(g_dropped.load()),
                     static_cast<long long>(live), g_running.load());
    }
}

[[noreturn]] void exitWhileThreadsDropKeyProxies() {
    alarm(60); // an exit that does not end is killed, and the test fails
    g_application = new OskeraApplication(4096);
    // One key made and disposed first: what making keys needs exists before the handler.
    host::gcnew<ExportFontKeyProxy>(host::String(u"warm-up")).Dispose();
    std::atexit(&stopDroppersAndCheckTheKeys);
    for (int t = 0; t < 8; ++t) {
        g_running.fetch_add(1);
        std::thread([] {
            while (!g_stop.load(std::memory_order_relaxed)) {
                dropOneKeyProxy();
                g_dropped.fetch_add(1, std::memory_order_relaxed);
            }
            g_running.fetch_sub(1);
        }).detach();
    }
    while (host::GC::ObjectsFinalized() < 50000) {
        std::this_thread::yield();
    }
    std::exit(0);
}

TEST(FinaliserLoadDeathTest, ExitEndsWhileThreadsKeepDroppingKeyProxies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: the collector not started
    EXPECT_EXIT(exitWhileThreadsDropKeyProxies(), testing::ExitedWithCode(0),
                "^every native key ended once\n$");
}

} // namespace
