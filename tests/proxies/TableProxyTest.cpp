// The table proxies of the four simple families: what they hold, what they hand out, and how
// a proxy over a document's table behaves once that table is gone or the proxy disposed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"
#include "support/TableFamilies.h"

namespace proxies_test {
namespace {

using namespace table_families;

using namespace host::literals;

// Expected while the proxy is undisposed but its native table is gone; a disposed proxy reports
// kNotValidMessage instead.
constexpr std::u16string_view kReferencedMessage =
    u"The referenced object is not valid, possibly because it has been deleted from the "
    u"database, or its creation was undone.";

template <class F>
class TableProxy : public ::testing::Test {
protected:
    using Table = typename F::Table;
    using Key = typename F::Key;
    using Info = typename F::Info;

    // The list holds plain objects, so each is tried as a key, an info and a table in turn. They
    // go in the order they were made, often the table before its keys, which is fine because the
    // table holds copies. This runs after the test body's locals are gone, so a proxy over a
    // document's table is disposed when that table no longer exists.
    ~TableProxy() override {
        for (const host::Object& made : m_made) {
            if (const Key key = made.try_as<Key>()) {
                key.Dispose();
            } else if (const Info info = made.try_as<Info>()) {
                info.Dispose();
            } else if (const Table table = made.try_as<Table>()) {
                table.Dispose();
            }
        }
    }

    // Proxies made here are disposed when the test ends.
    template <class P>
    P keep(P proxy) {
        // Stores another handle to the same proxy and returns the first, so a call can be wrapped
        // around an expression without changing which object the test sees.
        m_made.push_back(proxy);
        return proxy;
    }
    Key key(int rank) { return keep(F::key(rank)); }
    Info info(std::u16string_view text) { return keep(F::info(text)); }
    Table table() { return keep(host::gcnew<typename F::Table>()); }

    // Reading a list element hands out a proxy that somebody has to dispose, so each one is passed
    // to keep before its text is taken.
    std::vector<std::string> keyTexts(const host::IList<Key>& keys) {
        std::vector<std::string> texts;
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            texts.push_back(F::keyText(keep(keys[i])));
        }
        return texts;
    }

private:
    std::vector<host::Object> m_made;
};
TYPED_TEST_SUITE(TableProxy, TableFamilies, TableFamilyName);

TYPED_TEST(TableProxy, NewTableIsEmptyValidAndListsNothing) {
    const auto table = this->table();
    EXPECT_TRUE(table.IsValidObject());
    EXPECT_EQ(table.Count(), 0);
    const auto keys = table.GetKeys();
    const auto values = table.GetValues();
    // An empty table gives empty lists, not null ones; the counts below may only be read once that
    // is established.
    ASSERT_TRUE(keys);
    ASSERT_TRUE(values);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(values.Count(), 0);
    EXPECT_FALSE(TypeParam::lookup(table, this->key(0))) << "an absent key gives a null info";
}

TYPED_TEST(TableProxy, MappingsAreCopiesFoundByAnEqualKey) {
    using F = TypeParam;
    const auto table = this->table();
    const auto key = this->key(1);
    const auto info = this->info(u"Mapped");
    table.Add(key, info);
    EXPECT_EQ(table.Count(), 1);

    // A second proxy of rank 1: equal in value to the key that was added but a different object,
    // so finding the mapping proves that lookup goes by value.
    const auto equal = this->key(1);
    EXPECT_TRUE(table.ContainsKey(equal));
    const auto found = this->keep(F::lookup(table, equal));
    ASSERT_TRUE(found);
    // Handles compare by identity here, so this holds even though both infos carry the same text.
    EXPECT_NE(found, info) << "a new proxy over a new copy";
    EXPECT_EQ(F::infoText(found), "Mapped");

    // Neither the proxies added nor one looked up reach into the table.
    F::changeKey(key);
    // All three proxies are changed after the Add. The changed key no longer matches, while the
    // untouched equal key still finds the mapping, and a fresh lookup still reads "Mapped"
    // although both info proxies now differ.
    F::changeInfo(info);
    F::changeInfo(found);
    EXPECT_TRUE(table.ContainsKey(equal));
    EXPECT_FALSE(table.ContainsKey(key));
    EXPECT_EQ(F::infoText(this->keep(F::lookup(table, equal))), "Mapped");

    table.Remove(equal);
    EXPECT_EQ(table.Count(), 0);
    // Clear needs a table with something in it to prove anything, so the mapping removed above is
    // added again; the info's changed text does not matter to the count.
    table.Add(equal, info);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
}

TYPED_TEST(TableProxy, ListsAreNewProxiesOfEqualValuesInKeyOrder) {
    using F = TypeParam;
    const auto table = this->table();
    for (const int rank : {2, 0, 1}) {
        // Each info carries the rank of its key, so rank 2 gets "Info 2". The character arithmetic
        // works for single digits only.
        table.Add(this->key(rank),
                  this->info(u"Info " + std::u16string(1, static_cast<char16_t>(u'0' + rank))));
    }
    const auto first = table.GetKeys();
    const auto second = table.GetKeys();
    const std::vector<std::string> ordered = {F::keyText(this->key(0)), F::keyText(this->key(1)),
                                              F::keyText(this->key(2))};
    EXPECT_EQ(this->keyTexts(first), ordered);
    EXPECT_EQ(this->keyTexts(second), ordered);
    // Two calls give two lists, and the loop below shows that their elements are separate proxies
    // too, although the texts agree.
    EXPECT_NE(first, second);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_NE(first[i], second[i]);
    }
    const auto values = table.GetValues();
    ASSERT_EQ(values.Count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        // Ranks went in as 2, 0, 1, so insertion order would give "Info 2" at index 0. Finding
        // "Info 0" there shows that the values follow the order of the keys.
        EXPECT_EQ(F::infoText(this->keep(values[i])), "Info " + std::to_string(i));
    }
}

TYPED_TEST(TableProxy, ARefusedArgumentAddsNothing) {
    using F = TypeParam;
    const auto table = this->table();
    const auto noInfo = [&] {
        // The key is a good one, so the refusal can only concern the info.
        table.Add(this->key(0), typename F::Info(nullptr));
    };
    const auto infoRefused = raisedBy<ArgumentNullExceptionProxy>(noInfo);
    ASSERT_TRUE(infoRefused);
    EXPECT_EQ(infoRefused->ArgumentName(), host::String(F::kInfoArgument));
    // With both arguments null the error names the key, which fixes the order of the checks: key
    // first, then info.
    const auto bothRefused = raisedBy<ArgumentNullExceptionProxy>(
        [&] { table.Add(typename F::Key(nullptr), typename F::Info(nullptr)); });
    ASSERT_TRUE(bothRefused);
    EXPECT_EQ(bothRefused->ArgumentName(), host::String(F::kKeyArgument));
    const auto containsRefused = raisedBy<ArgumentNullExceptionProxy>(
        [&] { static_cast<void>(table.ContainsKey(typename F::Key(nullptr))); });
    ASSERT_TRUE(containsRefused);
    EXPECT_EQ(containsRefused->ArgumentName(), host::String(F::kContainsKeyArgument));
    // Checked once after all the refusals: neither Add may have stored a mapping before it raised.
    EXPECT_EQ(table.Count(), 0);
}

// A proxy over a table that a document owns: it works on that table and never destroys it;
// once the table is gone, or the proxy disposed, every operation is refused before it reaches
// the core library, a null argument still first.
TYPED_TEST(TableProxy, ReferencingProxyWorksWhileTheDocumentsTableLives) {
    using F = TypeParam;
    interface_testing::DocumentTable<typename F::NativeTable> document;
    const auto referencing = this->keep(host::gcnew<typename F::Table>(document.get()));
    // Passing false spells out what the one-argument constructor does by itself: neither proxy
    // owns the table.
    const auto other = this->keep(host::gcnew<typename F::Table>(document.get(), false));
    EXPECT_TRUE(referencing.IsValidObject());
    // The proxy works on the very table it was given, not on a copy.
    EXPECT_EQ(F::nativeOf(referencing), document.get());
    referencing.Add(this->key(0), this->info(u"Mapped"));
    EXPECT_EQ(other.Count(), 1) << "both reach the document's one table";

    // Counted while the document's table is alive, so an unchanged number after the Dispose shows
    // that the table was not destroyed.
    const std::int64_t tables = interface_diagnostics::liveInstances<typename F::NativeTable>();
    other.Dispose();
    EXPECT_EQ(interface_diagnostics::liveInstances<typename F::NativeTable>(), tables);
    // Asked of the native table directly, so the answer does not depend on either proxy.
    EXPECT_EQ(document.get()->getCount(), 1) << "disposing never touches the document's table";
    EXPECT_EQ(referencing.Count(), 1) << "the other reference is independent";
}

// Driven by the shared list of operations instead of the typed families, so an operation added to
// that list is covered here without a new test. Each operation gets a fresh proxy, since the test
// ends by disposing it.
TEST(ReferencingTable, EveryOperationIsRefusedOnceTheTableIsGoneOrTheProxyDisposed) {
    for (const OperationCase& operation : operationCases()) {
        const ClassCase& cls = classCase(operation.proxyClass);
        // Left out are classes whose non-owning proxies do not reference, and operations that have
        // no subject whose validity could be checked.
        if (!cls.referencesWhenNotOwning || !operation.hasSubject()) {
            continue;
        }
        SCOPED_TRACE(describe(operation));
        const identity::Operation& row = identityOf(operation);
        NotOwning referencing = cls.makeNotOwning();
        referencing.native.reset(); // the document deletes its table
        EXPECT_FALSE(cls.isValidObject(referencing.proxy));
        // The order matters, because one proxy passes through both states and disposing cannot be
        // undone: first only its native table is gone, then the proxy is disposed as well.
        for (const bool disposed : {false, true}) {
            SCOPED_TRACE(disposed ? "disposed" : "stale");
            if (disposed) {
                cls.dispose(referencing.proxy);
                cls.dispose(referencing.proxy); // a second Dispose does nothing
            }
            // The index -1 makes no argument null, so the invalid subject is the only reason to
            // refuse. The call is prepared before the counter starts, which keeps the making of
            // its arguments out of the count.
            const std::function<void()> call = operation.prepare(referencing.proxy, -1);
            const interface_testing::CallCounter counter;
            const auto raised = raisedBy<InvalidObjectExceptionProxy>(call);
            ASSERT_TRUE(raised);
            EXPECT_EQ(raised->Message(),
                      host::String(disposed ? kNotValidMessage : kReferencedMessage));
            // After Dispose both conditions hold, the proxy disposed and the table gone. The error
            // then comes from validateManagedInstance, so that check runs before the native one.
            EXPECT_EQ(
                raised->FunctionId().Function(),
                host::String(disposed ? u"validateManagedInstance" : u"validateNativeInstance"));
            EXPECT_EQ(raised->FunctionId().File(), host::String(kWeakPointerFile));
            EXPECT_EQ(counter.calls(), 0);
            // Here parameter i is null while the subject is still invalid. The null argument has
            // to win, under its own name, in both states; an operation without parameters skips
            // the loop.
            for (std::size_t i = 0; i < row.parameters.size(); ++i) {
                const auto refused = raisedBy<ArgumentNullExceptionProxy>(
                    [&] { operation.run(referencing.proxy, static_cast<int>(i)); });
                ASSERT_TRUE(refused);
                EXPECT_EQ(refused->ArgumentName(), host::String(row.parameters[i].argumentName));
            }
        }
        // Asking a disposed proxy whether it is valid answers false instead of raising.
        EXPECT_FALSE(cls.isValidObject(referencing.proxy));
    }
}

// A table constructor that fails leaves no table and disposes its weak reference itself, so
// nothing is left for the collector to finalise.
TYPED_TEST(TableProxy, FailingConstructorsLeaveNothingBehind) {
    using F = TypeParam;
    using NativeTable = typename F::NativeTable;
    // Finalises what earlier tests left waiting, so that it is not counted against the
    // constructors below.
    host::GC::WaitForPendingFinalizers();
    const std::int64_t finalized = host::GC::ObjectsFinalized();
    const std::int64_t tables = interface_diagnostics::liveInstances<NativeTable>();
    {
        // The first native call fails, which is the construction of the table itself, as the
        // function named in the error confirms.
        const interface_testing::ScopedFailure failure(1, interface_testing::FailureKind::BadAlloc);
        const auto raised = raisedBy<InternalExceptionProxy>(
            [] { static_cast<void>(host::gcnew<typename F::Table>()); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->FunctionId().Function(),
                  host::String(constructionFunction(F::kNativeTable)));
    }
    EXPECT_TRUE(raisedBy<ArgumentNullExceptionProxy>([] {
        static_cast<void>(host::gcnew<typename F::Table>(static_cast<NativeTable*>(nullptr)));
    }));
    // A null table is refused whichever way ownership is asked for. The cast gives null the native
    // pointer type, so that the constructor taking a pointer is the one called.
    for (const bool owned : {true, false}) {
        const auto raised = raisedBy<ArgumentNullExceptionProxy>([owned] {
            static_cast<void>(
                host::gcnew<typename F::Table>(static_cast<NativeTable*>(nullptr), owned));
        });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->ArgumentName(), u"object"_hs);
        // The class name given as its own member stands for the constructor.
        EXPECT_EQ(raised->FunctionId().Function(),
                  host::String(memberFunction(F::kTable, F::kTable)));
    }
    // Without this wait a forgotten weak reference might not have been finalised yet, and the
    // comparison below would pass for the wrong reason.
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(host::GC::ObjectsFinalized(), finalized) << "a weak reference was left behind";
    EXPECT_EQ(interface_diagnostics::liveInstances<NativeTable>(), tables);
}

TYPED_TEST(TableProxy, NullHandleNamesTheClassAndThePublicGettersReachTheInternalOnesCheck) {
    using F = TypeParam;
    const typename F::Table none = nullptr;
    // Each getter below has to report this one function, whichever public getter was called: the
    // null check they rely on is that of the internal getter.
    const std::u16string internal = memberFunction(F::kTable, F::kInternalGetter);
    const std::function<void()> getters[] = {
        [&] { static_cast<void>(F::publicIterator(none)); },
        [&] { static_cast<void>(none.GetEnumerator()); },
        [&] { static_cast<void>(none.GetBasicIEnumerator()); },
        [&] {
            // The loop asks the null table for its iterator before the first step, so the error is
            // raised there and the body never runs.
            for (auto pair : none) {
                static_cast<void>(pair);
            }
        },
    };
    for (const auto& getter : getters) {
        const GuardBalance guard;
        const auto raised = raisedBy<ArgumentNullExceptionProxy>(getter);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->ArgumentName(), host::String(F::kTable));
        EXPECT_EQ(raised->FunctionId().Function(), host::String(internal));
    }
}

} // namespace
} // namespace proxies_test
