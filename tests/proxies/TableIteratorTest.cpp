// The iterator proxies of the five families: the walk, the pairs it yields, its hold on
// the table proxy, and what an iterator does once its table is gone or changed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"
#include "support/TableFamilies.h"

namespace proxies_test {
namespace {

using namespace table_families;

template <class F>
class TableIterator : public ::testing::Test {
protected:
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    using Pair = host::KeyValuePair<typename F::Key, typename F::Info>;

    // A table mapping key(rank) to "Info <rank>" for ranks 0 to 2, added out of order.
    TableIterator() {
        for (const int rank : {2, 0, 1}) {
            const auto key = F::key(rank);
            const auto info = F::info(infoText(rank));
            m_table.Add(key, info);
            key.Dispose();
            info.Dispose();
        }
    }
    ~TableIterator() override {
        for (const host::Object& made : m_made) {
            made.as<host::IDisposable>().Dispose();
        }
        m_table.Dispose();
    }

    static std::u16string infoText(int rank) {
        return u"Info " + std::u16string(1, static_cast<char16_t>(u'0' + rank));
    }
    static std::string expectedKey(int rank) {
        const auto key = F::key(rank);
        std::string text = F::keyText(key);
        key.Dispose();
        return text;
    }
    static std::string expectedInfo(int rank) { return host::String(infoText(rank)).ToUtf8(); }

    // The pair's values as "key=info"; its proxies are disposed when the test ends.
    std::string text(const Pair& pair) {
        m_made.push_back(pair.Key());
        m_made.push_back(pair.Value());
        return F::keyText(pair.Key()) + "=" + F::infoText(pair.Value());
    }
    static std::string expected(int rank) { return expectedKey(rank) + "=" + expectedInfo(rank); }

    Iterator keep(Iterator iterator) {
        m_made.push_back(iterator);
        return iterator;
    }

    const Table m_table = host::gcnew<Table>();

private:
    std::vector<host::Object> m_made;
};
TYPED_TEST_SUITE(TableIterator, AllTableFamilies, TableFamilyName);

TYPED_TEST(TableIterator, WalksEveryMappingOnceInKeyOrderAndResets) {
    const auto iterator = this->keep(TypeParam::publicIterator(this->m_table));
    EXPECT_TRUE(iterator.IsValidObject());
    for (int rank = 0; rank < 3; ++rank) {
        ASSERT_TRUE(iterator.MoveNext());
        EXPECT_FALSE(iterator.IsDone());
        EXPECT_EQ(this->text(iterator.Current()), this->expected(rank));
    }
    EXPECT_FALSE(iterator.MoveNext());
    EXPECT_TRUE(iterator.IsDone());
    EXPECT_FALSE(iterator.GetKey()) << "past the last mapping there is no key";

    iterator.Reset();
    ASSERT_TRUE(iterator.MoveNext());
    EXPECT_EQ(this->text(iterator.Current()), this->expected(0));
}

TYPED_TEST(TableIterator, RangeForAndTheNonGenericProtocolWalkTheSamePairs) {
    std::vector<std::string> walked;
    for (auto pair : this->m_table) {
        walked.push_back(this->text(pair));
    }
    EXPECT_EQ(walked,
              (std::vector<std::string>{this->expected(0), this->expected(1), this->expected(2)}));

    const auto basic =
        this->keep(this->m_table.GetBasicIEnumerator().template as<typename TypeParam::Iterator>());
    const host::IEnumerator<> protocol = basic;
    ASSERT_TRUE(protocol.MoveNext());
    EXPECT_EQ(
        this->text(
            protocol.CurrentObject().template as<host::Box<typename TestFixture::Pair>>().Value()),
        this->expected(0));
}

TYPED_TEST(TableIterator, IteratorsWalkIndependentlyAndEachReadIsANewCopy) {
    using F = TypeParam;
    const auto first = this->keep(F::publicIterator(this->m_table));
    const auto second =
        this->keep(this->m_table.GetEnumerator().template as<typename F::Iterator>());
    ASSERT_TRUE(first.MoveNext());
    ASSERT_TRUE(first.MoveNext());
    ASSERT_TRUE(second.MoveNext());
    EXPECT_EQ(this->text(second.Current()), this->expected(0));
    EXPECT_EQ(this->text(first.Current()), this->expected(1));

    const auto once = first.Current();
    const auto twice = first.Current();
    EXPECT_EQ(this->text(once), this->text(twice));
    EXPECT_NE(once.Key(), twice.Key());
    EXPECT_NE(once.Value(), twice.Value());
    F::changeKey(once.Key());
    F::changeInfo(once.Value());
    EXPECT_EQ(this->text(first.Current()), this->expected(1)) << "the table is unchanged";
}

// The font, linetype and layer iterators hold one state guard across the two reads of
// Current; the lineweight and pattern iterators open only those of GetKey and GetValue.
TYPED_TEST(TableIterator, CurrentHoldsOneGuardAcrossBothReadsWhereTheFamilySaysSo) {
    const auto iterator = this->keep(TypeParam::publicIterator(this->m_table));
    ASSERT_TRUE(iterator.MoveNext());
    const GuardBalance guard;
    std::vector<int> open;
    const auto record = [&] {
        open.push_back(OSKERA_MAINTAIN_STATE::openOnThisThread());
    };
    {
        // getKey is the first native call of Current; its hook arms the next one, getValue.
        const interface_testing::ScopedFailure onKey(1, [&] {
            record();
            interface_testing::armHook(1, record);
        });
        static_cast<void>(this->text(iterator.Current()));
    }
    const int outer = TypeParam::kCurrentHoldsGuard ? 1 : 0;
    EXPECT_EQ(open, (std::vector<int>{guard.before() + outer + 1, guard.before() + outer + 1}));
}

TYPED_TEST(TableIterator, NullHandleReachesTheInstanceCheckOfGetKey) {
    using F = TypeParam;
    const typename F::Iterator none = nullptr;
    const std::function<void()> reads[] = {
        [&] { static_cast<void>(none.Current()); },
        [&] { static_cast<void>(none.CurrentObject()); },
    };
    for (const auto& read : reads) {
        const GuardBalance guard;
        const auto raised = raisedBy<ArgumentNullExceptionProxy>(read);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->ArgumentName(), host::String(F::kIterator));
        EXPECT_EQ(raised->FunctionId().Function(),
                  host::String(memberFunction(F::kIterator, u"GetKey")));
    }
    EXPECT_TRUE(
        raisedBy<host::NullReferenceException>([&] { F::setReference(none, this->m_table); }));
}

// An iterator from the public getters keeps its table proxy, and so the owned native table,
// reachable after every other reference is gone, also once the iterator is disposed; one from
// the internal getter does not.
TYPED_TEST(TableIterator, PublicIteratorsKeepTheirTableProxyReachable) {
    using F = TypeParam;
    OskeraApplication application;
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    const std::int64_t tables = interface_diagnostics::liveInstances<typename F::NativeTable>();
    const std::int32_t queued = hospice.count();

    auto table = host::gcnew<typename F::Table>();
    const auto key = F::key(0);
    const auto info = F::info(this->infoText(0));
    table.Add(key, info);
    key.Dispose();
    info.Dispose();
    typename F::Iterator walking = F::publicIterator(table);
    typename F::Iterator disposed = table.GetEnumerator().template as<typename F::Iterator>();
    disposed.Dispose();
    const typename F::Iterator internal = F::internalIterator(table);
    table = nullptr;
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(hospice.count(), queued) << "the table proxy was finalised under its iterators";
    ASSERT_TRUE(walking.MoveNext());
    EXPECT_EQ(this->text(walking.Current()), this->expected(0));

    // Replacing the references with null lets go of the table proxy: it is finalised and its
    // native table handed to the hospice, under the iterators still alive.
    F::setReference(walking, nullptr);
    F::setReference(disposed, nullptr);
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(hospice.count(), queued + 1);
    hospice.emptyHospice();
    EXPECT_EQ(interface_diagnostics::liveInstances<typename F::NativeTable>(), tables);
    // The native iterator noticed its table's end and refuses, through the envelope.
    for (const auto& iterator : {internal, walking}) {
        EXPECT_TRUE(raisedBy<ApplicationExceptionProxy>([&] { iterator.MoveNext(); }));
    }
    internal.Dispose();
    walking.Dispose();
}

} // namespace
} // namespace proxies_test
