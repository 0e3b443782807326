// What an envelope raises itself, and where: out of line and cold, so that an envelope's
// success path keeps no registers for it.
#pragma once

#include <cstdint>
#include <interfaceapi/host/String.h>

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
[[noreturn, gnu::cold, gnu::visibility("default")]] void
raiseNullInstance(const OperationSite& site, std::int32_t line);

// The same, for the site given as a template argument: the envelope passes only the line, so
// the site's address is never a value it computes (and might keep) on its success path.
template <const OperationSite& Site>
[[noreturn, gnu::cold, gnu::noinline]] void raiseNullInstance(std::int32_t line) {
    raiseNullInstance(Site, line);
}

} // namespace Tavenor::Oskera::Proxy::DB::impl
