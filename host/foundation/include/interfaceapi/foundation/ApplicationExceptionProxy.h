// Host exception carrying a native application error's message to API users.
#pragma once

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

/// A native application error as callers see it: Message() is the native error's message.
class ApplicationExceptionProxy : public host::Exception {
public:
    /// An exception with the native error's message.
    explicit ApplicationExceptionProxy(host::String message) noexcept;
    /// A copy: the same identity and texts.
    ApplicationExceptionProxy(const ApplicationExceptionProxy&) noexcept = default;
    /// Takes the other's identity and texts.
    ApplicationExceptionProxy& operator=(const ApplicationExceptionProxy&) noexcept = default;
    ~ApplicationExceptionProxy() override;
};
