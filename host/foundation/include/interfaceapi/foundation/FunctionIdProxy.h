// The identity of a function that raises an exception: source unit, line and qualified name.
#pragma once

#include <cstdint>
#include <utility>

#include <interfaceapi/host/String.h>

/// The identity of a function of the proxies, which their exceptions carry.
///
/// A small value built on the stack for every call, usually from u"..."_hs literals, so
/// constructing one allocates nothing.
class FunctionIdProxy {
public:
    /// The identity of `function`, at `line` of the source unit `file`.
    FunctionIdProxy(host::String file, std::int32_t line, host::String function) noexcept
        : m_file(std::move(file))
        , m_function(std::move(function))
        , m_line(line) {}
    /// Inline wherever it is copied (a refusal copies its record's identity in a cold path):
    /// an out-of-line copy would take the original's address, and a record whose address
    /// reached a call is tested again after every later call.
    [[gnu::always_inline]] FunctionIdProxy(const FunctionIdProxy&) = default;
    /// Takes the other's identity.
    FunctionIdProxy& operator=(const FunctionIdProxy&) = default;
    /// Inline for the same reason, also in the cleanups that end an identity on the way out of
    /// a failure.
    [[gnu::always_inline]] ~FunctionIdProxy() = default;

    /// The source unit's path, without drive and extension.
    const host::String& File() const noexcept { return m_file; }
    /// The line of the raising statement in the unit.
    std::int32_t Line() const noexcept { return m_line; }
    /// The qualified name of the function.
    const host::String& Function() const noexcept { return m_function; }

private:
    host::String m_file;
    host::String m_function;
    std::int32_t m_line;
};
