// The raising steps of the envelopes: out of line and cold, so that an envelope's success
// path keeps no registers for them.
#pragma once

#include <cstdint>
#include <host/String.h>

class ApplicationException;

namespace Tavenor::Oskera::Proxy::DB::impl {

// What an envelope's failures report besides their line: its file, its function and the
// proxy class it is called on (null where it is called on none), as literals. Envelopes keep
// theirs in static storage, so a raise receives one address.
struct OperationSite {
    host::String file;
    host::String function;
    host::String proxyClass;
};

// ArgumentNullExceptionProxy for an empty handle to the proxy an operation is called on.
[[noreturn, gnu::cold, gnu::visibility("default")]] void raiseNullInstance(const OperationSite& site,
                                                                         std::int32_t line);

// The first translation rule: the host exception the foundation makes of an application
// error (raised in place of it, inside the handler that caught it).
[[noreturn, gnu::cold, gnu::visibility("default")]] void
raiseApplicationError(const ApplicationException& caught);

// The third translation rule: InternalExceptionProxy for any other native exception.
[[noreturn, gnu::cold, gnu::visibility("default")]] void raiseNativeFailure(const OperationSite& site,
                                                                          std::int32_t line);

} // namespace Tavenor::Oskera::Proxy::DB::impl
