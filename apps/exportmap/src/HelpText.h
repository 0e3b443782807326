// Help text that fits a terminal of 80 columns.
#pragma once

#include <string>
#include <string_view>

namespace exportmap {

inline constexpr std::size_t kHelpWidth = 80;

// `text` broken between words into lines of at most `width` columns; a line break in `text`
// is kept.
std::string wrapped(std::string_view text, std::size_t width);

} // namespace exportmap
