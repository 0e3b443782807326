// Host exception carrying a native application error's message to API users.
#pragma once

#include <host/Exception.h>
#include <host/String.h>

class ApplicationExceptionProxy : public host::Exception {
public:
    explicit ApplicationExceptionProxy(host::String message) noexcept;
    ApplicationExceptionProxy(const ApplicationExceptionProxy&) noexcept = default;
    ApplicationExceptionProxy& operator=(const ApplicationExceptionProxy&) noexcept = default;
    ~ApplicationExceptionProxy() override;
};
