// A minimal proxy over LayerModifier for exercising the generic runtime without generated code.
#pragma once

#include "InternalAPITypeConverter.h"
#include "ProxyOwnership.h"

#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/FunctionIdProxy.h>
#include <foundation/ManagedProxyToNativeParameter.h>
#include <host/Handle.h>
#include <host/String.h>
#include <interface/ExportLayerTable.h>

namespace proxy_runtime_test {

// Lets a test pass a LayerModifier through the proxy runtime by way of a small handle class. The
// handle's object keeps the pointer and the owned flag in OwningProxy. The converter takes the raw
// pointer out of a handle, or makes a handle from a raw pointer, and the specialisation at the end
// lets the runtime find that converter from the handle type.
class ModifierProxy;

namespace implementation {

class ModifierProxy final : public Tavenor::Oskera::Proxy::DB::impl::OwningProxy<LayerModifier> {
public:
    ModifierProxy(LayerModifier* object, bool owned)
        : OwningProxy(object, owned) {}
    // The pointer is lent; the proxy keeps it and its ownership.
    LayerModifier* native() const noexcept { return m_pOwnedObject; }
};

} // namespace implementation

class ModifierProxy : public host::Handle<implementation::ModifierProxy> {
public:
    using Handle::Handle;
    LayerModifier* getNativeObject() const { return deref().native(); }
    void Dispose() const { deref().Dispose(); }
};

// Shaped like a per-class converter: lends the held modifier, refuses null under option 0.
struct ModifierProxyConverter {
    static void ManagedToNative(const ModifierProxy& proxy, LayerModifier*& native,
                                const ManagedProxyToNativeParameter* record) {
        using namespace host::literals;
        if (proxy) {
            native = proxy.getNativeObject();
            return;
        }
        // Without a record there is neither an option nor an argument name, so native keeps the
        // value the caller gave it; callers must initialise it first.
        if (record == nullptr) {
            return;
        }
        // Null is written explicitly here, so an earlier value in native cannot survive an
        // accepted null.
        if (record->Option() == ManagedProxyToNativeOption::AcceptNull) {
            native = nullptr;
            return;
        }
        throw ArgumentNullExceptionProxy(
            FunctionIdProxy(u"tests\\ModifierProxyConverter"_hs, 1,
                            u"ModifierProxyConverter::ManagedToNative"_hs),
            record->ArgName(), record->ToString());
    }

    static ModifierProxy NativeToManaged(const LayerModifier* object) {
        return Tavenor::Oskera::Proxy::DB::impl::copyingConversion<ModifierProxy>(object);
    }
};

} // namespace proxy_runtime_test

// Must be visible before the runtime first looks up the converter for this handle type.
template <>
struct Tavenor::Oskera::Proxy::DB::impl::converter_for<proxy_runtime_test::ModifierProxy> {
    using type = proxy_runtime_test::ModifierProxyConverter;
};
