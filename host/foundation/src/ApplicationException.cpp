// The native application error's message and its vtable anchor.
#include <utility>

#include <interfaceapi/foundation/ApplicationException.h>

ApplicationException::ApplicationException(const char* message)
    : m_message(message) {}

ApplicationException::ApplicationException(AString message) noexcept
    : m_message(std::move(message)) {}

ApplicationException::~ApplicationException() = default;

AString ApplicationException::getMessage() const {
    return m_message;
}

const char* ApplicationException::what() const noexcept {
    if (const char* const before = m_what.made()) {
        return before;
    }
    try {
        if (const char* const text = m_what.get(getMessage().view())) {
            return text;
        }
    } catch (...) {
        // A derived getMessage() may fail in any way; what() must not.
    }
    return host::detail::kUnconvertedMessage;
}
