// Native objects across threads: tables destroyed under running iterators, the failure
// switch armed while other threads make native calls, and the counters exact while threads
// that counted end.
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/utility/Allocators.h>

#include "NativeTest.h"

namespace interface_test {
namespace {

using ThreadsTest = NativeTest;

// Builds a table of distinct mappings. The keys share the category "Walls" and differ only in the
// subcategory, a single code unit with the value i, so entry 0 is named by one NUL. Beyond 65536
// entries the cast would wrap and add would replace earlier mappings. The layer names repeat after
// 26 entries, which does no harm because they are values and not keys.
std::unique_ptr<ExportLayerTable> layerTable(int entries) {
    auto table = std::make_unique<ExportLayerTable>();
    for (int i = 0; i < entries; ++i) {
        ExportLayerInfo info;
        info.setLayerName(str(std::u16string(1, static_cast<char16_t>(u'a' + i % 26))));
        info.addLayerModifier(LayerModifier(ModifierType::Level, str(u"-")));
        table->add(ExportLayerKey(str(u"Walls"), str(std::u16string(1, static_cast<char16_t>(i))),
                                  SpecialType::Default),
                   info);
    }
    return table;
}

// Walks until the iterator refuses; returns how many mappings it read.
int walkUntilRefused(ExportLayerTableIterator& iterator) {
    int read = 0;
    try {
        // The loop has no normal way out: after a full walk it resets and starts again, so only
        // the exception raised once the table is gone ends it. A caller must therefore make sure
        // that the table is destroyed, or this spins forever.
        for (;;) {
            while (iterator.moveNext()) {
                const Owner<ExportLayerKey> key(iterator.getKey());
                const Owner<ExportLayerInfo> info(iterator.getValue());
                read += key && info ? 1 : 0;
            }
            iterator.reset();
        }
    } catch (const ApplicationException& e) {
        EXPECT_EQ(text(e.getMessage()),
                  u"The export mapping table of this iterator has been destroyed.");
    }
    return read;
}

TEST_F(ThreadsTest, ATableDestroyedOnAnotherThreadStopsItsIteratorsSafely) {
    // Where the destruction falls among moveNext, getKey, getValue and reset depends on
    // scheduling, so the race is run forty times with a fresh table.
    for (int round = 0; round < 40; ++round) {
        std::unique_ptr<ExportLayerTable> table = layerTable(30);
        ExportLayerTableIterator iterator = table->getExportLayerTableIterator();
        // Copies walk on threads of their own, sharing the same mappings.
        std::vector<Owner<ExportLayerTableIterator>> copies;
        // The copies are made before a thread starts, while the table is certain to exist.
        for (int i = 0; i < 3; ++i) {
            copies.emplace_back(iterator.copy());
        }
        std::atomic<int> started{0};
        std::vector<std::thread> walkers;
        for (auto& copy : copies) {
            // The walker gets a plain pointer; the Owner stays in copies, which outlives the
            // walkers because they are joined before the round ends.
            walkers.emplace_back([&started, it = copy.get()] {
                started.fetch_add(1);
                walkUntilRefused(*it);
            });
        }
        std::thread destroyer([&] {
            // Waits until all three walkers have reported in, so that the table goes away under
            // running threads. The walk on the main thread is not counted and may begin before or
            // after the destruction.
            while (started.load() < 3) {
                std::this_thread::yield();
            }
            table.reset();
        });
        walkUntilRefused(iterator);
        destroyer.join();
        for (auto& walker : walkers) {
            walker.join();
        }
        // Long after the table is gone the original iterator must still answer with an application
        // error.
        EXPECT_FALSE(applicationErrorOf([&] { iterator.isDone(); }).empty());
    }
}

TEST_F(ThreadsTest, TheSwitchCanBeArmedWhileOtherThreadsMakeNativeCalls) {
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> hooks{0};
    // Made before anything is armed: everything the workers do below may fail.
    std::vector<ExportFontTable> tables(4);
    std::vector<std::thread> workers;
    // Each worker has a table of its own, so what the threads share is the failure switch and not
    // table data.
    for (ExportFontTable& workerTable : tables) {
        workers.emplace_back([&, tablePointer = &workerTable] {
            ExportFontTable& table = *tablePointer;
            while (!stop.load()) {
                try {
                    table.add(ExportFontKey(str(u"k")), ExportFontInfo(str(u"v")));
                    const Arr<ExportFontKey> keys(table.getKeys());
                    auto iterator = table.getExportFontTableIterator();
                    iterator.moveNext();
                } catch (const std::bad_alloc&) {
                    // Both kinds of injected exception have to be caught inside the loop, since
                    // one that left the thread function would end the process through
                    // std::terminate.
                    failures.fetch_add(1);
                } catch (const ApplicationException&) {
                    failures.fetch_add(1);
                }
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        const interface_testing::CallCounter counter;
        // The failing call cycles from 1 to 7 while the kind alternates: i = 8 arms call 2 with
        // BadAlloc, i = 9 arms call 3 with ApplicationException.
        interface_testing::armFailure(
            1 + i % 7, i % 2 == 0 ? interface_testing::FailureKind::BadAlloc
                                  : interface_testing::FailureKind::ApplicationException);
        std::this_thread::yield();
        interface_testing::armHook(1 + i % 5, [&] { hooks.fetch_add(1); });
        std::this_thread::yield();
        // Two rounds in three leave the switch as it is, so the next arming can meet one that is
        // still pending.
        if (i % 3 == 0) {
            interface_testing::disarm();
        }
        EXPECT_GE(counter.calls(), 0);
    }
    // One more failure, to know that the workers met the switch at all (bounded in time).
    interface_testing::armFailure(1, interface_testing::FailureKind::BadAlloc);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (interface_testing::isArmed() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Set only after the wait, because stopped workers could no longer run into the armed failure.
    stop.store(true);
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_GE(failures.load(), 1);
}

// More threads than counter shards, one wave after another, each making and ending keys and
// leaving some alive as it ends (ended later on this thread, which counts them on its own
// shard), while a reader sums the shards throughout: no count is lost with the threads, and
// no read ever sees an object destroyed before it was made.
TEST_F(ThreadsTest, CountsStayExactWhileThreadsThatCountedEnd) {
    using StringPool = Allor::AlloType<Allor::kStringPool>;
    constexpr int kWaves = 12;
    constexpr int kThreadsPerWave = 8; // 96 threads: shards are shared, and reused as threads end
    constexpr int kPerThread = 2000;
    constexpr int kLeftAlive = 50;
    const std::int64_t constructedBefore =
        interface_diagnostics::constructedInstances<ExportFontKey>();
    const std::int64_t blocksBefore = StringPool::liveBlocks();
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> lowestSeen{0};
    std::thread reader([&] {
        while (!done.load()) {
            const std::int64_t live = interface_diagnostics::liveInstances<ExportFontKey>();
            if (live < lowestSeen.load()) {
                lowestSeen.store(live);
            }
        }
    });
    std::vector<std::unique_ptr<ExportFontKey>> leftAlive(
        static_cast<std::size_t>(kWaves * kThreadsPerWave * kLeftAlive));
    for (int wave = 0; wave < kWaves; ++wave) {
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreadsPerWave; ++t) {
            const auto first = static_cast<std::size_t>((wave * kThreadsPerWave + t) * kLeftAlive);
            workers.emplace_back([&leftAlive, first] {
                for (int i = 0; i < kPerThread; ++i) {
                    auto key = std::make_unique<ExportFontKey>(str(u"Arial"));
                    if (i < kLeftAlive) {
                        leftAlive[first + static_cast<std::size_t>(i)] = std::move(key);
                    }
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    const auto made = static_cast<std::int64_t>(kWaves * kThreadsPerWave * kPerThread);
    const auto alive = static_cast<std::int64_t>(leftAlive.size());
    EXPECT_EQ(interface_diagnostics::constructedInstances<ExportFontKey>() - constructedBefore,
              made);
    EXPECT_EQ(interface_diagnostics::liveInstances<ExportFontKey>(), alive);
    EXPECT_EQ(StringPool::liveBlocks() - blocksBefore, alive);
    leftAlive.clear();
    done.store(true);
    reader.join();
    EXPECT_EQ(lowestSeen.load(), 0);
    EXPECT_EQ(StringPool::liveBlocks(), blocksBefore);
}

} // namespace
} // namespace interface_test
