// Stress: eight caller threads make, read, walk and drop proxies of every family (half never
// disposed) while the finaliser thread runs, another thread empties the hospice and a third
// makes and destroys the document tables the callers reference. At the end, after waiting
// for finalisers and emptying the hospice, no native object is alive.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>

#include "NativeCensus.h"
#include "ProxyChurn.h"
#include "TableChurn.h"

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

// The document: one table of each simple family, which its own thread keeps destroying and
// remaking. Callers reach a table only while holding its lock (a table is never destroyed in
// the middle of an operation on it), but keep walking iterators and drop their proxies after
// letting go, when the table may be gone.
template <class F>
class DocumentSlot {
public:
    ~DocumentSlot() { delete m_table; }

    void remake() {
        const std::lock_guard lock(m_mutex);
        delete m_table;
        m_table = new typename F::NativeTable();
        ++m_generations;
    }
    void destroy() {
        const std::lock_guard lock(m_mutex);
        delete m_table;
        m_table = nullptr;
    }
    // Runs work(table) while the document leaves its table alone; not at all without one.
    template <class Work>
    void hold(Work&& work) {
        const std::lock_guard lock(m_mutex);
        if (m_table != nullptr) {
            work(m_table);
        }
    }
    std::int64_t generations() const { return m_generations.load(); }

private:
    std::mutex m_mutex;
    typename F::NativeTable* m_table = nullptr;
    std::atomic<std::int64_t> m_generations{0};
};

template <class... Traits>
using DocumentSlots = std::tuple<DocumentSlot<TableFamily<Traits>>...>;

// One slot for every family whose table can be a document's, in table order.
struct Document {
    families::DocumentTableFamilies<DocumentSlots> slots;

    template <class Each>
    void forEach(Each&& each) {
        std::apply([&](auto&... slot) { (each(slot), ...); }, slots);
    }
    template <class F>
    DocumentSlot<F>& slot() {
        return std::get<DocumentSlot<F>>(slots);
    }
};

// One caller round over every family: values, an own table, and the document's table. Every
// other family disposes what it made and leaves the rest to the collector, alternating by round.
void callerRound(Document& document, std::uint32_t round) {
    churnValues(4, round);
    bool dispose = round % 2 == 0;
    forEachFamily([&]<class F>() {
        churnOwnTable<F>(3, dispose);
        if constexpr (kDocumentTables<F>) {
            DocumentSlot<F>& slot = document.slot<F>();
            churnDocumentTable<F>([&slot](auto&& work) { slot.hold(work); }, dispose);
        }
        dispose = !dispose;
    });
}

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
    Document document;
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
        std::thread documentThread([&] {
            guarded(failure, "document", [&] {
                while (!stop.load()) {
                    document.forEach([](auto& slot) { slot.remake(); });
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
                        callerRound(document, round + static_cast<std::uint32_t>(c));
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
        documentThread.join();
        document.forEach([](auto& slot) { slot.destroy(); });
    } // the application waits for finalisers and empties its hospice a last time
    settle();
    std::cout << "stress: " << kCallers << " callers, " << rounds.load() << " rounds, "
              << emptied.load() << " objects destroyed by the hospice's owner, "
              << document.slot<FontTables>().generations() << " document font tables" << std::endl;
    EXPECT_EQ(failure.what(), "");
    EXPECT_EQ(NativeCensus::take().total(), 0) << NativeCensus::take().nonZero();
}

} // namespace
} // namespace reliability
