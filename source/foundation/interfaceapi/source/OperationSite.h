// Where an envelope's operation is, for what it reports: its site, and the parameter record
// of each argument built from it.
#pragma once

#include <cstdint>
#include <utility>

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/String.h>

namespace Tavenor::Oskera::Proxy::DB::detail {

// What an envelope's failures report besides their line: its file, its function and the
// proxy class it is called on (null where it is called on none), as literals. Envelopes keep
// theirs in static storage, so a raise receives one address.
struct OperationSite {
    host::String file;
    host::String function;
    host::String proxyClass;
};

// One of a site's strings as a literal over the same units. A site is static storage and
// outlives every record built from it, so the record may borrow its units without a count;
// and a literal's flag is a constant, so no compiler has to test it (or retain and release
// the buffer) on the success path. Clang reads the site's members from memory, a constant
// with a non-trivial destructor being a writable object to it, and kept 30 to 70
// instructions of such tests in every envelope that builds a record.
[[gnu::always_inline]] inline host::String borrowedLiteral(const host::String& text) noexcept {
    return host::literals::operator""_hs(text.View().data(), text.View().size());
}

// The parameter record of the argument `name` of the operation at Site, built on `line`
// (before the argument is converted). Inline, and over a site that is a constant: the record
// is the same literals as one spelled out in full, and costs nothing more.
template <const OperationSite& Site>
[[gnu::always_inline]] inline ManagedProxyToNativeParameter
parameterRecord(std::int32_t line, host::String name, ManagedProxyToNativeOption option) noexcept {
    return ManagedProxyToNativeParameter(
        FunctionIdProxy(borrowedLiteral(Site.file), line, borrowedLiteral(Site.function)),
        std::move(name), option);
}

} // namespace Tavenor::Oskera::Proxy::DB::detail
