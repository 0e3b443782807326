// An iterator whose table has gone or changed never reads freed memory: the native iterator
// refuses with its application error, which callers receive as ApplicationExceptionProxy from
// the envelope. The asan preset runs this suite too.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/DocumentTables.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"
#include "support/TableFamilies.h"

namespace proxies_test {
namespace {

using namespace table_families;

// The test compares the whole text with Message(), because both kinds of ending raise the same
// exception type and only the wording tells a destroyed table from a changed one.
constexpr std::u16string_view kDestroyed =
    u"The export mapping table of this iterator has been destroyed.";
constexpr std::u16string_view kChanged =
    u"The export mapping table was changed after this iterator was made; get a new iterator "
    u"from the table.";

// How a walk loses its table, and what the iterator then reports.
struct Ending {
    const char* name;
    // When false, the test builds the table with the default constructor, and the document's table
    // takes no part in the walk.
    bool referencing; // the table proxy references a document's table
    std::u16string_view message;
    // Ends the walk: the table proxy, the document's table and the key the table maps.
    std::function<void(const host::Object& table, const std::function<void()>& destroyDocument,
                       const host::Object& key)>
        end;
};

// The callbacks take plain host::Object handles, so Ending itself needs no family parameter; each
// one casts back to the family's own type before it acts.
template <class F>
std::vector<Ending> endings() {
    using Table = typename F::Table;
    using Key = typename F::Key;
    // Captured by value in the endings below: they are called after this function has returned,
    // when a reference to this local would dangle.
    const auto table = [](const host::Object& t) {
        return t.as<Table>();
    };
    return {
        {"table proxy disposed", false, kDestroyed,
         [table](const host::Object& t, const auto&, const auto&) {
             table(t).Dispose();
         }},
        {"document table destroyed", true, kDestroyed,
         [](const host::Object&, const auto& destroyDocument, const auto&) {
             destroyDocument();
         }},
        {"mapping added", false, kChanged,
         [table](const host::Object& t, const auto&, const auto&) {
             // The test has mapped ranks 0 and 1, so rank 5 brings a new key instead of repeating
             // one.
             const Key key = F::key(5);
             const typename F::Info info = F::info(u"Added");
             table(t).Add(key, info);
             key.Dispose();
             info.Dispose();
         }},
        {"mapping removed", true, kChanged,
         [table](const host::Object& t, const auto&, const host::Object& key) {
             // After one MoveNext the walk stands on rank 0, the first in key order, and this is
             // that very key: the mapping under the iterator goes. The key must still be
             // undisposed here.
             table(t).Remove(key.as<Key>());
         }},
        {"table cleared", false, kChanged,
         [table](const host::Object& t, const auto&, const auto&) {
             // The native table lives on, only empty, so the iterator has to report a change and
             // not a destruction.
             table(t).Clear();
         }},
    };
}

template <class F>
class IteratorSafety : public ::testing::Test {};
TYPED_TEST_SUITE(IteratorSafety, TableFamilies, TableFamilyName);

TYPED_TEST(IteratorSafety, AnIteratorWhoseTableWentOrChangedRefusesEveryOperation) {
    using F = TypeParam;
    using Iterator = typename F::Iterator;
    // All six run in turn on one iterator, so the refusal has to last: a refused MoveNext must not
    // end it, and Reset, third in the list, must not revive the walk for the reads after it.
    const std::function<void(const Iterator&)> operations[] = {
        [](const Iterator& it) { static_cast<void>(it.MoveNext()); },
        [](const Iterator& it) { static_cast<void>(it.IsDone()); },
        [](const Iterator& it) { it.Reset(); },
        [](const Iterator& it) { static_cast<void>(it.GetKey()); },
        [](const Iterator& it) { static_cast<void>(it.GetValue()); },
        [](const Iterator& it) { static_cast<void>(it.Current()); },
    };
    for (const Ending& ending : endings<F>()) {
        SCOPED_TRACE(ending.name);
        // Counted before the document and the table proxy exist, so the comparison at the end of
        // the round requires the native tables of both to be gone.
        const std::int64_t tables = interface_diagnostics::liveInstances<typename F::NativeTable>();
        interface_testing::DocumentTable<typename F::NativeTable> document;
        const auto table = ending.referencing ? host::gcnew<typename F::Table>(document.get())
                                              : host::gcnew<typename F::Table>();
        const auto key = F::key(0);
        const auto info = F::info(u"Mapped");
        const auto second = F::key(1);
        table.Add(key, info);
        table.Add(second, info);
        // The table holds its own copies, so the second key can go at once; the first is kept for
        // the ending that removes its mapping.
        second.Dispose();
        const Iterator iterator = F::publicIterator(table);
        // Puts the walk on a mapping first. The refusals that follow then cannot be explained by
        // an iterator that was never started.
        ASSERT_TRUE(iterator.MoveNext());

        ending.end(
            table, [&] { document.destroy(); }, key);
        for (const auto& operation : operations) {
            const GuardBalance guard;
            const auto raised = raisedBy<ApplicationExceptionProxy>([&] { operation(iterator); });
            ASSERT_TRUE(raised);
            EXPECT_EQ(raised->Message(), host::String(ending.message));
        }
        // Disposing has to work although the iterator's table is already gone or changed.
        iterator.Dispose();
        // In the first ending this is the second Dispose of the same proxy, which does nothing.
        table.Dispose();
        key.Dispose();
        info.Dispose();
        // For the ending that destroys the document's table this is a repeated call, so destroy()
        // has to accept one.
        document.destroy();
        host::GC::WaitForPendingFinalizers();
        EXPECT_EQ(interface_diagnostics::liveInstances<typename F::NativeTable>(), tables);
    }
}

// A walk that survives: a new iterator after the change sees the table as it is now.
TYPED_TEST(IteratorSafety, ANewIteratorAfterAChangeWalksTheChangedTable) {
    using F = TypeParam;
    const auto table = host::gcnew<typename F::Table>();
    const auto key = F::key(0);
    const auto info = F::info(u"Mapped");
    // Made while the table is still empty; the Add that follows is the change that makes this
    // iterator refuse.
    const auto before = F::publicIterator(table);
    table.Add(key, info);
    const auto after = F::publicIterator(table);
    EXPECT_TRUE(raisedBy<ApplicationExceptionProxy>([&] { before.MoveNext(); }));
    // One mapping was added, so the new iterator moves once and then reports the end.
    ASSERT_TRUE(after.MoveNext());
    EXPECT_FALSE(after.MoveNext());
    before.Dispose();
    after.Dispose();
    table.Dispose();
    key.Dispose();
    info.Dispose();
}

// Current reads the key, then the value: when the value fails, the key just made is left to
// finalisation, which hands its native key to the hospice; nothing is lost or kept.
TYPED_TEST(IteratorSafety, AFailingValueReadLeavesTheKeyToFinalisation) {
    using F = TypeParam;
    OskeraApplication application;
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    // Taken before any key of this test is made, so the last check covers both the test's own key
    // and the one made inside Current.
    const std::int64_t keys = interface_diagnostics::liveInstances<typename F::NativeKey>();
    const auto table = host::gcnew<typename F::Table>();
    const auto key = F::key(0);
    const auto info = F::info(u"Mapped");
    table.Add(key, info);
    const auto iterator = F::publicIterator(table);
    ASSERT_TRUE(iterator.MoveNext());
    // Read just before the failing call, so the later difference of one belongs to that call
    // alone.
    const std::int32_t queued = hospice.count();
    {
        // Current makes two native calls, getKey and then getValue. Failing the second lets the
        // key be made and stops the value.
        const interface_testing::ScopedFailure failure(2, interface_testing::FailureKind::BadAlloc);
        const auto raised = raisedBy<InternalExceptionProxy>([&] { iterator.Current(); });
        ASSERT_TRUE(raised);
        // The error names GetValue, not Current, which confirms that the key had already been read
        // when the failure struck.
        EXPECT_EQ(raised->FunctionId().Function(),
                  host::String(memberFunction(F::kIterator, u"GetValue")));
    }
    // The caller never received the key proxy and cannot dispose it; its finaliser has to run
    // before the hospice is counted.
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(hospice.count(), queued + 1);
    // The queued native key still counts as alive until the hospice is emptied, so this must come
    // before the final count.
    hospice.emptyHospice();
    iterator.Dispose();
    table.Dispose();
    key.Dispose();
    info.Dispose();
    EXPECT_EQ(interface_diagnostics::liveInstances<typename F::NativeKey>(), keys);
}

} // namespace
} // namespace proxies_test
