// The example mapping file that ships inside the tool (examples/office-building.exportmap).
#pragma once

#include <string_view>

namespace exportmap {

// How messages name it.
std::string_view bundledExampleName() noexcept;
std::string_view bundledExampleText() noexcept;

} // namespace exportmap
