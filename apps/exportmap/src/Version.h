// The tool's version, which is the project's.
#pragma once

#include <string_view>

namespace exportmap {

std::string_view toolVersion() noexcept;

} // namespace exportmap
