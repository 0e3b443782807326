// Keep-alive of the layer info's modifier operations: the info, a modifier argument and the
// list holding the modifiers survive a native call that clears every handle to them.
#include <cstdint>
#include <db/OskeraApplication.h>
#include <gtest/gtest.h>
#include <host/GC.h>
#include <host/List.h>
#include <interface/testing/FaultInjection.h>
#include <interface/testing/InstanceCounters.h>
#include <interfaceapi/InterfaceAPI.h>
#include <string>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using interface_testing::ScopedFailure;
using interface_testing::totalLiveInstances;

// The caller's only handles to an info and to what the call passes it: a modifier, or a
// list holding one. Nothing else is made, so everything the hook drops is in use.
struct Handles {
    explicit Handles(bool withList) {
        if (withList) {
            list = host::gcnew<host::List<LayerModifierProxy>>(1);
            list.Add(
                host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Workset, host::String(u"+")));
        } else {
            modifier =
                host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, host::String(u"-"));
        }
    }
    void clear() {
        info = nullptr;
        modifier = nullptr;
        list = nullptr;
    }

    ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
    LayerModifierProxy modifier;
    host::List<LayerModifierProxy> list;
};

// Under both hospices: nothing ends while the call runs, everything ends once afterwards.
template <class Call>
void expectKeptAlive(const char* name, bool withList, Call call) {
    for (const std::int32_t capacity : {16, 0}) {
        SCOPED_TRACE(std::string(name) + ", hospice " + std::to_string(capacity));
        const std::int64_t liveBefore = totalLiveInstances();
        OskeraApplication application(capacity);
        DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
        std::int64_t liveDuringCall = -1;
        std::int32_t queuedDuringCall = -1;
        {
            Handles handles(withList);
            host::GC::WaitForPendingFinalizers();
            const std::int64_t liveAtCall = totalLiveInstances();
            const std::int32_t queuedAtCall = hospice.count();
            const ScopedFailure hook(1, [&] {
                handles.clear();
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

TEST(LayerKeepAlive, InfoModifierAndListOutliveTheCall) {
    expectKeptAlive("AddLayerModifier", false,
                    [](Handles& h) { h.info.AddLayerModifier(h.modifier); });
    expectKeptAlive("SetLayerModifiers", true,
                    [](Handles& h) { h.info.SetLayerModifiers(h.list); });
    expectKeptAlive("SetCutLayerModifiers", true,
                    [](Handles& h) { h.info.SetCutLayerModifiers(h.list); });
}

} // namespace
