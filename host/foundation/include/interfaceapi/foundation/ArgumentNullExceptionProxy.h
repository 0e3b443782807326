// Host exception for a null argument, or for an operation invoked without a proxy.
#pragma once

#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

/// A null argument, or an operation called through a null handle (the argument is then the
/// class name). Message(): "Value cannot be null. Parameter name: <argumentName>".
class ArgumentNullExceptionProxy : public ExceptionProxy {
public:
    /// The refusal of `argumentName` by the function `functionId`, without a parameter record.
    ArgumentNullExceptionProxy(const FunctionIdProxy& functionId, host::String argumentName);
    /// parameterText is the refused argument's parameter record text (its ToString).
    ArgumentNullExceptionProxy(const FunctionIdProxy& functionId, host::String argumentName,
                               host::String parameterText);
    /// A copy: the same identity and texts.
    ArgumentNullExceptionProxy(const ArgumentNullExceptionProxy&) noexcept = default;
    /// Takes the other's identity and texts.
    ArgumentNullExceptionProxy& operator=(const ArgumentNullExceptionProxy&) noexcept = default;
    ~ArgumentNullExceptionProxy() override;

    /// The refused argument's declared name, or the class name for a null instance.
    const host::String& ArgumentName() const noexcept { return m_argumentName; }
    /// Where the argument was refused ("argument 'x' of <operation> (<unit>, line N)"); null
    /// when the exception was built without a parameter record.
    const host::String& ParameterText() const noexcept { return m_parameterText; }

private:
    host::String m_argumentName;
    host::String m_parameterText;
};
