// The application: published while it exists, one at a time, emptying its hospice at the end.
#include <memory>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/host/GC.h>

#include "FinalizedProxy.h"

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

TEST(OskeraApplication, EmptyCurrentHospiceEmptiesThePublishedOneOrNone) {
    EXPECT_EQ(OskeraApplication::emptyCurrentHospice(), 0);
    FinalizationTally tally;
    {
        OskeraApplication application(8);
        { FinalizedProxy dropped = host::gcnew<FinalizedProxy>(tally); }
        host::GC::WaitForPendingFinalizers();
        EXPECT_EQ(OskeraApplication::emptyCurrentHospice(), 1);
        EXPECT_EQ(tally.destroyed, 1);
    }
    EXPECT_EQ(OskeraApplication::emptyCurrentHospice(), 0);
}

// The finaliser takes hospice slots in takes that grow with the batches and shrink again;
// batches of every size, up to the hospice's capacity and past it, lose no slot and no
// record: what fits waits in the hospice, the rest is destroyed at once.
TEST(OskeraApplication, FinaliserBatchesOfEverySizeFillTheHospiceExactly) {
    constexpr int kCapacity = 1000;
    struct Round {
        int dropped;
        int held; // in the hospice afterwards
    };
    const Round rounds[] = {{1, 1}, {300, 301}, {1, 302}, {2, 304}, {696, 1000}, {5, 1000}};
    FinalizationTally tally;
    OskeraApplication application(kCapacity);
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    int dropped = 0;
    for (const Round& round : rounds) {
        for (int i = 0; i < round.dropped; ++i) {
            FinalizedProxy proxy = host::gcnew<FinalizedProxy>(tally);
        }
        host::GC::WaitForPendingFinalizers();
        dropped += round.dropped;
        EXPECT_EQ(hospice.count(), round.held) << "after " << dropped << " dropped";
        EXPECT_EQ(tally.destroyed, dropped - round.held);
    }
    EXPECT_EQ(hospice.emptyHospice(), kCapacity);
    EXPECT_EQ(tally.destroyed, dropped);
    // Every slot came back: the hospice fills to its capacity again.
    for (int i = 0; i < kCapacity; ++i) {
        FinalizedProxy proxy = host::gcnew<FinalizedProxy>(tally);
    }
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(hospice.count(), kCapacity);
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
