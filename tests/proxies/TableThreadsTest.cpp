// A native table destroyed on another thread while an iterator over it walks: the walk sees
// the mappings or the iterator's refusal, never freed memory, and runs clean under tsan. The
// table goes either with its document or when the application empties its hospice.
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/DocumentTables.h>

#include "support/TableFamilies.h"

namespace proxies_test {
namespace {

using namespace table_families;

constexpr int kRounds = 20;
constexpr int kMappings = 40;

template <class F>
void fill(const typename F::Table& table) {
    const auto info = F::info(u"Mapped");
    for (int rank = 0; rank < kMappings; ++rank) {
        const auto key = F::key(rank);
        table.Add(key, info);
        key.Dispose();
    }
    info.Dispose();
}

// Walks until the end or the refusal; returns whether the iterator refused.
template <class F>
bool walk(const typename F::Iterator& iterator) {
    try {
        while (iterator.MoveNext()) {
            const auto pair = iterator.Current();
            pair.Key().Dispose();
            pair.Value().Dispose();
        }
        return false;
    } catch (const ApplicationExceptionProxy&) {
        return true;
    }
}

// Runs `destroy` on another thread once the walk has started, and the walk meanwhile; after
// both, the iterator must refuse.
template <class F>
void walkWhileDestroyed(const typename F::Iterator& iterator,
                        const std::function<void()>& destroy) {
    std::atomic<bool> walking{false};
    std::thread destroyer([&] {
        while (!walking.load(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
        destroy();
    });
    walking.store(true, std::memory_order_release);
    static_cast<void>(walk<F>(iterator));
    destroyer.join();
    EXPECT_TRUE(walk<F>(iterator)) << "a destroyed table must be refused";
}

template <class F>
class TableThreads : public ::testing::Test {};
TYPED_TEST_SUITE(TableThreads, TableFamilies, TableFamilyName);

TYPED_TEST(TableThreads, DocumentDestroysItsTableWhileAnIteratorWalksIt) {
    using F = TypeParam;
    // A Current whose value read is refused drops the key it just read to finalisation, which
    // hands the native key to this hospice.
    OskeraApplication application;
    const std::int64_t tables = interface_diagnostics::liveInstances<typename F::NativeTable>();
    for (int round = 0; round < kRounds; ++round) {
        interface_testing::DocumentTable<typename F::NativeTable> document;
        const auto table = host::gcnew<typename F::Table>(document.get());
        fill<F>(table);
        const auto iterator = F::publicIterator(table);
        walkWhileDestroyed<F>(iterator, [&] { document.destroy(); });
        EXPECT_FALSE(table.IsValidObject());
        iterator.Dispose();
        table.Dispose();
    }
    host::GC::WaitForPendingFinalizers();
    application.getDiscardedObjectsHospice().emptyHospice();
    EXPECT_EQ(interface_diagnostics::liveInstances<typename F::NativeTable>(), tables);
}

// Every family's owned tables, the layer's included, go through the hospice.
template <class F>
class OwnedTableThreads : public ::testing::Test {};
TYPED_TEST_SUITE(OwnedTableThreads, AllTableFamilies, TableFamilyName);

TYPED_TEST(OwnedTableThreads, HospiceEmptiedWhileAnIteratorWalksTheFinalisedTable) {
    using F = TypeParam;
    OskeraApplication application;
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    const std::int64_t tables = interface_diagnostics::liveInstances<typename F::NativeTable>();
    for (int round = 0; round < kRounds; ++round) {
        auto table = host::gcnew<typename F::Table>();
        fill<F>(table);
        // The internal getter's iterator does not hold the table proxy: dropped, the proxy is
        // finalised and its native table waits in the hospice.
        const auto iterator = F::internalIterator(table);
        table = nullptr;
        host::GC::WaitForPendingFinalizers();
        walkWhileDestroyed<F>(iterator, [&] { hospice.emptyHospice(); });
        iterator.Dispose();
    }
    host::GC::WaitForPendingFinalizers();
    hospice.emptyHospice();
    EXPECT_EQ(interface_diagnostics::liveInstances<typename F::NativeTable>(), tables);
}

} // namespace
} // namespace proxies_test
