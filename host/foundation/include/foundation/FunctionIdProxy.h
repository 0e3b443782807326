// The identity of a function that raises an exception: source unit, line and qualified name.
#pragma once

#include <cstdint>
#include <host/String.h>
#include <utility>

// A small value built on the stack for every call, usually from u"..."_hs literals, so
// constructing one allocates nothing.
class FunctionIdProxy {
public:
    FunctionIdProxy(host::String file, std::int32_t line, host::String function) noexcept
        : m_file(std::move(file))
        , m_function(std::move(function))
        , m_line(line) {}

    // The source unit's path, without drive and extension.
    const host::String& File() const noexcept { return m_file; }
    std::int32_t Line() const noexcept { return m_line; }
    // The qualified name of the function.
    const host::String& Function() const noexcept { return m_function; }

private:
    host::String m_file;
    host::String m_function;
    std::int32_t m_line;
};
