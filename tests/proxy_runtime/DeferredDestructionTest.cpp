// DiscardedObjectsHospice::addOne with the system's records, alone and racing the hospice's owner.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/proxies/DeferredDestruction.h>
#include <interfaceapi/utility/Owner.h>

namespace {

using interface_diagnostics::liveInstances;

TEST(DeferredDestruction, NullIsIgnored) {
    DiscardedObjectsHospice hospice(2);
    hospice.addOne(static_cast<ExportFontKey*>(nullptr));
    EXPECT_EQ(hospice.count(), 0);
}

// Keys go back through their class's deallocation function, iterators through the global
// one; both wait in the hospice until it is emptied.
TEST(DeferredDestruction, RecordsKeepObjectsUntilTheHospiceIsEmptied) {
    const std::int64_t keys = liveInstances<ExportFontKey>();
    const std::int64_t iterators = liveInstances<ExportFontTableIterator>();
    ExportFontTable table;
    DiscardedObjectsHospice hospice(2);

    hospice.addOne(new ExportFontKey);
    hospice.addOne(table.getExportFontTableIterator().copy().relinquish());

    EXPECT_EQ(hospice.count(), 2);
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys + 1);
    EXPECT_EQ(liveInstances<ExportFontTableIterator>(), iterators + 1);
    EXPECT_EQ(hospice.emptyHospice(), 2);
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys);
    EXPECT_EQ(liveInstances<ExportFontTableIterator>(), iterators);
}

TEST(DeferredDestruction, FullHospiceDestroysAtOnce) {
    const std::int64_t keys = liveInstances<ExportFontKey>();
    DiscardedObjectsHospice hospice(1);
    hospice.addOne(new ExportFontKey);
    hospice.addOne(new ExportFontKey); // no storage left
    EXPECT_EQ(hospice.count(), 1);
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys + 1);
    hospice.emptyHospice();
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys);
}

// The finaliser thread places records while another thread empties the hospice: every
// object is destroyed exactly once, whichever way it went.
TEST(DeferredDestruction, FinalisationRacesTheHospicesOwner) {
    using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;
    const std::int64_t keys = liveInstances<ExportFontKey>();
    {
        OskeraApplication application(8); // small: some objects find no storage
        std::atomic<bool> stop{false};
        std::thread owner([&] {
            while (!stop) {
                application.getDiscardedObjectsHospice().emptyHospice();
                std::this_thread::yield();
            }
        });
        for (int i = 0; i < 400; ++i) {
            static_cast<void>(host::gcnew<ExportFontKeyProxy>()); // dropped at once: finalised
        }
        host::GC::WaitForPendingFinalizers();
        stop = true;
        owner.join();
    } // the application empties its hospice a last time
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys);
}

// The finaliser thread builds records in slots it takes many at a time and publishes them
// with its batch: once the wait returns, every record is in place and counted, also past the
// slots taken at once, and what found no slot was destroyed at once.
TEST(DeferredDestruction, FinalisedRecordsAreInPlaceWhenTheWaitReturns) {
    using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;
    struct Case {
        std::int32_t capacity;
        int dropped;
    };
    const Case cases[] = {{1000, 700}, {300, 700}, {0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity) + ", dropped " +
                     std::to_string(c.dropped));
        const std::int64_t keys = liveInstances<ExportFontKey>();
        OskeraApplication application(c.capacity);
        DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
        for (int i = 0; i < c.dropped; ++i) {
            static_cast<void>(host::gcnew<ExportFontKeyProxy>()); // dropped at once: finalised
        }
        host::GC::WaitForPendingFinalizers();
        const std::int32_t kept = std::min(c.capacity, static_cast<std::int32_t>(c.dropped));
        EXPECT_EQ(hospice.count(), kept);
        EXPECT_EQ(liveInstances<ExportFontKey>(), keys + kept);
        EXPECT_EQ(hospice.emptyHospice(), kept);
        EXPECT_EQ(liveInstances<ExportFontKey>(), keys);
    }
}

// A finaliser that ends the application whose hospice the same batch has been filling: the
// records built so far go in and are destroyed with the hospice, and the end of the batch
// does not reach the hospice that is gone.
std::atomic<bool> g_gateOpen{false};

class Gate : public host::implementation::Object {
protected:
    void Finalize() override {
        while (!g_gateOpen.load()) {
            std::this_thread::yield(); // holds the finaliser while the next batch is queued
        }
    }
};

class EndsTheApplication : public host::implementation::Object {
public:
    explicit EndsTheApplication(OskeraApplication* application)
        : m_application(application) {}

protected:
    void Finalize() override { delete m_application; }

private:
    OskeraApplication* m_application;
};

TEST(DeferredDestruction, ApplicationEndedByAFinaliserInTheBatchThatFillsItsHospice) {
    using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;
    const std::int64_t keys = liveInstances<ExportFontKey>();
    auto* application = new OskeraApplication(1000);
    g_gateOpen = false;
    static_cast<void>(host::gcnew<host::Handle<Gate>>());
    for (int i = 0; i < 300; ++i) {
        static_cast<void>(host::gcnew<ExportFontKeyProxy>()); // queued behind the gate
    }
    static_cast<void>(host::gcnew<host::Handle<EndsTheApplication>>(application));
    g_gateOpen = true;
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(OskeraApplication::getApplication_(), nullptr);
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys) << "each went to the hospice and died with it";
}

// The application is destroyed and made again while three threads drop key proxies and empty
// the current hospice: an emptying that found an application finishes before its hospice
// goes, and every key ends up destroyed once. Drops pause around each destruction, so that
// no key is finalised with no application to take it (it would be abandoned).
TEST(DeferredDestruction, ApplicationReplacedWhileThreadsEmptyItsHospice) {
    using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;
    constexpr int kThreads = 3;
    constexpr int kRounds = 300;
    const std::int64_t keys = liveInstances<ExportFontKey>();
    auto application = std::make_unique<OskeraApplication>(64);
    std::atomic<bool> dropping{true};
    std::atomic<int> inDrop{0};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> emptied{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                inDrop.fetch_add(1);
                if (dropping.load()) {
                    for (int i = 0; i < 4; ++i) {
                        static_cast<void>(host::gcnew<ExportFontKeyProxy>());
                    }
                }
                inDrop.fetch_sub(1);
                emptied += OskeraApplication::emptyCurrentHospice();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        while (emptied.load() < round) {
            std::this_thread::yield(); // let the workers find this application
        }
        dropping.store(false);
        while (inDrop.load() != 0) {
            std::this_thread::yield();
        }
        host::GC::WaitForPendingFinalizers(); // every key dropped is in this hospice
        application.reset();
        application = std::make_unique<OskeraApplication>(64);
        dropping.store(true);
    }
    stop.store(true);
    for (std::thread& worker : workers) {
        worker.join();
    }
    host::GC::WaitForPendingFinalizers();
    application.reset();
    EXPECT_GT(emptied.load(), 0);
    EXPECT_EQ(liveInstances<ExportFontKey>(), keys);
}

} // namespace
