// Host exception for a failure inside the native code that API users cannot act on.
#pragma once

#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

/// Any other native failure (memory exhausted inside the native library, a failure while
/// translating an error), or an internal error of the creator registry.
class InternalExceptionProxy : public ExceptionProxy {
public:
    /// An exception raised by `functionId` with the given message.
    InternalExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept;
    /// A copy: the same identity and texts.
    InternalExceptionProxy(const InternalExceptionProxy&) noexcept = default;
    /// Takes the other's identity and texts.
    InternalExceptionProxy& operator=(const InternalExceptionProxy&) noexcept = default;
    ~InternalExceptionProxy() override;
};
