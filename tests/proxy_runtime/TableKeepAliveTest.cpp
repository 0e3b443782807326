// Keep-alive in the tables and iterators: the table, its key and info arguments and an
// iterator survive a native call that clears every handle the caller had to them, and end
// exactly once afterwards.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "support/TableFamilies.h"

namespace {

using namespace table_families;
using interface_diagnostics::totalLiveInstances;
using interface_testing::ScopedFailure;

// What a call goes through; the hook clears the caller's handles to these, and only these.
struct Uses {
    bool table = false;
    bool key = false;
    bool info = false;
    bool iterator = false;
};

// The caller's only handles: a table mapping key(0), a key and an info equal to that mapping,
// and an iterator from the internal getter, which holds no reference to the table.
template <class F>
struct Handles {
    Handles() {
        table.Add(key, info);
        iterator = F::internalIterator(table); // after the change, which ends earlier iterators
        static_cast<void>(iterator.MoveNext());
    }
    void clear(Uses uses) {
        if (uses.table) {
            table = nullptr;
        }
        if (uses.key) {
            key = nullptr;
        }
        if (uses.info) {
            info = nullptr;
        }
        if (uses.iterator) {
            iterator = nullptr;
        }
    }

    typename F::Table table = host::gcnew<typename F::Table>();
    typename F::Key key = F::key(0);
    typename F::Info info = F::info(u"Mapped");
    typename F::Iterator iterator;
};

// Under both hospices: nothing ends while the call runs, everything ends once afterwards.
template <class F, class Call>
void expectKeptAlive(const char* name, Uses uses, Call call) {
    for (const std::int32_t capacity : {16, 0}) {
        SCOPED_TRACE(std::string(name) + ", hospice " + std::to_string(capacity));
        const std::int64_t liveBefore = totalLiveInstances();
        OskeraApplication application(capacity);
        DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
        std::int64_t liveDuringCall = -1;
        std::int32_t queuedDuringCall = -1;
        {
            Handles<F> handles;
            host::GC::WaitForPendingFinalizers();
            const std::int64_t liveAtCall = totalLiveInstances();
            const std::int32_t queuedAtCall = hospice.count();
            const ScopedFailure hook(1, [&] {
                handles.clear(uses);
                host::GC::WaitForPendingFinalizers();
                liveDuringCall = totalLiveInstances();
                queuedDuringCall = hospice.count();
            });
            call(handles);
            EXPECT_TRUE(hook.fired());
            EXPECT_EQ(liveDuringCall, liveAtCall) << "a native object ended mid-call";
            EXPECT_EQ(queuedDuringCall, queuedAtCall) << "a proxy was finalised mid-call";
        }
        host::GC::WaitForPendingFinalizers();
        hospice.emptyHospice();
        EXPECT_EQ(totalLiveInstances(), liveBefore) << "leaked, or ended twice";
    }
}

template <class F>
class TableKeepAlive : public ::testing::Test {};
TYPED_TEST_SUITE(TableKeepAlive, AllTableFamilies, TableFamilyName);

// Each call goes through a copy of the caller's handle, as an expression would; the hook then
// clears the caller's own.
TYPED_TEST(TableKeepAlive, TablesArgumentsAndIteratorsOutliveTheCall) {
    using F = TypeParam;
    using H = Handles<F>;
    expectKeptAlive<F>("Add", {.table = true, .key = true, .info = true},
                       [](H& h) { typename F::Table(h.table).Add(h.key, h.info); });
    expectKeptAlive<F>("ContainsKey", {.table = true, .key = true},
                       [](H& h) { EXPECT_TRUE(typename F::Table(h.table).ContainsKey(h.key)); });
    expectKeptAlive<F>("Remove", {.table = true, .key = true},
                       [](H& h) { typename F::Table(h.table).Remove(h.key); });
    expectKeptAlive<F>("lookup", {.table = true, .key = true}, [](H& h) {
        const auto found = F::lookup(typename F::Table(h.table), h.key);
        EXPECT_EQ(F::infoText(found), "Mapped");
        found.Dispose();
    });
    expectKeptAlive<F>("GetKeys", {.table = true}, [](H& h) {
        const auto keys = typename F::Table(h.table).GetKeys();
        ASSERT_EQ(keys.Count(), 1);
        keys[0].Dispose();
    });
    expectKeptAlive<F>("internal iterator getter", {.table = true},
                       [](H& h) { F::internalIterator(typename F::Table(h.table)).Dispose(); });
    expectKeptAlive<F>("iterator GetValue", {.iterator = true}, [](H& h) {
        const auto value = typename F::Iterator(h.iterator).GetValue();
        EXPECT_EQ(F::infoText(value), "Mapped");
        value.Dispose();
    });
    expectKeptAlive<F>("iterator MoveNext", {.iterator = true},
                       [](H& h) { EXPECT_FALSE(typename F::Iterator(h.iterator).MoveNext()); });
}

// Through the caller's own handles: the hook clears the very handle the operation was called
// on, so only the call's pin holds the table (or the iterator) until it returns.
TYPED_TEST(TableKeepAlive, TargetsCalledThroughTheirOnlyHandleOutliveTheCall) {
    using F = TypeParam;
    using H = Handles<F>;
    expectKeptAlive<F>("Add", {.table = true, .key = true, .info = true},
                       [](H& h) { h.table.Add(h.key, h.info); });
    expectKeptAlive<F>("ContainsKey", {.table = true, .key = true},
                       [](H& h) { EXPECT_TRUE(h.table.ContainsKey(h.key)); });
    expectKeptAlive<F>("Count", {.table = true}, [](H& h) { EXPECT_EQ(h.table.Count(), 1); });
    expectKeptAlive<F>("Clear", {.table = true}, [](H& h) { h.table.Clear(); });
    expectKeptAlive<F>("GetValues", {.table = true}, [](H& h) {
        const auto values = h.table.GetValues();
        ASSERT_EQ(values.Count(), 1);
        values[0].Dispose();
    });
    // The result step copies the native iterator, which reads the table: the table must
    // still be there then.
    expectKeptAlive<F>("internal iterator getter", {.table = true},
                       [](H& h) { F::internalIterator(h.table).Dispose(); });
    expectKeptAlive<F>("iterator GetKey", {.iterator = true}, [](H& h) {
        const auto key = h.iterator.GetKey();
        EXPECT_EQ(F::keyText(key), F::keyText(F::key(0)));
        key.Dispose();
    });
    expectKeptAlive<F>("iterator Reset", {.iterator = true}, [](H& h) { h.iterator.Reset(); });
}

} // namespace
