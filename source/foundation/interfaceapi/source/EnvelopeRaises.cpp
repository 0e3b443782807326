// What the envelopes raise themselves.
#include "EnvelopeRaises.h"

#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/FunctionIdProxy.h>

namespace Tavenor::Oskera::Proxy::DB::impl {

void raiseNullInstance(const OperationSite& site, std::int32_t line) {
    throw ArgumentNullExceptionProxy(FunctionIdProxy(site.file, line, site.function),
                                     site.proxyClass);
}

} // namespace Tavenor::Oskera::Proxy::DB::impl
