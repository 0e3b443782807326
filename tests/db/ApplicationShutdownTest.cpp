// Destroying the application while the finaliser thread is placing records loses nothing.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>

#include "FinalizedProxy.h"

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

// Unpaced: the droppers never let the finaliser's queue run empty. The destructor waits only
// for what was pending when it was called, so it returns while they keep dropping.
TEST(ApplicationShutdown, DestructorReturnsWhileThreadsKeepDropping) {
    constexpr int kThreads = 8;
    FinalizationTally tally;
    auto application = std::make_unique<OskeraApplication>(1024);
    std::atomic<bool> stop{false};
    std::vector<std::thread> droppers;
    for (int t = 0; t < kThreads; ++t) {
        droppers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                static_cast<void>(host::gcnew<FinalizedProxy>(tally));
            }
        });
    }
    // Stops the droppers if the destructor has not returned in time, so that it can.
    std::atomic<bool> returned{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!returned.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!returned.load()) {
            stop.store(true);
        }
    });
    while (tally.placed.load() < 1000) {
        std::this_thread::yield();
    }
    application.reset();
    returned.store(true);
    const bool stillDropping = !stop.load();
    const int createdAfterShutdown = tally.created.load();
    while (tally.created.load() < createdAfterShutdown + 1000 && !stop.load()) {
        std::this_thread::yield();
    }
    stop.store(true);
    watchdog.join();
    for (std::thread& dropper : droppers) {
        dropper.join();
    }
    host::GC::WaitForPendingFinalizers();

    EXPECT_TRUE(stillDropping) << "the destructor returned only once the droppers stopped";
    EXPECT_EQ(tally.destroyed.load(), tally.placed.load()) << "the hospice was emptied";
    EXPECT_EQ(tally.placed.load() + tally.abandoned.load(), tally.created.load());
}

} // namespace
