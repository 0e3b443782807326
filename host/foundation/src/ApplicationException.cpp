// The native application error's message and its vtable anchor.
#include <interfaceapi/foundation/ApplicationException.h>
#include <utility>

ApplicationException::ApplicationException(const char* message)
    : m_message(message) {}

ApplicationException::ApplicationException(AString message) noexcept
    : m_message(std::move(message)) {}

ApplicationException::~ApplicationException() = default;

AString ApplicationException::getMessage() const {
    return m_message;
}
