// Builds the host exception for a caught native application error.
#include <foundation/ApplicationExceptionProxy.h>
#include <foundation/ExceptionProxyConvertor.h>
#include <foundation/FunctionIdProxy.h>
#include <foundation/InternalExceptionProxy.h>
#include <host/String.h>

using namespace host::literals;

std::exception_ptr
ExceptionProxyConvertor::GenerateAPIException(const ApplicationException* caught) {
    if (caught == nullptr) {
        return std::make_exception_ptr(InternalExceptionProxy(
            FunctionIdProxy(u"host\\foundation\\src\\ExceptionProxyConvertor"_hs, __LINE__,
                            u"ExceptionProxyConvertor::GenerateAPIException"_hs),
            u"No native application error was given to convert."_hs));
    }
    const AString message = caught->getMessage();
    return std::make_exception_ptr(ApplicationExceptionProxy(host::String(message.view())));
}
