// How many heavy fences (membarrier) disposal runs: none for proxies that each thread makes,
// calls and disposes itself, however many threads do so at once; one per many disposals of
// proxies that another thread has called.
#include <chrono>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/host/PinnedRelease.h>

namespace {

using namespace host::literals;
using namespace Tavenor::Oskera::Proxy::DB;

// A handful: what a thread's first frames may cost, never one per proxy.
constexpr std::int64_t kFewFences = 4;

TEST(FenceCount, ThreadsWithTheirOwnProxiesRunNoFence) {
    constexpr int kThreads = 4;
    constexpr int kProxiesEach = 25'000;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    const std::int64_t before = host::detail::heavyFencesRun();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kProxiesEach; ++i) {
                const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(u"Arial"_hs);
                ASSERT_EQ(key.OriginalFontName(), u"Arial"_hs);
                key.Dispose();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_LE(host::detail::heavyFencesRun() - before, kFewFences)
        << "for " << kThreads * kProxiesEach << " proxies, each used by one thread only";
}

// Proxies that another thread has called are fenced, one fence for a whole pass over many of
// them: disposing 1,024 runs at least one (the count is not blind) and far fewer than one each
// (one per 64 disposals, and one per finaliser pass that finds some retired, every 2 ms of a
// slow build's run).
TEST(FenceCount, SharedProxiesShareTheirFences) {
    if (!host::detail::heavyFenceInUse()) {
        GTEST_SKIP() << "this process publishes pins with fenced opens, not a heavy fence";
    }
    constexpr std::int64_t kShared = 1024;
    std::vector<ExportFontKeyProxy> keys;
    for (std::int64_t i = 0; i < kShared; ++i) {
        keys.push_back(host::gcnew<ExportFontKeyProxy>(u"Arial"_hs));
    }
    // The caller stays until the disposals are over: a thread that has ended pins nothing.
    std::latch called(1);
    std::latch disposed(1);
    std::thread caller([&] {
        for (const ExportFontKeyProxy& key : keys) {
            EXPECT_EQ(key.OriginalFontName(), u"Arial"_hs);
        }
        called.count_down();
        disposed.wait();
    });
    called.wait();
    const std::int64_t before = host::detail::heavyFencesRun();
    for (const ExportFontKeyProxy& key : keys) {
        key.Dispose();
    }
    const std::int64_t fences = host::detail::heavyFencesRun() - before;
    disposed.count_down();
    caller.join();
    EXPECT_GE(fences, 1);
    EXPECT_LE(fences, kShared / 8);
    while (host::detail::resourcesAwaitingUnpin() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace
