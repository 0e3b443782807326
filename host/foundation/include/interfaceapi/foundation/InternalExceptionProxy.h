// Host exception for a failure inside the native code that API users cannot act on.
#pragma once

#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

class InternalExceptionProxy : public ExceptionProxy {
public:
    InternalExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept;
    InternalExceptionProxy(const InternalExceptionProxy&) noexcept = default;
    InternalExceptionProxy& operator=(const InternalExceptionProxy&) noexcept = default;
    ~InternalExceptionProxy() override;
};
