// The native application error: failures of the native libraries meant to reach API users.
#pragma once

#include <interfaceapi/utility/AString.h>

// Thrown by value, caught by reference, and derived from freely. It is deliberately its own
// hierarchy, derived neither from std::exception nor from host::Exception, so the call
// envelope's three cases (application error, host exception, anything else) never overlap:
// a std::exception from native code is "anything else", never an application error.
class ApplicationException {
public:
    explicit ApplicationException(const char* message);
    explicit ApplicationException(AString message) noexcept;
    ApplicationException(const ApplicationException&) = default;
    ApplicationException& operator=(const ApplicationException&) = default;
    virtual ~ApplicationException();

    // The text for API users; a derived class may compose its own.
    virtual AString getMessage() const;

private:
    AString m_message;
};
