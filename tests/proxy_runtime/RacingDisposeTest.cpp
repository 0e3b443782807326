// Disposing one proxy from eight threads at once destroys its native object exactly once.
#include "GeneratedKeyInfoClasses.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <latch>
#include <thread>
#include <vector>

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
        ASSERT_EQ(liveInstances<Native>(), liveBefore) << "round " << round;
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
        ASSERT_EQ(liveInstances<ExportFontTable>(), tables + 1) << "round " << round;
        ASSERT_EQ(liveInstances<ExportFontTableIterator>(), iterators) << "round " << round;
        ASSERT_EQ(liveInstances<ExportLayerTable>(), layerTables) << "round " << round;
    }
}

} // namespace
