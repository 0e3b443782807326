// Finalising a proxy into the hospice allocates nothing on the finaliser thread.
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>

#include "support/AllocationCounter.h"

namespace {

using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;

TEST(FinalisationAllocation, FinalisingIntoTheHospiceAllocatesNothing) {
    constexpr int kProxies = 32;
    // One slot for each of the 32 measured proxies and one for the warm-up proxy, 33 in all, so
    // that no record finds the hospice full.
    OskeraApplication application(kProxies + 1);
    // Dropped and waited for before counting begins, so that what the first finalisation sets up
    // stays out of the measurement.
    static_cast<void>(host::gcnew<ExportFontKeyProxy>()); // the finaliser thread is running
    host::GC::WaitForPendingFinalizers();
    std::vector<ExportFontKeyProxy> proxies;
    for (int i = 0; i < kProxies; ++i) {
        proxies.push_back(host::gcnew<ExportFontKeyProxy>());
    }

    const AllocationCounter allocations;
    proxies.clear();
    host::GC::WaitForPendingFinalizers();
    // Subtracting this thread's own count leaves out whatever clearing the vector and waiting
    // allocate here.
    const auto offTestThread = allocations.countOnAllThreads() - allocations.count();

    EXPECT_EQ(offTestThread, 0);
    EXPECT_EQ(application.getDiscardedObjectsHospice().count(), kProxies + 1);
}

} // namespace
