// Builds the host exception for a caught native application error.
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ExceptionProxyConvertor.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/String.h>

using namespace host::literals;

// Hands the new exception back and leaves raising it to the caller. Both branches give
// std::make_exception_ptr the concrete proxy type, so a rethrow can be caught as that type.
std::exception_ptr
ExceptionProxyConvertor::GenerateAPIException(const ApplicationException* caught) {
    if (caught == nullptr) {
        return std::make_exception_ptr(InternalExceptionProxy(
            FunctionIdProxy(u"host\\foundation\\src\\ExceptionProxyConvertor"_hs, __LINE__,
                            u"ExceptionProxyConvertor::GenerateAPIException"_hs),
            u"No native application error was given to convert."_hs));
    }
    // A virtual call outside any try block: if a derived getMessage() throws, that exception
    // leaves this function directly and no exception_ptr is returned.
    const AString message = caught->getMessage();
    return std::make_exception_ptr(ApplicationExceptionProxy(host::String(message.view())));
}
