// The parameter record built before each argument of a proxy operation is converted.
#pragma once

#include <utility>

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>
#include <interfaceapi/host/String.h>

// Names the argument being converted and the operation it belongs to. A small stack value:
// building one from literals allocates nothing; only ToString, read when a converter
// refuses the argument, builds text.
class ManagedProxyToNativeParameter {
public:
    ManagedProxyToNativeParameter(const FunctionIdProxy& functionId, host::String argName,
                                  ManagedProxyToNativeOption option) noexcept
        : m_functionId(functionId)
        , m_argName(std::move(argName))
        , m_option(option) {}
    // Inline, as the identity's: a refusal passes a copy of the record, and the envelope's
    // own record must not have its address reach any call.
    [[gnu::always_inline]] ManagedProxyToNativeParameter(const ManagedProxyToNativeParameter&) =
        default;
    ManagedProxyToNativeParameter& operator=(const ManagedProxyToNativeParameter&) = default;
    // Inline in the cleanups too: an out-of-line destructor on the way out of a failure takes
    // the record's address just the same.
    [[gnu::always_inline]] ~ManagedProxyToNativeParameter() = default;

    const FunctionIdProxy& FunctionId() const noexcept { return m_functionId; }
    // The argument's declared name.
    const host::String& ArgName() const noexcept { return m_argName; }
    ManagedProxyToNativeOption Option() const noexcept { return m_option; }

    // "argument 'name' of Function (File, line N)".
    host::String ToString() const;

private:
    FunctionIdProxy m_functionId;
    host::String m_argName;
    ManagedProxyToNativeOption m_option;
};

// A converter's refusal of a null argument: raises ArgumentNullExceptionProxy with the
// converter's identity, the record's argument name and its text. Out of line and cold, and
// the record comes by value: an envelope's record whose address reached a call would have
// its strings tested again after the native call, on every success path.
[[noreturn, gnu::cold]] void raiseNullArgument(const FunctionIdProxy& converter,
                                               ManagedProxyToNativeParameter record);
