// The parameter record's text, built only when a converter refuses the argument.
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/StringBuilder.h>

host::String ManagedProxyToNativeParameter::ToString() const {
    host::StringBuilder text;
    text.Append(u"argument '")
        .Append(m_argName)
        .Append(u"' of ")
        .Append(m_functionId.Function())
        .Append(u" (")
        .Append(m_functionId.File())
        .Append(u", line ")
        .AppendNumber(m_functionId.Line())
        .Append(u")");
    return text.ToString();
}

// Never returns normally. The converter's identity goes to the exception separately, while the
// text names the function held in the record.
void raiseNullArgument(const FunctionIdProxy& converter, ManagedProxyToNativeParameter record) {
    throw ArgumentNullExceptionProxy(converter, record.ArgName(), record.ToString());
}
