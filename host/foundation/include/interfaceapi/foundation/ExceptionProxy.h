// Common base of the host exceptions that carry the identity of the function that raised them.
#pragma once

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

/// The common base of the exception proxies that carry the identity of the function that
/// raised them.
class ExceptionProxy : public host::Exception {
public:
    /// A copy: the same identity and texts.
    ExceptionProxy(const ExceptionProxy&) noexcept = default;
    /// Takes the other's identity and texts.
    ExceptionProxy& operator=(const ExceptionProxy&) noexcept = default;
    ~ExceptionProxy() override;

    /// The raising function: its unit, line and qualified name.
    const FunctionIdProxy& FunctionId() const noexcept { return m_functionId; }

protected:
    /// An exception raised by `functionId` with the given message.
    ExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept;

private:
    FunctionIdProxy m_functionId;
};
