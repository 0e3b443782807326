// The identities the layer family reports, spelled out in full once: the unit's file string,
// the factory identities of the construction functions and the qualified member names.
#include <functional>
#include <string>

#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "LayerFixture.h"

namespace layer_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// Compared character by character, so case and separators matter: this path begins with a small
// "source", while the converter paths in the refusal cases begin with "Source".
constexpr char16_t kUnit[] = u"source\\foundation\\interfaceapi\\gensrc\\APIExportLayerTableProxy";

using LayerIdentities = LayerTest;

TEST_F(LayerIdentities, FailuresNameTheUnitAndTheRaisingFunctionAsSpelled) {
    // Both proxies are made before a failure is armed, so that the member cases fail in the member
    // itself and not in the construction.
    const LayerModifierProxy modifier = host::gcnew<LayerModifierProxy>();
    const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
    // The expected function depends on where the native call is made: a construction names a free
    // function in an anonymous namespace, a property its qualified name followed by ::get or
    // ::set, and a method just its qualified name.
    struct Case {
        std::function<void()> call;
        const char16_t* function;
    };
    const Case cases[] = {
        {[] {
             // Dispose is reached only if the construction wrongly succeeds; it then keeps the new
             // object from also upsetting the instance count of the fixture.
             host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, host::String(u"-"))
                 .Dispose();
         },
         u"`anonymous-namespace'::LayerModifier_constructor"},
        {[] { host::gcnew<ExportLayerKeyProxy>().Dispose(); },
         u"`anonymous-namespace'::ExportLayerKey_constructor"},
        {[] { host::gcnew<ExportLayerInfoProxy>().Dispose(); },
         u"`anonymous-namespace'::ExportLayerInfo_constructor"},
        {[&] { modifier.Separator(host::String(u"/")); },
         u"Tavenor::Oskera::Proxy::DB::LayerModifierProxy::Separator::set"},
        {[&] { static_cast<void>(info.CutColorNumber()); },
         u"Tavenor::Oskera::Proxy::DB::ExportLayerInfoProxy::CutColorNumber::get"},
        {[&] { info.ClearCutLayerModifiers(); },
         u"Tavenor::Oskera::Proxy::DB::ExportLayerInfoProxy::ClearCutLayerModifiers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(host::String(c.function).ToUtf8());
        // Created anew in each iteration, so that each case meets the failure at its own first
        // native call.
        const interface_testing::ScopedFailure failure(1, interface_testing::FailureKind::Foreign);
        try {
            c.call();
            ADD_FAILURE() << "the injected failure must come out";
        } catch (const InternalExceptionProxy& e) {
            EXPECT_EQ(e.FunctionId().File(), host::String(kUnit));
            EXPECT_EQ(e.FunctionId().Function(), host::String(c.function));
            // The message is the same in all cases; only the function identity tells them apart.
            EXPECT_EQ(e.Message(), host::String(u"An unidentified native exception was thrown by "
                                                u"internal Oskera code."));
        }
    }
    modifier.Dispose();
    info.Dispose();
}

TEST_F(LayerIdentities, RefusalsNameTheirFunctionAndArgumentAsSpelled) {
    const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
    // A call on this null handle must report the handle itself as the missing argument. That is
    // why the SetCutLayerModifiers case on it expects the class name ExportLayerInfoProxy,
    // although the parameter is null as well.
    const ExportLayerInfoProxy none = nullptr;
    // The file belongs to the case here because a null may be refused by the unit itself or by a
    // type converter, and each reports its own file and function.
    struct Case {
        std::function<void()> call;
        const char16_t* file;
        const char16_t* function;
        const char16_t* argument;
    };
    // The two constructor cases pass a null native pointer with either value of the flag, and both
    // must be refused under the name "object". The argument names are matched as spelled,
    // including "cutLayermodifiers" with its small m, so tidying the spelling would break the
    // comparison.
    const Case cases[] = {
        {[] { static_cast<void>(host::gcnew<LayerModifierProxy>(nullptr, true)); }, kUnit,
         u"Tavenor::Oskera::Proxy::DB::LayerModifierProxy::LayerModifierProxy", u"object"},
        {[] { static_cast<void>(host::gcnew<ExportLayerInfoProxy>(nullptr, false)); }, kUnit,
         u"Tavenor::Oskera::Proxy::DB::ExportLayerInfoProxy::ExportLayerInfoProxy", u"object"},
        {[&] { none.SetCutLayerModifiers(nullptr); }, kUnit,
         u"Tavenor::Oskera::Proxy::DB::ExportLayerInfoProxy::SetCutLayerModifiers",
         u"ExportLayerInfoProxy"},
        {[&] { info.AddCutLayerModifier(nullptr); },
         u"Source\\Foundation\\InterfaceAPI\\inc\\APILayerModifierProxyTypeConverter",
         u"APILayerModifierProxyTypeConverter::ManagedToNative", u"layerModifier"},
        {[&] { info.SetCutLayerModifiers(nullptr); },
         u"Source\\API\\OskeraAPIFoundation\\Source\\InternalAPITypeConverter",
         u"InternalAPITypeConverter::ManagedToNative", u"cutLayermodifiers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(host::String(c.function).ToUtf8());
        try {
            c.call();
            ADD_FAILURE() << "the call must be refused";
        } catch (const ArgumentNullExceptionProxy& e) {
            EXPECT_EQ(e.FunctionId().File(), host::String(c.file));
            EXPECT_EQ(e.FunctionId().Function(), host::String(c.function));
            EXPECT_EQ(e.ArgumentName(), host::String(c.argument));
        }
    }
    info.Dispose();
}

} // namespace
} // namespace layer_test
