// Host exception for a proxy whose native object can no longer be reached.
#pragma once

#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

class InvalidObjectExceptionProxy : public ExceptionProxy {
public:
    InvalidObjectExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept;
    InvalidObjectExceptionProxy(const InvalidObjectExceptionProxy&) noexcept = default;
    InvalidObjectExceptionProxy& operator=(const InvalidObjectExceptionProxy&) noexcept = default;
    ~InvalidObjectExceptionProxy() override;
};
