// Common base of the host exceptions that carry the identity of the function that raised them.
#pragma once

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

class ExceptionProxy : public host::Exception {
public:
    ExceptionProxy(const ExceptionProxy&) noexcept = default;
    ExceptionProxy& operator=(const ExceptionProxy&) noexcept = default;
    ~ExceptionProxy() override;

    const FunctionIdProxy& FunctionId() const noexcept { return m_functionId; }

protected:
    ExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept;

private:
    FunctionIdProxy m_functionId;
};
