// Host exception for a proxy whose native object can no longer be reached.
#pragma once

#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

/// A proxy that holds no native object (disposed, made empty), or a table proxy whose
/// document deleted the table it references.
class InvalidObjectExceptionProxy : public ExceptionProxy {
public:
    /// An exception raised by `functionId` with the given message.
    InvalidObjectExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept;
    /// A copy: the same identity and texts.
    InvalidObjectExceptionProxy(const InvalidObjectExceptionProxy&) noexcept = default;
    /// Takes the other's identity and texts.
    InvalidObjectExceptionProxy& operator=(const InvalidObjectExceptionProxy&) noexcept = default;
    ~InvalidObjectExceptionProxy() override;
};
