// Disposing one proxy from eight threads at once destroys its native object exactly once: at
// once when the thread that made it wins, else in the pass that follows the disposal of a
// proxy that other threads may pin, a few milliseconds later at most.
#include <chrono>
#include <cstdint>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

#include "GeneratedKeyInfoClasses.h"

namespace {

using interface_diagnostics::liveInstances;
using proxy_runtime_test::KeyInfoClasses;
using proxy_runtime_test::ProxyClassName;

constexpr int kThreads = 8;
constexpr int kRounds = 40;

// Each thread holds its own handle to the proxy and calls Dispose at the same moment.
template <class H>
void disposeFromAllThreadsAtOnce(const H& proxy) {
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&start, own = proxy] {
            start.arrive_and_wait();
            own.Dispose();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Waits for the live count to settle at `expected`, with a deadline far above the passes'
// interval, and answers whether it did; a count below it fails at once.
bool settlesAt(const std::function<std::int64_t()>& live, std::int64_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (live() > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return live() == expected;
}

template <class Class>
class RacingDispose : public ::testing::Test {};

TYPED_TEST_SUITE(RacingDispose, KeyInfoClasses, ProxyClassName);

TYPED_TEST(RacingDispose, KeysAndInfosAreDestroyedOnce) {
    using Native = typename TypeParam::Native;
    const std::int64_t liveBefore = liveInstances<Native>();
    for (int round = 0; round < kRounds; ++round) {
        const auto proxy = host::gcnew<typename TypeParam::Handle>();
        disposeFromAllThreadsAtOnce(proxy);
        ASSERT_FALSE(proxy.IsValidObject());
        ASSERT_TRUE(settlesAt(liveInstances<Native>, liveBefore)) << "round " << round;
    }
}

// Tables own or reference their native table, iterators own a native iterator: the same
// release, once, whichever thread gets there first.
TEST(RacingDisposeTables, TablesAndIteratorsAreReleasedOnce) {
    namespace DB = Tavenor::Oskera::Proxy::DB;
    const std::int64_t tables = liveInstances<ExportFontTable>();
    const std::int64_t iterators = liveInstances<ExportFontTableIterator>();
    const std::int64_t layerTables = liveInstances<ExportLayerTable>();
    ExportFontTable document; // a referencing proxy never destroys it
    for (int round = 0; round < kRounds; ++round) {
        const auto owning = host::gcnew<DB::ExportFontTableProxy>();
        const auto referencing = host::gcnew<DB::ExportFontTableProxy>(&document);
        const auto iterator = owning.GetFontTableIterator();
        const auto layerTable = host::gcnew<DB::ExportLayerTableProxy>();
        disposeFromAllThreadsAtOnce(iterator);
        disposeFromAllThreadsAtOnce(owning);
        disposeFromAllThreadsAtOnce(referencing);
        disposeFromAllThreadsAtOnce(layerTable);
        ASSERT_FALSE(owning.IsValidObject());
        ASSERT_FALSE(referencing.IsValidObject());
        ASSERT_FALSE(layerTable.IsValidObject());
        ASSERT_TRUE(settlesAt(liveInstances<ExportFontTable>, tables + 1)) << "round " << round;
        ASSERT_TRUE(settlesAt(liveInstances<ExportFontTableIterator>, iterators))
            << "round " << round;
        ASSERT_TRUE(settlesAt(liveInstances<ExportLayerTable>, layerTables)) << "round " << round;
    }
}

} // namespace
