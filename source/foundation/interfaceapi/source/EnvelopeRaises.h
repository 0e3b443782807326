// What an envelope raises itself, and where: out of line and cold, so that an envelope's
// success path keeps no registers for it.
#pragma once

#include <cstdint>

#include "foundation/interfaceapi/source/OperationSite.h"

namespace Tavenor::Oskera::Proxy::DB::detail {

// ArgumentNullExceptionProxy for an empty handle to the proxy an operation is called on.
[[noreturn, gnu::cold, gnu::visibility("default")]] void
raiseNullInstance(const OperationSite& site, std::int32_t line);

// The same, for the site given as a template argument: the envelope passes only the line, so
// the site's address is never a value it computes (and might keep) on its success path.
template <const OperationSite& Site>
[[noreturn, gnu::cold, gnu::noinline]] void raiseNullInstance(std::int32_t line) {
    raiseNullInstance(Site, line);
}

} // namespace Tavenor::Oskera::Proxy::DB::detail
