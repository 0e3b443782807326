// Weak references to document tables: the weak reference object and the simple table proxy base.
#include <functional>
#include <latch>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>
#include <interfaceapi/interface/ExportFontTable.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>
#include <interfaceapi/proxies/InterfaceAPIManagedWeakPointer.h>
#include <interfaceapi/proxies/ProxyOwnership.h>
#include <interfaceapi/utility/Allocators.h>

namespace {

using namespace host::literals;
namespace DB = Tavenor::Oskera::Proxy::DB;
namespace detail = DB::detail;
using WeakFont = DB::InterfaceAPIManagedWeakPointer<ExportFontTable>;
using interface_diagnostics::liveInstances;

// Both messages are compared whole with what the exception carries, so a change of wording in the
// library fails these tests.
constexpr const char16_t* kManagedMessage = u"The managed object is not valid.";
constexpr const char16_t* kNativeMessage =
    u"The referenced object is not valid, possibly because it has been deleted from the "
    u"database, or its creation was undone.";

// Managed means the weak reference object itself cannot answer: it was made without an argument or
// has been disposed. Native means the object is in use but has no live table behind it. Disposal
// outranks a dead table, so a stale reference changes from Native to Managed once disposed.
enum class Refusal { None, Managed, Native };

// What getValidPtr does: return the table, or raise one of the two validity errors.
void expectResolution(const std::function<ExportFontTable*()>& resolve, Refusal refusal,
                      ExportFontTable* table = nullptr) {
    if (refusal == Refusal::None) {
        EXPECT_EQ(resolve(), table);
        return;
    }
    try {
        // Only the validity exception is caught here. A different exception type leaves the helper
        // and fails the calling test.
        resolve();
        ADD_FAILURE() << "resolution must be refused";
    } catch (const InvalidObjectExceptionProxy& e) {
        // The message and the function name must name the same check, so an exception that mixes
        // the two kinds fails.
        const bool managed = refusal == Refusal::Managed;
        EXPECT_EQ(e.Message(), managed ? kManagedMessage : kNativeMessage);
        EXPECT_EQ(e.FunctionId().Function(),
                  managed ? u"validateManagedInstance"_hs : u"validateNativeInstance"_hs);
        // The table proxies' getNativeObject goes through this helper too, so a refusal by a proxy
        // must also carry the weak pointer's file.
        EXPECT_EQ(e.FunctionId().File(),
                  u"source\\foundation\\interfaceapi\\source\\InterfaceAPIManagedWeakPointer"_hs);
        // The line need only be positive, which lets the library's source move without breaking
        // the tests.
        EXPECT_GT(e.FunctionId().Line(), 0);
    }
}

// Checks that the two ways of asking agree: isValid folds both refusals into false, while
// getValidPtr tells them apart.
void expectState(const WeakFont& weak, Refusal refusal, ExportFontTable* table = nullptr) {
    EXPECT_EQ(weak.isValid(), refusal == Refusal::None);
    expectResolution([&] { return weak.getValidPtr(); }, refusal, table);
}

TEST(WeakReference, StatesAndTheirAnswers) {
    auto table = std::make_unique<ExportFontTable>();
    const WeakFont none = host::gcnew<WeakFont>();
    // An explicit null is not the same as no argument: this object counts as linked to nothing and
    // answers Native, while the one above answers Managed.
    const WeakFont toNothing = host::gcnew<WeakFont>(nullptr);
    const WeakFont linked = host::gcnew<WeakFont>(table.get());

    expectState(none, Refusal::Managed);
    expectState(toNothing, Refusal::Native);
    expectState(linked, Refusal::None, table.get());

    table.reset(); // the document deletes its table: the link goes stale
    expectState(linked, Refusal::Native);

    // The three start this loop in different states (Managed, Native, and Native through a stale
    // link) and must all end in Managed.
    for (const WeakFont& weak : {none, toNothing, linked}) {
        weak.Dispose();
        weak.Dispose(); // harmless
        expectState(weak, Refusal::Managed);
    }
}

TEST(WeakReference, AssignRelinksAndLinksAnObjectInStateNone) {
    ExportFontTable first;
    ExportFontTable second;
    const WeakFont weak = host::gcnew<WeakFont>();
    weak.assign(&first);
    expectState(weak, Refusal::None, &first);
    weak.assign(&second);
    expectState(weak, Refusal::None, &second);
    // Assigning null does not return the object to its unlinked starting state: it now answers
    // Native, where before the first assign it would have answered Managed.
    weak.assign(nullptr);
    expectState(weak, Refusal::Native);
    weak.Dispose();
}

// Disposal belongs to the reference object and not to the table, so ending one reference must
// leave its neighbour resolving.
TEST(WeakReference, ReferencesOverOneTableAreIndependent) {
    ExportFontTable table;
    const WeakFont a = host::gcnew<WeakFont>(&table);
    const WeakFont b = host::gcnew<WeakFont>(&table);
    a.Dispose();
    expectState(a, Refusal::Managed);
    expectState(b, Refusal::None, &table);
    b.Dispose();
}

// A native failure when the link is made passes on and leaves nothing allocated.
TEST(WeakReference, FailingLinkConstructionPassesOn) {
    ExportFontTable table;
    // The pool's count is shared by the whole process, so the test compares with a starting value
    // and not with zero.
    const std::int64_t cells = Allor::AlloType<Allor::kLinkPool>::liveBlocks();
    Allor::AlloType<Allor::kLinkPool>::failAllocation(1);
    EXPECT_THROW(static_cast<void>(host::gcnew<WeakFont>(&table)), std::bad_alloc);
    // No scope object undoes the armed failure, so it is cleared by hand before later allocations
    // can meet it. EXPECT_THROW does not leave the test when it fails, so this line is still
    // reached.
    Allor::AlloType<Allor::kLinkPool>::failAllocation(0);
    EXPECT_EQ(Allor::AlloType<Allor::kLinkPool>::liveBlocks(), cells);
}

// Weak references that are finalised release their links on the finaliser thread while the
// tables die on this one.
TEST(WeakReference, FinalisedReferencesReleaseTheirLinksWhileTablesDie) {
    const std::int64_t cells = Allor::AlloType<Allor::kLinkPool>::liveBlocks();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<ExportFontTable>> tables;
        std::vector<WeakFont> weaks;
        for (int i = 0; i < 16; ++i) {
            tables.push_back(std::make_unique<ExportFontTable>());
            // The vector may move its unique_ptrs as it grows, but the tables stay where they are,
            // so the linked addresses remain good.
            weaks.push_back(host::gcnew<WeakFont>(tables.back().get()));
        }
        // The references go first so that their finalisation can overlap the deletion of the
        // tables. In the opposite order the links would already be stale before any reference was
        // queued.
        weaks.clear(); // unreachable: queued for finalisation
        tables.clear();
    }
    // Without this wait, links still queued for the finaliser could be counted as leaked.
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(Allor::AlloType<Allor::kLinkPool>::liveBlocks(), cells);
}

// A table proxy built on SimpleTableProxy the way the generated table proxies are.
class TableProxyObject final : public detail::SimpleTableProxy<ExportFontTable> {
public:
    TableProxyObject() {
        adoptNewTable([] { return new ExportFontTable; });
    }
    TableProxyObject(ExportFontTable* object, bool owned)
        : SimpleTableProxy(object, owned) {
        // The base has already been built around the null pointer when this check runs, so the
        // weak reference is released before the throw: no caller will ever hold a proxy to
        // dispose. The check ignores the owned flag, so null is refused either way.
        if (object == nullptr) {
            releaseWeakReference();
            throw ArgumentNullExceptionProxy(
                FunctionIdProxy(u"test"_hs, __LINE__, u"TableProxyObject::TableProxyObject"_hs),
                u"object"_hs);
        }
    }
    const WeakReference& weakReference() const noexcept { return m_wpRefObject; }
};
using TableProxy = host::Handle<TableProxyObject>;

TEST(SimpleTableProxy, ReferencingProxyNeverDestroysTheTable) {
    auto table = std::make_unique<ExportFontTable>();
    // Counted with the document's table already alive, so an equal count after Dispose means that
    // the table survived.
    const std::int64_t tables = liveInstances<ExportFontTable>();
    const TableProxy proxy = host::gcnew<TableProxy>(table.get(), false);
    EXPECT_TRUE(proxy.get()->IsValid());
    expectResolution([&] { return proxy.get()->getNativeObject(); }, Refusal::None, table.get());

    proxy.get()->Dispose();
    EXPECT_EQ(liveInstances<ExportFontTable>(), tables) << "the document's table is untouched";
    EXPECT_FALSE(proxy.get()->IsValid());
    expectResolution([&] { return proxy.get()->getNativeObject(); }, Refusal::Managed);
    proxy.get()->Dispose();
}

TEST(SimpleTableProxy, ReferencingProxyReportsATableThatWasDeleted) {
    auto table = std::make_unique<ExportFontTable>();
    const TableProxy proxy = host::gcnew<TableProxy>(table.get(), false);
    table.reset();
    EXPECT_FALSE(proxy.get()->IsValid());
    expectResolution([&] { return proxy.get()->getNativeObject(); }, Refusal::Native);
    proxy.get()->Dispose();
    expectResolution([&] { return proxy.get()->getNativeObject(); }, Refusal::Managed);
}

// Finalising a referencing proxy leaves the table alone; its weak reference object is
// finalised on its own and releases the link.
TEST(SimpleTableProxy, FinalisedReferencingProxyReleasesItsLinkAndNotTheTable) {
    // Taken before the table exists, unlike the table count below, because the test ends by
    // deleting the table and expects the pool to be back at this value.
    const std::int64_t cells = Allor::AlloType<Allor::kLinkPool>::liveBlocks();
    auto table = std::make_unique<ExportFontTable>();
    const std::int64_t tables = liveInstances<ExportFontTable>();
    // The returned handle is dropped at once, so the proxy is left to the finaliser without a
    // Dispose.
    static_cast<void>(host::gcnew<TableProxy>(table.get(), false));
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(liveInstances<ExportFontTable>(), tables);
    table.reset(); // the last reference to the link's cell, once the link has gone
    EXPECT_EQ(Allor::AlloType<Allor::kLinkPool>::liveBlocks(), cells);
}

TEST(SimpleTableProxy, OwningProxyUsesItsTableAndDestroysItOnDispose) {
    const std::int64_t tables = liveInstances<ExportFontTable>();
    // Passing true below hands this table to the proxy, so the test must not delete it.
    auto* const table = new ExportFontTable;
    const TableProxy owning = host::gcnew<TableProxy>(table, true);
    const TableProxy made = host::gcnew<TableProxy>();
    EXPECT_EQ(liveInstances<ExportFontTable>(), tables + 2);

    for (const TableProxy& proxy : {owning, made}) {
        EXPECT_TRUE(proxy.get()->IsValid());
        EXPECT_NE(proxy.get()->getNativeObject(), nullptr);
        // The weak reference is linked to nothing, and is not read while a table is owned.
        expectState(proxy.get()->weakReference(), Refusal::Native);
    }
    EXPECT_EQ(owning.get()->getNativeObject(), table);

    owning.get()->Dispose();
    made.get()->Dispose();
    // Read without waiting for finalisers: Dispose itself must have destroyed both tables.
    EXPECT_EQ(liveInstances<ExportFontTable>(), tables);
    for (const TableProxy& proxy : {owning, made}) {
        EXPECT_FALSE(proxy.get()->IsValid());
        expectResolution([&] { return proxy.get()->getNativeObject(); }, Refusal::Managed);
        expectState(proxy.get()->weakReference(), Refusal::Managed);
    }
}

TEST(SimpleTableProxy, FailedConstructionLeavesNoTable) {
    const std::int64_t tables = liveInstances<ExportFontTable>();
    {
        // The inner block ends the armed failure before the null cases, which must fail for their
        // own reason.
        const interface_testing::ScopedFailure failure(1, interface_testing::FailureKind::BadAlloc);
        EXPECT_THROW(static_cast<void>(host::gcnew<TableProxy>()), std::bad_alloc);
    }
    EXPECT_THROW(static_cast<void>(host::gcnew<TableProxy>(nullptr, false)),
                 ArgumentNullExceptionProxy);
    EXPECT_THROW(static_cast<void>(host::gcnew<TableProxy>(nullptr, true)),
                 ArgumentNullExceptionProxy);
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(liveInstances<ExportFontTable>(), tables);
}

// Eight threads, each with its own handle, dispose one table proxy at the same moment: the
// owned table and the weak reference's link end once, a document's table not at all.
TEST(SimpleTableProxy, DisposedFromEightThreadsAtOnceReleasesOnce) {
    constexpr int kThreads = 8;
    const std::int64_t cells = Allor::AlloType<Allor::kLinkPool>::liveBlocks();
    // Taken before the document's table is made, so that table accounts for the one extra expected
    // below. An owned proxy raises the count to tables + 2 and its disposal must bring it back to
    // tables + 1; a referencing proxy must leave it at tables + 1 throughout.
    const std::int64_t tables = liveInstances<ExportFontTable>();
    auto document = std::make_unique<ExportFontTable>();
    for (int round = 0; round < 40; ++round) {
        for (const bool owned : {true, false}) {
            const TableProxy proxy =
                owned ? host::gcnew<TableProxy>() : host::gcnew<TableProxy>(document.get(), false);
            // A latch cannot be reset, so each proxy gets a new one. It opens when the eighth
            // thread arrives, which makes the Dispose calls collide as closely as possible.
            std::latch start(kThreads);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                // The latch is captured by reference, which holds because the threads are joined
                // before it leaves scope; the handle is copied.
                threads.emplace_back([&start, own = proxy] {
                    start.arrive_and_wait();
                    own.get()->Dispose();
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
            // A failed ASSERT returns from the test, so these come after the joins: destroying a
            // thread that is still joinable would terminate the process.
            ASSERT_FALSE(proxy.get()->IsValid());
            ASSERT_EQ(liveInstances<ExportFontTable>(), tables + 1) << "round " << round;
        }
    }
    document.reset();
    EXPECT_EQ(Allor::AlloType<Allor::kLinkPool>::liveBlocks(), cells);
}

} // namespace
