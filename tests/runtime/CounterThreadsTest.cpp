// The collector's counters are kept per thread and summed on read: while eight threads make
// and end objects, and end themselves one after another (folding their counts into the
// totals), no read is less than an earlier one or more than can have been counted, and the
// totals come out exact.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

class Plain : public host::implementation::Object {
public:
    explicit Plain(bool finalised) {
        if (!finalised) {
            host::GC::SuppressFinalize(*this);
        }
    }
};

struct Counts {
    std::int64_t created;
    std::int64_t disposed;
    std::int64_t finalized;
};

Counts read() {
    return {host::GC::ObjectsCreated(), host::GC::ObjectsDisposed(), host::GC::ObjectsFinalized()};
}

TEST(CollectorCounters, ExactAndNeverGoingBackWhileThreadsCountAndEnd) {
    constexpr int kThreads = 8;
    constexpr int kObjects = 20'000;
    constexpr std::int64_t kAll = std::int64_t{kThreads} * kObjects;
    host::GC::WaitForPendingFinalizers();
    const Counts before = read();

    std::atomic<bool> done{false};
    std::atomic<int> backwards{0};
    std::atomic<int> impossible{0};
    std::thread reader([&] {
        Counts last = before;
        while (!done.load()) {
            const Counts now = read();
            if (now.created < last.created || now.disposed < last.disposed ||
                now.finalized < last.finalized) {
                backwards.fetch_add(1);
            }
            // A thread's counts summed twice as it ends would pass what can be counted.
            if (now.created - before.created > kAll || now.disposed - before.disposed > kAll / 2 ||
                now.finalized - before.finalized > kAll / 2) {
                impossible.fetch_add(1);
            }
            last = now;
        }
    });
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t) {
        makers.emplace_back([t] {
            // Threads run for different lengths, so they end while others still count.
            for (int i = 0; i < kObjects; ++i) {
                static_cast<void>(host::gcnew<host::Handle<Plain>>((i + t) % 2 == 0));
                if (t % 2 == 0 && i % 1000 == 0) {
                    std::this_thread::yield();
                }
            }
        });
    }
    for (std::thread& maker : makers) {
        maker.join();
    }
    host::GC::WaitForPendingFinalizers();
    done = true;
    reader.join();

    const Counts after = read();
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_EQ(impossible.load(), 0);
    EXPECT_EQ(after.created - before.created, kAll);
    EXPECT_EQ(after.finalized - before.finalized, kAll / 2);
    EXPECT_EQ(after.disposed - before.disposed, kAll / 2);
}

} // namespace
