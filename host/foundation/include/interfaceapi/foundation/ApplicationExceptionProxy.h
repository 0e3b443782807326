// Host exception carrying a native application error's message to API users.
#pragma once

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

class ApplicationExceptionProxy : public host::Exception {
public:
    explicit ApplicationExceptionProxy(host::String message) noexcept;
    ApplicationExceptionProxy(const ApplicationExceptionProxy&) noexcept = default;
    ApplicationExceptionProxy& operator=(const ApplicationExceptionProxy&) noexcept = default;
    ~ApplicationExceptionProxy() override;
};
