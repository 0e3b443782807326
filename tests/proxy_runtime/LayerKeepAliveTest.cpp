// Keep-alive in the layer family: the target, a modifier argument and a list of modifiers
// survive a native call that clears every handle the caller had to them.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::totalLiveInstances;
using interface_testing::ScopedFailure;

// What a call goes through: its target and its arguments.
struct Uses {
    // A flag left false leaves its handle null, so a call may only touch what its Uses names.
    bool info = false;
    bool modifier = false;
    bool list = false; // holding one modifier
    bool key = false;
};

// The caller's only handles to what the call uses. Nothing else is made, so everything the
// hook drops is in use.
struct Handles {
    explicit Handles(Uses uses) {
        if (uses.info) {
            info = host::gcnew<ExportLayerInfoProxy>();
        }
        if (uses.modifier) {
            modifier =
                host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, host::String(u"-"));
        }
        if (uses.list) {
            list = host::gcnew<host::List<LayerModifierProxy>>(1);
            // The modifier goes in through a temporary handle, so afterwards only the list keeps
            // it reachable.
            list.Add(
                host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Workset, host::String(u"+")));
        }
        if (uses.key) {
            key = host::gcnew<ExportLayerKeyProxy>();
        }
    }
    void clear() {
        info = nullptr;
        modifier = nullptr;
        list = nullptr;
        key = nullptr;
    }

    ExportLayerInfoProxy info;
    LayerModifierProxy modifier;
    host::List<LayerModifierProxy> list;
    ExportLayerKeyProxy key;
};

// Under both hospices: nothing ends while the call runs, everything ends once afterwards.
template <class Call>
void expectKeptAlive(const char* name, Uses uses, Call call) {
    // Each capacity exposes an early finalisation differently: with 16 the native object would
    // wait in the hospice and raise the queued count, with 0 it would be destroyed at once and
    // lower the live count.
    for (const std::int32_t capacity : {16, 0}) {
        SCOPED_TRACE(std::string(name) + ", hospice " + std::to_string(capacity));
        const std::int64_t liveBefore = totalLiveInstances();
        OskeraApplication application(capacity);
        DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
        // Both start at -1, which no count can equal, so a hook that never ran also fails the
        // comparisons below.
        std::int64_t liveDuringCall = -1;
        std::int32_t queuedDuringCall = -1;
        {
            Handles handles(uses);
            // Settles finalisers still pending from earlier work, so that they cannot shift the
            // two baselines taken next.
            host::GC::WaitForPendingFinalizers();
            const std::int64_t liveAtCall = totalLiveInstances();
            const std::int32_t queuedAtCall = hospice.count();
            // Installed only after the handles are built, because the native calls of their
            // constructors would otherwise use up the hook, which fires on the first one.
            const ScopedFailure hook(1, [&] {
                handles.clear();
                host::GC::WaitForPendingFinalizers();
                liveDuringCall = totalLiveInstances();
                queuedDuringCall = hospice.count();
            });
            // The call gets the handles by reference: clearing them in the hook empties the very
            // handles it goes through, whereas a copy would keep the objects alive and prove
            // nothing.
            call(handles);
            EXPECT_TRUE(hook.fired());
            EXPECT_EQ(liveDuringCall, liveAtCall) << "a native object ended mid-call";
            EXPECT_EQ(queuedDuringCall, queuedAtCall) << "a proxy was finalised mid-call";
        }
        // Wait first, then empty: the finalisers have to put their records into the hospice before
        // emptying can end those native objects.
        host::GC::WaitForPendingFinalizers();
        hospice.emptyHospice();
        EXPECT_EQ(totalLiveInstances(), liveBefore) << "leaked, or ended twice";
    }
}

TEST(LayerKeepAlive, TargetsArgumentsAndListsOutliveTheCall) {
    const Uses infoAndModifier{.info = true, .modifier = true};
    const Uses infoAndList{.info = true, .list = true};
    expectKeptAlive("AddLayerModifier", infoAndModifier,
                    [](Handles& h) { h.info.AddLayerModifier(h.modifier); });
    // The info is new and holds no such modifier; only survival during the call is checked, not
    // what the removal did.
    expectKeptAlive("RemoveCutLayerModifier", infoAndModifier,
                    [](Handles& h) { h.info.RemoveCutLayerModifier(h.modifier); });
    expectKeptAlive("SetLayerModifiers", infoAndList,
                    [](Handles& h) { h.info.SetLayerModifiers(h.list); });
    expectKeptAlive("SetCutLayerModifiers", infoAndList,
                    [](Handles& h) { h.info.SetCutLayerModifiers(h.list); });
    expectKeptAlive("GetLayerModifiers", {.info = true},
                    [](Handles& h) { EXPECT_EQ(h.info.GetLayerModifiers().Count(), 0); });
    // The expected text is the one Handles gave the modifier, so the result must come back intact
    // although its handle was cleared mid-call.
    expectKeptAlive("Separator get", {.modifier = true},
                    [](Handles& h) { EXPECT_EQ(h.modifier.Separator(), host::String(u"-")); });
    expectKeptAlive("CategoryName set", {.key = true},
                    [](Handles& h) { h.key.CategoryName(host::String(u"Walls")); });
}

} // namespace
