// Readable C++ type names for messages, type objects and finaliser reports.
#pragma once

#include <string>
#include <typeinfo>

namespace host::detail {

// The demangled name where the platform can demangle, else the implementation's name.
std::string readableName(const std::type_info& info);

} // namespace host::detail
