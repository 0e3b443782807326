// The allocation sweep: every heap allocation that an operation of the identity table makes
// on the caller's thread fails in turn (memory runs out in the middle of a conversion, of a
// proxy's construction, of a translation). Each time the caller sees a host exception and
// never a native one, the state guard is balanced, no native object is leaked or destroyed
// twice, and a call that failed left what it works on as it was.
#include <cstdint>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/host/GC.h>

#include "NativeCensus.h"
#include "SweepCase.h"
#include "support/AllocationCounter.h"
#include "support/TableFamilies.h"

namespace reliability {
namespace {

// Allocations left before the one that fails.
thread_local std::int64_t t_allocationsLeft = 0;
bool failingAllocation() noexcept {
    return --t_allocationsLeft == 0;
}

std::int64_t liveHostObjects() {
    return host::GC::ObjectsCreated() - host::GC::ObjectsDisposed() - host::GC::ObjectsFinalized();
}

// A constructor over a native pointer with owned true, then a read and Dispose. When the
// constructor fails, no proxy took the object: it is still the caller's.
template <class Proxy, class Native, class Read>
SweepCase adoptingCase(std::u16string name, Read read) {
    return {std::move(name), identity::Construction::None, [read](Scene&) {
                // Made before the allocations fail: only the proxy's own are swept.
                Native* const object = new Native();
                return PreparedCall{[object, read] {
                                        Proxy proxy = nullptr;
                                        try {
                                            proxy = host::gcnew<Proxy>(object, true);
                                        } catch (...) {
                                            delete object;
                                            throw;
                                        }
                                        read(proxy);
                                        proxy.Dispose();
                                    },
                                    {},
                                    true,
                                    true};
            }};
}

// A proxy over a document's table, which outlives the call.
template <class F>
SweepCase referencingCase() {
    return {memberFunction(F::kTable, F::kTable) + u" (document table)",
            identity::Construction::None, [](Scene&) {
                const auto document = std::make_shared<typename F::NativeTable>();
                return PreparedCall{[document] {
                                        const auto table =
                                            host::gcnew<typename F::Table>(document.get());
                                        static_cast<void>(table.Count());
                                        table.Dispose();
                                    },
                                    {},
                                    false,
                                    true};
            }};
}

void addPointerCases(SweepCases& cases) {
    using namespace Tavenor::Oskera::Proxy::DB;
    using namespace table_families;
    cases.push_back(adoptingCase<ExportFontKeyProxy, ExportFontKey>(
        u"ExportFontKeyProxy (object, owned)",
        [](const ExportFontKeyProxy& p) { static_cast<void>(p.OriginalFontName()); }));
    cases.push_back(adoptingCase<ExportLayerInfoProxy, ExportLayerInfo>(
        u"ExportLayerInfoProxy (object, owned)",
        [](const ExportLayerInfoProxy& p) { static_cast<void>(p.GetLayerModifiers()); }));
    cases.push_back(adoptingCase<ExportFontTableProxy, ExportFontTable>(
        u"ExportFontTableProxy (object, owned)",
        [](const ExportFontTableProxy& p) { static_cast<void>(p.Count()); }));
    cases.push_back(adoptingCase<ExportLayerTableProxy, ExportLayerTable>(
        u"ExportLayerTableProxy (object, owned)",
        [](const ExportLayerTableProxy& p) { static_cast<void>(p.Count()); }));
    cases.push_back(referencingCase<FontTables>());
    cases.push_back(referencingCase<LinetypeTables>());
    cases.push_back(referencingCase<LineweightTables>());
    cases.push_back(referencingCase<PatternTables>());
}

const SweepCases& allCases() {
    static const SweepCases cases = [] {
        SweepCases built;
        addKeyInfoCases(built);
        addTableCases(built);
        addLayerCases(built);
        addCompositeTableCases(built);
        addPointerCases(built);
        return built;
    }();
    return cases;
}

class AllocationSweep : public ::testing::Test {
protected:
    OskeraApplication m_application{4096};
};

TEST_F(AllocationSweep, EveryAllocationFailsCleanly) {
    std::int64_t allocations = 0;
    std::int64_t failedCalls = 0;
    for (const SweepCase& sweepCase : allCases()) {
        SCOPED_TRACE(utf8(sweepCase.function));
        // Counted on a second run: the first may make what a process makes once (a class's
        // type object, a thread's buffers).
        std::int64_t made = 0;
        for (int run = 0; run < 2; ++run) {
            Scene scene;
            const PreparedCall call = sweepCase.prepare(scene);
            // Objects then come from the heap as on the failing runs, not from blocks that
            // the thread's cache happens to hold.
            host::detail::trimObjectMemory();
            const AllocationCounter counter;
            call.run();
            made = counter.count();
        }
        settle();
        for (std::int64_t failing = 1; failing <= made; ++failing) {
            ++allocations;
            SCOPED_TRACE("allocation " + std::to_string(failing) + " of " + std::to_string(made));
            const NativeCensus before = NativeCensus::take();
            const std::int64_t hostObjectsBefore = liveHostObjects();
            {
                Scene scene;
                const PreparedCall call = sweepCase.prepare(scene);
                const std::string stateBefore = call.observe ? call.observe() : "";
                const NativeCensus prepared = NativeCensus::take();
                const int guards = OSKERA_MAINTAIN_STATE::openOnThisThread();
                host::detail::trimObjectMemory();
                bool raisedHost = false;
                bool raisedNative = false;
                {
                    t_allocationsLeft = failing;
                    const AllocationFailure failure(&failingAllocation);
                    try {
                        call.run();
                    } catch (const host::Exception&) {
                        raisedHost = true;
                    } catch (...) {
                        raisedNative = true;
                    }
                }
                EXPECT_TRUE(!raisedNative || call.untranslated)
                    << "a native exception left the operation";
                EXPECT_LE(t_allocationsLeft, 0) << "the call made fewer allocations than before";
                // A call may absorb a failed allocation only where it asks for storage
                // without throwing (a table's weak pointer: no link, the proxy works on the
                // table it owns).
                failedCalls += raisedHost ? 1 : 0;
                EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), guards)
                    << "the state guard was not closed as often as it was opened";
                if (raisedHost && call.observe) {
                    EXPECT_EQ(call.observe(), stateBefore)
                        << "the failing operation changed what it works on";
                }
                settle();
                const NativeCensus after = NativeCensus::take();
                if (!call.consumesPrepared) {
                    EXPECT_EQ(after, prepared) << "native objects leaked or destroyed twice: "
                                               << after.differencesFrom(prepared);
                }
            }
            settle();
            EXPECT_EQ(NativeCensus::take(), before) << NativeCensus::take().differencesFrom(before);
            EXPECT_EQ(liveHostObjects(), hostObjectsBefore) << "host objects leaked";
        }
    }
    std::cout << "allocation sweep: " << allCases().size() << " operations and members, "
              << allocations << " allocations failed in turn, " << failedCalls << " calls failed, "
              << allocations - failedCalls << " absorbed the failure" << std::endl;
    EXPECT_GT(allocations, 0);
}

} // namespace
} // namespace reliability
