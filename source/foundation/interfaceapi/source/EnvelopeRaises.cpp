// The raising steps of the envelopes.
#include "EnvelopeRaises.h"

#include <exception>
#include <foundation/ApplicationException.h>
#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/ExceptionProxyConvertor.h>
#include <foundation/FunctionIdProxy.h>
#include <foundation/InternalExceptionProxy.h>

namespace Tavenor::Oskera::Proxy::DB::impl {

using namespace host::literals;

void raiseNullInstance(const OperationSite& site, std::int32_t line) {
    throw ArgumentNullExceptionProxy(FunctionIdProxy(site.file, line, site.function),
                                     site.proxyClass);
}

void raiseApplicationError(const ApplicationException& caught) {
    std::rethrow_exception(ExceptionProxyConvertor::GenerateAPIException(&caught));
}

void raiseNativeFailure(const OperationSite& site, std::int32_t line) {
    throw InternalExceptionProxy(
        FunctionIdProxy(site.file, line, site.function),
        u"An unidentified native exception was thrown by internal Oskera code."_hs);
}

} // namespace Tavenor::Oskera::Proxy::DB::impl
