// Host exception for a null argument, or for an operation invoked without a proxy.
#pragma once

#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

// Message(): "Value cannot be null. Parameter name: <argumentName>", in both forms.
class ArgumentNullExceptionProxy : public ExceptionProxy {
public:
    ArgumentNullExceptionProxy(const FunctionIdProxy& functionId, host::String argumentName);
    // parameterText is the refused argument's parameter record text (its ToString).
    ArgumentNullExceptionProxy(const FunctionIdProxy& functionId, host::String argumentName,
                               host::String parameterText);
    ArgumentNullExceptionProxy(const ArgumentNullExceptionProxy&) noexcept = default;
    ArgumentNullExceptionProxy& operator=(const ArgumentNullExceptionProxy&) noexcept = default;
    ~ArgumentNullExceptionProxy() override;

    const host::String& ArgumentName() const noexcept { return m_argumentName; }
    // Null when the exception was built without a parameter record.
    const host::String& ParameterText() const noexcept { return m_parameterText; }

private:
    host::String m_argumentName;
    host::String m_parameterText;
};
