// host::Exception and the runtime's own exceptions: thrown by value, caught by reference.
#pragma once

#include <interfaceapi/host/String.h>
#include <utility>

namespace host {

// Root of every host exception. Deliberately not a std::exception: anything thrown that
// does not derive from host::Exception is a native exception.
class [[gnu::visibility("default")]] Exception {
public:
    explicit Exception(String message) noexcept;
    Exception(const Exception&) noexcept = default;
    Exception& operator=(const Exception&) noexcept = default;
    virtual ~Exception();

    const String& Message() const noexcept {
        return m_message;
    }

private:
    String m_message;
};

// A member was reached through a null handle.
class [[gnu::visibility("default")]] NullReferenceException : public Exception {
public:
    NullReferenceException() noexcept;
    explicit NullReferenceException(String message) noexcept
        : Exception(std::move(message)) {}
    ~NullReferenceException() override;
};

// A handle's object is not of the requested class or interface.
class [[gnu::visibility("default")]] InvalidCastException : public Exception {
public:
    InvalidCastException() noexcept;
    explicit InvalidCastException(String message) noexcept
        : Exception(std::move(message)) {}
    ~InvalidCastException() override;
};

// An index, count or capacity outside the range the member accepts.
class [[gnu::visibility("default")]] ArgumentOutOfRangeException : public Exception {
public:
    ArgumentOutOfRangeException() noexcept;
    explicit ArgumentOutOfRangeException(String message) noexcept
        : Exception(std::move(message)) {}
    ~ArgumentOutOfRangeException() override;
};

// The member is not valid in the object's present state (e.g. Current before MoveNext).
class [[gnu::visibility("default")]] InvalidOperationException : public Exception {
public:
    InvalidOperationException() noexcept;
    explicit InvalidOperationException(String message) noexcept
        : Exception(std::move(message)) {}
    ~InvalidOperationException() override;
};

// The host runtime could not get memory: for an object (gcnew), a string, a list's storage,
// a type object or an exception's message. Always the same instance, made when the library
// loads, so raising it needs no memory of its own.
class [[gnu::visibility("default")]] OutOfMemoryException : public Exception {
public:
    OutOfMemoryException() noexcept;
    explicit OutOfMemoryException(String message) noexcept
        : Exception(std::move(message)) {}
    ~OutOfMemoryException() override;
};

namespace detail {
// Raises the one OutOfMemoryException instance; allocates nothing.
[[noreturn, gnu::visibility("default")]] void throwOutOfMemory();
} // namespace detail

} // namespace host
