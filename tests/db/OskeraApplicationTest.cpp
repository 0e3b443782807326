// The application: published while it exists, one at a time, emptying its hospice at the end.
#include "FinalizedProxy.h"

#include <gtest/gtest.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/host/GC.h>
#include <memory>

namespace {

TEST(OskeraApplication, PublishedExactlyWhileItExists) {
    EXPECT_EQ(OskeraApplication::getApplication_(), nullptr);
    {
        OskeraApplication application(16);
        EXPECT_EQ(OskeraApplication::getApplication_(), &application);
        EXPECT_EQ(application.getDiscardedObjectsHospice().capacity(), 16);
    }
    EXPECT_EQ(OskeraApplication::getApplication_(), nullptr);
}

TEST(OskeraApplication, ASecondApplicationIsRefusedAndTheFirstStays) {
    OskeraApplication first;
    EXPECT_THROW(OskeraApplication second, ApplicationException);
    EXPECT_EQ(OskeraApplication::getApplication_(), &first);
}

TEST(OskeraApplication, FinalisedObjectsWaitInTheHospiceUntilEmptied) {
    FinalizationTally tally;
    OskeraApplication application(8);
    { FinalizedProxy dropped = host::gcnew<FinalizedProxy>(tally); }
    host::GC::WaitForPendingFinalizers();
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    EXPECT_EQ(hospice.count(), 1);
    EXPECT_EQ(tally.destroyed, 0);
    EXPECT_EQ(hospice.emptyHospice(), 1);
    EXPECT_EQ(tally.destroyed, 1);
}

TEST(OskeraApplication, DestroyingTheApplicationDestroysWhatItsHospiceHolds) {
    FinalizationTally tally;
    auto application = std::make_unique<OskeraApplication>(8);
    for (int i = 0; i < 3; ++i) {
        FinalizedProxy dropped = host::gcnew<FinalizedProxy>(tally);
    }
    // Not waited for here: the destructor waits for finalisers that are still pending.
    application.reset();
    EXPECT_EQ(tally.placed, 3);
    EXPECT_EQ(tally.destroyed, 3);
}

TEST(OskeraApplication, WithoutAnApplicationFinalisedObjectsAreAbandoned) {
    FinalizationTally tally;
    { FinalizedProxy dropped = host::gcnew<FinalizedProxy>(tally); }
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(tally.abandoned, 1);
    EXPECT_EQ(tally.placed, 0);
}

} // namespace
