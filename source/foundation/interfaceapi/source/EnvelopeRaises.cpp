// What the envelopes raise themselves.
#include "foundation/interfaceapi/source/EnvelopeRaises.h"

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>

namespace Tavenor::Oskera::Proxy::DB::detail {

// Turns a site and line into the thrown null-instance exception; the header's template overload
// forwards its Site here.
void raiseNullInstance(const OperationSite& site, std::int32_t line) {
    // The line comes from the caller, since __LINE__ here would report this shared function
    // instead.
    throw ArgumentNullExceptionProxy(FunctionIdProxy(site.file, line, site.function),
                                     site.proxyClass);
}

} // namespace Tavenor::Oskera::Proxy::DB::detail
