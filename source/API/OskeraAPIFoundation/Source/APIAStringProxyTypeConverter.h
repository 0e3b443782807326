// The string converter: host strings to and from the native AString.
#pragma once

#include <utility>

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/utility/AString.h>

// Stateless; both directions copy the code units as they are, cut at the first U+0000.
struct [[gnu::visibility("default")]] APIAStringProxyTypeConverter {
    APIAStringProxyTypeConverter() = delete;

    // Stores managed into target. A null string is refused (ArgumentNullExceptionProxy with
    // this converter's identity, the record's argument name and text) unless there is no
    // record or the record accepts null; then the target is left as it is. The empty string
    // is never refused.
    //
    // Inline at every level of optimisation, with the refusal out of line: the record's
    // address then reaches no call, so the envelope need not test its strings again.
    [[gnu::always_inline]] static void ManagedToNative(
        const host::String& managed, AString& target, const ManagedProxyToNativeParameter* record) {
        using namespace host::literals;
        if (managed.IsNull()) [[unlikely]] {
            if (record == nullptr || record->Option() == ManagedProxyToNativeOption::AcceptNull) {
                return;
            }
            raiseNullArgument(
                FunctionIdProxy(
                    u"Source\\API\\OskeraAPIFoundation\\Source\\APIAStringProxyTypeConverter"_hs,
                    __LINE__, u"APIAStringProxyTypeConverter::ManagedToNative"_hs),
                *record);
        }
        target = AString(managed);
    }

    // A new host string with native's units up to the first U+0000; never null.
    static host::String NativeToManaged(const AString& native);
};
