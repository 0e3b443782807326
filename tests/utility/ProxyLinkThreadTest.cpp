// Weak links across threads: links released and read while their objects die elsewhere.
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/utility/Allocators.h>

#include "LinkedTable.h"

namespace {

using Cells = Allor::AlloType<Allor::kLinkPool>;

// Lets links and objects end at the same time on different threads. The first test has workers
// read and release links while the main thread destroys the object, then checks that no cell is
// leaked or left over. The second keeps readers polling until the object is gone and accepts only
// its address or null. Threads are joined before the results or the links they use go away.
constexpr int kThreads = 4;
constexpr int kRounds = 300;
constexpr int kLinksPerThread = 3;

TEST(ProxyLinkThreadTest, LinksReleasedWhileTheirObjectsAreDestroyed) {
    const std::int64_t cellsBefore = Cells::liveBlocks();
    std::vector<std::unique_ptr<LinkedTable>> tables(kRounds);
    std::vector<std::vector<ProxyLink>> links(kThreads * kRounds);
    for (int round = 0; round < kRounds; ++round) {
        tables[static_cast<std::size_t>(round)] = std::make_unique<LinkedTable>(round);
        for (int t = 0; t < kThreads; ++t) {
            // Gives a worker its own list per round, so no two threads touch the same ProxyLink
            // object: round 2 of worker 1 uses index 2 * 4 + 1 = 9.
            auto& mine = links[static_cast<std::size_t>(round * kThreads + t)];
            for (int i = 0; i < kLinksPerThread; ++i) {
                mine.push_back(tables[static_cast<std::size_t>(round)]->link());
            }
        }
    }

    // Each round, every worker releases its links to that round's table while the main
    // thread destroys the table.
    std::barrier start(kThreads + 1);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // The worker number is captured by value, because the loop variable changes while the
        // threads run.
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                start.arrive_and_wait();
                for (ProxyLink& link : links[static_cast<std::size_t>(round * kThreads + t)]) {
                    static_cast<void>(link.ptr());
                    link.reset();
                }
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        // The main thread is the fifth participant; it must arrive once per round, or the workers
        // would wait forever.
        start.arrive_and_wait();
        tables[static_cast<std::size_t>(round)].reset();
    }
    for (std::thread& w : workers) {
        w.join();
    }
    EXPECT_EQ(Cells::liveBlocks(), cellsBefore);
}

TEST(ProxyLinkThreadTest, ReadersSeeTheObjectOrNullWhileItDies) {
    for (int round = 0; round < kRounds / 3; ++round) {
        auto table = std::make_unique<LinkedTable>(42);
        // Taken while the table is alive; the readers only compare this pointer and do not follow
        // it.
        const ReferenceableClass* address = table->asReferenceableClass();
        std::vector<ProxyLink> links;
        for (int t = 0; t < kThreads; ++t) {
            // The list is complete before a reader starts, so no reader sees it reallocate.
            links.push_back(table->link());
        }
        std::atomic<int> readersReady{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < kThreads; ++t) {
            readers.emplace_back([&, t] {
                const ProxyLink& link = links[static_cast<std::size_t>(t)];
                readersReady.fetch_add(1);
                // Spin until the object is gone; every answer is the object or null.
                for (ReferenceableClass* p = link.ptr(); p != nullptr; p = link.ptr()) {
                    EXPECT_EQ(p, address);
                }
            });
        }
        // Waits until the readers are running, so that destruction overlaps with their polling
        // instead of preceding it.
        while (readersReady.load() != kThreads) {
            std::this_thread::yield();
        }
        // Ends the polling: once the links yield null the readers leave their loops and the joins
        // return.
        table.reset();
        for (std::thread& r : readers) {
            r.join();
        }
    }
}

} // namespace
