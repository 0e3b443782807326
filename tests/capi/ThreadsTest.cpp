// The C interface's handles across threads: shared calls, Dispose during another thread's
// call, racing releases, releases during other threads' calls through the same handles, and
// handle churn on eight threads while the finaliser runs.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/c/InterfaceAPI.h>

namespace capi_test {
namespace {

// Calls the C interface from several threads at once and counts the statuses that come back. The
// fixture makes an application for each test and, after the body has joined its threads, settles
// and checks that no handle, native object or hospice entry remains, so a leak in a test shows up
// in TearDown. Workers report through atomic counters captured by reference, and the totals are
// checked after the joins. The tests differ in what they race: reads against Dispose, Release
// against Release, handle churn against settling, and calls against Release; the last one passes
// handles from threads that have ended.
constexpr char16_t kArial[] = u"Arial";

class CThreads : public ::testing::Test {
protected:
    // After a fatal failure here googletest skips the test body but still runs TearDown.
    void SetUp() override {
        ASSERT_EQ(iapi_application_create(1024, &m_application, nullptr), IAPI_OK);
    }
    void TearDown() override {
        // Settling comes before the counts: proxies released without Dispose are still waiting for
        // the finaliser and the hospice, and would be counted as left over.
        ASSERT_EQ(iapi_settle(nullptr, nullptr), IAPI_OK);
        iapi_statistics stats{};
        ASSERT_EQ(iapi_get_statistics(&stats, nullptr), IAPI_OK);
        // The three counts are not fatal, so one leak does not hide another and the application is
        // still destroyed.
        EXPECT_EQ(stats.handles_live, 0);
        EXPECT_EQ(stats.native_objects_alive, 0);
        EXPECT_EQ(stats.hospice_held, 0);
        ASSERT_EQ(iapi_application_destroy(m_application, nullptr), IAPI_OK);
    }

private:
    iapi_application* m_application = nullptr;
};

// Each reader leaves its loop at its first invalid-object status, so eight readers give exactly 8
// in invalid. A reader that used up its 10,000,000 turns without seeing the Dispose would leave
// the total short.
TEST_F(CThreads, SharedKeyReadByEightThreadsWhileOneDisposesIt) {
    iapi_ExportFontKeyProxy key{};
    ASSERT_EQ(iapi_ExportFontKeyProxy_Create(kArial, 5, &key, nullptr), IAPI_OK);
    std::atomic<int> ok{0}, invalid{0}, other{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            // Until this thread sees the proxy disposed (bounded, so a fault cannot hang).
            for (int i = 0; i < 10'000'000; ++i) {
                iapi_string* name = nullptr;
                const iapi_status s =
                    iapi_ExportFontKeyProxy_get_OriginalFontName(key, &name, nullptr);
                if (s == IAPI_OK) {
                    // 5 is the length of kArial's text: an OK status must bring the whole name,
                    // even when the Dispose lands during the call.
                    if (name == nullptr || name->length != 5) {
                        ++other;
                    }
                    iapi_string_free(name);
                    ++ok;
                } else if (s == IAPI_INVALID_OBJECT) {
                    ++invalid;
                    return;
                } else {
                    ++other;
                }
            }
        });
    }
    std::thread disposer([&] {
        // Waits for 100 good reads summed over the eight readers, so that the Dispose meets
        // threads already calling rather than a handle nobody has used yet.
        while (ok.load() < 100) {
            std::this_thread::yield();
        }
        EXPECT_EQ(iapi_ExportFontKeyProxy_Dispose(key, nullptr), IAPI_OK);
    });
    for (auto& r : readers) {
        r.join();
    }
    disposer.join();
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(invalid.load(), 8);
    // The Dispose ended the proxy and not the handle, which still takes one successful Release.
    EXPECT_EQ(iapi_ExportFontKeyProxy_Release(key, nullptr), IAPI_OK);
}

// Four threads release the same handle in each of 200 rounds: one must win and the other three be
// refused, 1 + 3 = 4.
TEST_F(CThreads, OfRacingReleasesOfOneHandleExactlyOneSucceeds) {
    for (int round = 0; round < 200; ++round) {
        iapi_ExportFontKeyProxy key{};
        ASSERT_EQ(iapi_ExportFontKeyProxy_Create(kArial, 5, &key, nullptr), IAPI_OK);
        std::atomic<int> released{0}, refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The conditional yields one of the two atomics itself, not a copy, so the increment
            // lands on the shared counter.
            threads.emplace_back([&] {
                (iapi_ExportFontKeyProxy_Release(key, nullptr) == IAPI_OK ? released : refused)++;
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        ASSERT_EQ(released.load(), 1);
        ASSERT_EQ(refused.load(), 3);
    }
}

// Each of the eight threads fills a table of its own with 2,000 pairs, 16,000 in all, while a
// ninth thread settles 50 times. The tables are not shared, so what the threads contend for is the
// handles and the runtime behind them.
TEST_F(CThreads, EightThreadsMakeAndDropHandlesWhileTheFinaliserRuns) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            iapi_ExportFontTableProxy table{};
            if (iapi_ExportFontTableProxy_CreateDefault(&table, nullptr) != IAPI_OK) {
                ++failures;
                return;
            }
            for (int i = 0; i < 2000; ++i) {
                iapi_ExportFontKeyProxy key{};
                iapi_ExportFontInfoProxy info{};
                bool found = false;
                // The chain stops at the first call that fails. Each turn makes its key from the
                // same name, so later turns call Add with a key equal to earlier ones, and Add
                // must still return IAPI_OK.
                if (iapi_ExportFontKeyProxy_Create(kArial, 5, &key, nullptr) != IAPI_OK ||
                    iapi_ExportFontInfoProxy_Create(kArial, 5, &info, nullptr) != IAPI_OK ||
                    iapi_ExportFontTableProxy_Add(table, key, info, nullptr) != IAPI_OK ||
                    iapi_ExportFontTableProxy_ContainsKey(table, key, &found, nullptr) != IAPI_OK ||
                    !found) {
                    ++failures;
                }
                // Half disposed at once, half left to the collector and the hospice.
                if (i % 2 == 0) {
                    iapi_ExportFontKeyProxy_Dispose(key, nullptr);
                }
                iapi_ExportFontKeyProxy_Release(key, nullptr);
                iapi_ExportFontInfoProxy_Release(info, nullptr);
            }
            iapi_ExportFontTableProxy_Release(table, nullptr);
        });
    }
    std::thread emptier([&] {
        for (int i = 0; i < 50; ++i) {
            iapi_settle(nullptr, nullptr);
        }
    });
    for (auto& t : threads) {
        t.join();
    }
    emptier.join();
    EXPECT_EQ(failures.load(), 0);
}

// A handle released while other threads call through it: each call either finishes on its
// own reference or is refused as invalid object; the release never ends a proxy under a call.
TEST_F(CThreads, HandlesReleasedWhileOtherThreadsCallThroughThem) {
    constexpr int kKeys = 64;
    std::atomic<int> other{0}, invalid{0};
    for (int round = 0; round < 60; ++round) {
        // The releaser's handles are the only references: releasing one drops its proxy.
        iapi_ExportLineweightTableProxy table{};
        ASSERT_EQ(iapi_ExportLineweightTableProxy_CreateDefault(&table, nullptr), IAPI_OK);
        std::vector<iapi_ExportLineweightKeyProxy> keys(kKeys);
        // The keys are numbered 0 to 63, all different, so the table ends up with 64 entries and
        // GetKeys has a real list to build while the handles are being released.
        for (int i = 0; i < kKeys; ++i) {
            iapi_ExportLineweightInfoProxy info{};
            ASSERT_EQ(iapi_ExportLineweightKeyProxy_Create(i, &keys[std::size_t(i)], nullptr),
                      IAPI_OK);
            ASSERT_EQ(iapi_ExportLineweightInfoProxy_Create(u"w", 1, &info, nullptr), IAPI_OK);
            ASSERT_EQ(
                iapi_ExportLineweightTableProxy_Add(table, keys[std::size_t(i)], info, nullptr),
                IAPI_OK);
            ASSERT_EQ(iapi_ExportLineweightInfoProxy_Release(info, nullptr), IAPI_OK);
        }
        std::atomic<bool> started{false}, released{false};
        // Sorts one call's outcome: invalid object is what a call may get once its handle is
        // released, while another failure counts as a fault. The error is freed whatever the
        // status was.
        auto account = [&](iapi_status s, iapi_error* error) {
            if (s == IAPI_INVALID_OBJECT) {
                ++invalid;
            } else if (s != IAPI_OK) {
                ++other;
            }
            iapi_error_free(error);
        };
        std::vector<std::thread> callers;
        for (int t = 0; t < 4; ++t) {
            callers.emplace_back([&, t] {
                // The flag is tested after the body, so each caller makes at least one pass, even
                // one that starts when the releases are already over.
                do {
                    started = true;
                    iapi_error* error = nullptr;
                    // Two of the four callers list the table's keys and the other two read the
                    // keys one by one, so both the table's handle and the keys' handles are
                    // released under use.
                    if (t % 2 == 0) {
                        // Null and 0 to start with, so that a refused call which writes neither
                        // leaves the loop below with nothing to release.
                        iapi_ExportLineweightKeyProxy* listed = nullptr;
                        std::int32_t count = 0;
                        const iapi_status s =
                            iapi_ExportLineweightTableProxy_GetKeys(table, &listed, &count, &error);
                        for (std::int32_t i = 0; i < count; ++i) {
                            // The listed handles are new ones that belong to this caller: each is
                            // released here, and the block that held them is freed afterwards.
                            iapi_ExportLineweightKeyProxy_Release(listed[i], nullptr);
                        }
                        iapi_handles_free(listed);
                        account(s, error);
                    } else {
                        for (const auto& key : keys) {
                            std::int32_t weight = -1;
                            // account() has freed the previous key's error, so the pointer must be
                            // cleared before it is passed on again.
                            error = nullptr;
                            const iapi_status s =
                                iapi_ExportLineweightKeyProxy_get_OriginalLineweight(key, &weight,
                                                                                     &error);
                            account(s, error);
                        }
                    }
                } while (!released);
            });
        }
        // This waits for the first caller only. The others may start before, during or after the
        // releases, which varies the overlap from round to round.
        while (!started) {
            std::this_thread::yield();
        }
        // The callers go on using the same handle values while these releases run. The vector
        // itself is only read from here until the joins, so the threads share it without a lock.
        ASSERT_EQ(iapi_ExportLineweightTableProxy_Release(table, nullptr), IAPI_OK);
        for (const auto& key : keys) {
            ASSERT_EQ(iapi_ExportLineweightKeyProxy_Release(key, nullptr), IAPI_OK);
        }
        released = true;
        for (auto& c : callers) {
            c.join();
        }
    }
    EXPECT_EQ(other.load(), 0);
    // The callers' last passes came after every release.
    EXPECT_GT(invalid.load(), 0);
}

// Each thread keeps free handle slots of its own; a thread that ends hands them back, and a
// handle made on one thread may be released on another.
TEST_F(CThreads, ThreadsThatEndGiveTheirCachedSlotsBack) {
    for (int round = 0; round < 32; ++round) {
        // Thread 0 alone writes to this vector, one index per key, and the main thread reads it
        // after the joins, so it needs no lock. Its full size is set here because the thread
        // assigns by index.
        std::vector<iapi_ExportFontKeyProxy> madeElsewhere(300);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 300; ++i) {
                    iapi_ExportFontKeyProxy key{};
                    // Inside the lambda a failed ASSERT_EQ returns from the lambda only: it ends
                    // this thread's work, not the test.
                    ASSERT_EQ(iapi_ExportFontKeyProxy_Create(kArial, 5, &key, nullptr), IAPI_OK);
                    if (t == 0) {
                        madeElsewhere[static_cast<std::size_t>(i)] = key;
                    } else {
                        ASSERT_EQ(iapi_ExportFontKeyProxy_DisposeAndRelease(key, nullptr), IAPI_OK);
                    }
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        // Released by this thread, not the one that made them, which has ended.
        for (const auto& key : madeElsewhere) {
            ASSERT_EQ(iapi_ExportFontKeyProxy_DisposeAndRelease(key, nullptr), IAPI_OK);
            // The handle was given up on the line above, so its old value must now be refused, not
            // accepted a second time.
            ASSERT_EQ(iapi_ExportFontKeyProxy_Release(key, nullptr), IAPI_INVALID_OBJECT);
        }
    }
}

} // namespace
} // namespace capi_test
