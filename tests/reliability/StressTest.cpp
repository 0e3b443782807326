// Stress: eight caller threads make, read, walk and drop proxies of every family (half never
// disposed) while the finaliser thread runs, another thread empties the hospice and a third
// makes and destroys the document tables the callers reference. At the end, after waiting
// for finalisers and emptying the hospice, no native object is alive.
#include "NativeCensus.h"
#include "ProxyChurn.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <db/OskeraApplication.h>
#include <exception>
#include <gtest/gtest.h>
#include <host/GC.h>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace reliability {
namespace {

constexpr int kCallers = 8;

// Milliseconds to run: INTERFACEAPI_STRESS_MS, else 2000.
std::chrono::milliseconds stressTime() {
    if (const char* text = std::getenv("INTERFACEAPI_STRESS_MS")) {
        return std::chrono::milliseconds(std::max(1, std::atoi(text)));
    }
    return std::chrono::milliseconds(2000);
}

// The first failure any thread met; the test reports it after joining.
class FirstFailure {
public:
    void record(const std::string& what) {
        const std::lock_guard lock(m_mutex);
        if (m_what.empty()) {
            m_what = what;
        }
    }
    std::string what() const {
        const std::lock_guard lock(m_mutex);
        return m_what;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_what;
};

template <class Work>
void guarded(FirstFailure& failure, const char* thread, Work&& work) {
    try {
        work();
    } catch (const host::Exception& e) {
        failure.record(std::string(thread) + ": host exception " + e.Message().ToUtf8());
    } catch (const std::exception& e) {
        failure.record(std::string(thread) + ": " + e.what());
    } catch (...) {
        failure.record(std::string(thread) + ": unknown exception");
    }
}

TEST(Stress, CallersFinaliserHospiceAndDocumentTablesTogether) {
    ASSERT_EQ(NativeCensus::take().total(), 0);
    FirstFailure failure;
    std::atomic<std::int64_t> rounds{0};
    std::atomic<std::int64_t> emptied{0};
    {
        OskeraApplication application(256); // small: some finalised objects find it full
        std::atomic<bool> stop{false};
        const auto deadline = std::chrono::steady_clock::now() + stressTime();

        std::thread hospiceOwner([&] {
            guarded(failure, "hospice", [&] {
                while (!stop.load()) {
                    emptied += application.getDiscardedObjectsHospice().emptyHospice();
                    std::this_thread::yield();
                }
            });
        });
        std::vector<std::thread> callers;
        for (int c = 0; c < kCallers; ++c) {
            callers.emplace_back([&, c] {
                guarded(failure, "caller", [&] {
                    for (std::uint32_t round = 0;
                         round < 2 || std::chrono::steady_clock::now() < deadline; ++round) {
                        churnValues(20, round + static_cast<std::uint32_t>(c));
                        ++rounds;
                    }
                });
            });
        }
        for (std::thread& caller : callers) {
            caller.join();
        }
        host::GC::WaitForPendingFinalizers();
        stop = true;
        hospiceOwner.join();
    } // the application waits for finalisers and empties its hospice a last time
    settle();
    std::cout << "stress: " << kCallers << " callers, " << rounds.load() << " rounds, "
              << emptied.load() << " objects destroyed by the hospice's owner" << std::endl;
    EXPECT_EQ(failure.what(), "");
    EXPECT_EQ(NativeCensus::take().total(), 0) << NativeCensus::take().nonZero();
}

} // namespace
} // namespace reliability
