// Destroying the application while the finaliser thread is placing records loses nothing.
#include "FinalizedProxy.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <db/OskeraApplication.h>
#include <gtest/gtest.h>
#include <host/GC.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(ApplicationShutdown, DestroyedWhileThreadsDropFinalizableObjects) {
    constexpr int kThreads = 4;
    // Droppers stop a little after the application is gone, or at this many objects each;
    // the cap bounds how long the destructor's waits can take.
    constexpr int kMaxObjectsPerThread = 20000;
    constexpr int kDroppedAfterShutdown = 500;
    constexpr std::int64_t kMaxPending = 32;
    // Small enough that the hospice also fills up now and then.
    constexpr std::int32_t kCapacity = 256;

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        FinalizationTally tally;
        auto application = std::make_unique<OskeraApplication>(kCapacity);
        std::atomic<bool> stop{false};
        std::vector<std::thread> droppers;
        for (int t = 0; t < kThreads; ++t) {
            droppers.emplace_back([&] {
                for (int i = 0; i < kMaxObjectsPerThread && !stop.load(); ++i) {
                    FinalizedProxy dropped = host::gcnew<FinalizedProxy>(tally);
                    // Paced, so the finaliser's queue runs empty now and then (however fast
                    // the finaliser is) and the destructor's waits return while objects are
                    // still being dropped.
                    while (host::GC::ObjectsPending() > kMaxPending) {
                        std::this_thread::sleep_for(std::chrono::microseconds(20));
                    }
                    if (i % 8 == 7) {
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                    }
                }
            });
        }
        // Let the finaliser thread get busy before the application goes.
        while (tally.placed.load() < 100 * (round + 1)) {
            std::this_thread::yield();
        }
        application.reset();
        // Every object placed so far has been destroyed, and nothing is placed any more.
        const int placedAtShutdown = tally.placed.load();
        EXPECT_EQ(tally.destroyed.load(), placedAtShutdown);
        EXPECT_EQ(OskeraApplication::getApplication_(), nullptr);

        const int createdAtShutdown = tally.created.load();
        while (tally.created.load() < createdAtShutdown + kDroppedAfterShutdown &&
               tally.created.load() < kThreads * kMaxObjectsPerThread) {
            std::this_thread::yield();
        }
        stop.store(true);
        for (std::thread& dropper : droppers) {
            dropper.join();
        }
        host::GC::WaitForPendingFinalizers();
        EXPECT_EQ(tally.placed.load(), placedAtShutdown);
        EXPECT_EQ(tally.destroyed.load(), placedAtShutdown);
        EXPECT_EQ(tally.placed.load() + tally.abandoned.load(), tally.created.load());
    }
}

} // namespace
