// Common base of the host exceptions that carry the identity of the function that raised them.
#pragma once

#include <foundation/FunctionIdProxy.h>
#include <host/Exception.h>
#include <host/String.h>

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
