// DiscardedObjectsHospice::addOne with the system's records, alone and racing the hospice's owner.
#include "DeferredDestruction.h"

#include <atomic>
#include <cstdint>
#include <db/OskeraApplication.h>
#include <gtest/gtest.h>
#include <host/GC.h>
#include <interface/Interface.h>
#include <interface/testing/InstanceCounters.h>
#include <interfaceapi/InterfaceAPI.h>
#include <thread>
#include <utility/Owner.h>

namespace {

using interface_testing::liveInstances;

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

} // namespace
