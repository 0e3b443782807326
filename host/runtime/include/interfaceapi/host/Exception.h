// host::Exception and the runtime's own exceptions: thrown by value, caught by reference.
#pragma once

#include <atomic>
#include <exception>
#include <string_view>
#include <utility>

#include <interfaceapi/host/String.h>

namespace host {

namespace detail {

struct Utf8Block;

/// The UTF-8 form of an exception's message, for what(): made on the first request, then kept
/// and shared by the exception's copies. Made on request rather than when the exception is,
/// so that raising costs nothing more; a request that finds no memory gets null.
class [[gnu::visibility("default")]] Utf8Text {
public:
    Utf8Text() noexcept = default;
    Utf8Text(const Utf8Text& other) noexcept;
    Utf8Text& operator=(const Utf8Text& other) noexcept;
    ~Utf8Text();

    /// The text made before, else `text` converted now; null when there is no memory for it.
    /// Threads may ask at once: one conversion is kept, the others are given back.
    const char* get(std::u16string_view text) const noexcept;
    /// The text made before, or null.
    const char* made() const noexcept;

private:
    mutable std::atomic<Utf8Block*> m_block{nullptr};
};

/// what() when the message could not be converted for want of memory.
[[gnu::visibility("default")]] extern const char* const kUnconvertedMessage;

} // namespace detail

/// Root of every host exception; thrown by value, caught by reference.
///
/// It is a std::exception, so `catch (const std::exception&)` catches it; what() is Message()
/// in UTF-8. Anything thrown that does not derive from host::Exception is a native exception.
class [[gnu::visibility("default")]] Exception : public std::exception {
public:
    /// An exception with the given message.
    explicit Exception(String message) noexcept;
    /// A copy: the same message.
    Exception(const Exception&) noexcept = default;
    /// Takes the other's message.
    Exception& operator=(const Exception&) noexcept = default;
    ~Exception() override;

    /// The message, as the host shows it.
    const String& Message() const noexcept {
        return m_message;
    }
    /// Message() in UTF-8 (unpaired surrogates become U+FFFD), made on the first call and valid
    /// while the exception lives; a fixed English text if there was no memory to make it.
    const char* what() const noexcept override;

private:
    String m_message;
    detail::Utf8Text m_what;
};

/// A member was reached through a null handle.
class [[gnu::visibility("default")]] NullReferenceException : public Exception {
public:
    /// The default message: "Object reference not set to an instance of an object."
    NullReferenceException() noexcept;
    /// An exception with the given message.
    explicit NullReferenceException(String message) noexcept
        : Exception(std::move(message)) {}
    ~NullReferenceException() override;
};

/// A handle's object is not of the requested class or interface.
class [[gnu::visibility("default")]] InvalidCastException : public Exception {
public:
    /// The default message: "Specified cast is not valid."
    InvalidCastException() noexcept;
    /// An exception with the given message.
    explicit InvalidCastException(String message) noexcept
        : Exception(std::move(message)) {}
    ~InvalidCastException() override;
};

/// An index, count or capacity outside the range the member accepts.
class [[gnu::visibility("default")]] ArgumentOutOfRangeException : public Exception {
public:
    /// The default message.
    ArgumentOutOfRangeException() noexcept;
    /// An exception with the given message.
    explicit ArgumentOutOfRangeException(String message) noexcept
        : Exception(std::move(message)) {}
    ~ArgumentOutOfRangeException() override;
};

/// The member is not valid in the object's present state (e.g. Current before MoveNext).
class [[gnu::visibility("default")]] InvalidOperationException : public Exception {
public:
    /// The default message.
    InvalidOperationException() noexcept;
    /// An exception with the given message.
    explicit InvalidOperationException(String message) noexcept
        : Exception(std::move(message)) {}
    ~InvalidOperationException() override;
};

/// The host runtime could not get memory: for an object (gcnew), a string, a list's storage,
/// a type object or an exception's message. Always the same instance, made when the library
/// loads, so raising it needs no memory of its own.
class [[gnu::visibility("default")]] OutOfMemoryException : public Exception {
public:
    /// The default message (that of the one instance the runtime raises).
    OutOfMemoryException() noexcept;
    /// An exception with the given message.
    explicit OutOfMemoryException(String message) noexcept
        : Exception(std::move(message)) {}
    ~OutOfMemoryException() override;
};

namespace detail {
/// Raises the one OutOfMemoryException instance; allocates nothing.
[[noreturn, gnu::visibility("default")]] void throwOutOfMemory();
} // namespace detail

} // namespace host
