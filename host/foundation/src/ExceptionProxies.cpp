// Construction of the exception proxies; their out-of-line destructors anchor the vtables
// and type information in this library, so every library catches the same types.
#include <utility>

#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>

namespace {

// Shared by both ArgumentNullExceptionProxy constructors, so the message reads the same with or
// without a parameter record. It takes the name by reference because the constructors still have
// to move that name into their own member afterwards.
host::String argumentNullMessage(const host::String& argumentName) {
    return host::String::Concat({u"Value cannot be null. Parameter name: ", argumentName.View()});
}

} // namespace

// The identity is copied into the exception, which may therefore outlive the stack value the
// raising function passed in.
ExceptionProxy::ExceptionProxy(const FunctionIdProxy& functionId, host::String message) noexcept
    : host::Exception(std::move(message))
    , m_functionId(functionId) {}

ExceptionProxy::~ExceptionProxy() = default;

// Bases are initialised before members, so the message is composed from argumentName before the
// move empties it. m_parameterText is left default-constructed, which is how ParameterText() shows
// that no record was given.
ArgumentNullExceptionProxy::ArgumentNullExceptionProxy(const FunctionIdProxy& functionId,
                                                       host::String argumentName)
    : ExceptionProxy(functionId, argumentNullMessage(argumentName))
    , m_argumentName(std::move(argumentName)) {}

// parameterText is stored beside the message and not merged into it: a handler that logs only
// Message() loses the place of the refusal.
ArgumentNullExceptionProxy::ArgumentNullExceptionProxy(const FunctionIdProxy& functionId,
                                                       host::String argumentName,
                                                       host::String parameterText)
    : ExceptionProxy(functionId, argumentNullMessage(argumentName))
    , m_argumentName(std::move(argumentName))
    , m_parameterText(std::move(parameterText)) {}

ArgumentNullExceptionProxy::~ArgumentNullExceptionProxy() = default;

InternalExceptionProxy::InternalExceptionProxy(const FunctionIdProxy& functionId,
                                               host::String message) noexcept
    : ExceptionProxy(functionId, std::move(message)) {}

InternalExceptionProxy::~InternalExceptionProxy() = default;

// Adds no state to the base; handlers tell it from InternalExceptionProxy by type alone.
InvalidObjectExceptionProxy::InvalidObjectExceptionProxy(const FunctionIdProxy& functionId,
                                                         host::String message) noexcept
    : ExceptionProxy(functionId, std::move(message)) {}

InvalidObjectExceptionProxy::~InvalidObjectExceptionProxy() = default;

// Built directly on host::Exception, so it carries no function identity and a handler for
// ExceptionProxy does not catch it.
ApplicationExceptionProxy::ApplicationExceptionProxy(host::String message) noexcept
    : host::Exception(std::move(message)) {}

ApplicationExceptionProxy::~ApplicationExceptionProxy() = default;
