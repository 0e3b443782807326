// The native application error: failures of the native libraries meant to reach API users.
#pragma once

#include <exception>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/utility/AString.h>

/// A native library's failure meant to reach API users; the call envelope raises it as an
/// ApplicationExceptionProxy.
///
/// Thrown by value, caught by reference, and derived from freely. It is a std::exception, so
/// that a caller who meets it outside an envelope (a second OskeraApplication) can catch it as
/// one, but never a host::Exception: the envelope's three cases (application error, host
/// exception, anything else) stay apart, and a std::exception of another class from native
/// code is "anything else", never an application error.
class ApplicationException : public std::exception {
public:
    /// An error with the given message, in UTF-8.
    explicit ApplicationException(const char* message);
    /// An error with the given message.
    explicit ApplicationException(AString message) noexcept;
    /// A copy: the same message.
    ApplicationException(const ApplicationException&) = default;
    /// Takes the other's message.
    ApplicationException& operator=(const ApplicationException&) = default;
    ~ApplicationException() override;

    /// The text for API users; a derived class may compose its own.
    virtual AString getMessage() const;
    /// getMessage() in UTF-8, made on the first call and valid while the error lives; a fixed
    /// English text if getMessage() failed or there was no memory to convert it.
    const char* what() const noexcept override;

private:
    AString m_message;
    host::detail::Utf8Text m_what;
};
