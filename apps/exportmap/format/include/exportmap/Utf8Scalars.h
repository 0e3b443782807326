// Stepping through UTF-8 text one scalar value at a time, for text already checked.
#pragma once

#include <cstddef>
#include <string_view>

namespace exportmap {

// The length of the well-formed sequence that starts at `at` (1 for a byte that starts none,
// or a sequence cut short), and the scalar value a sequence of that length encodes.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) noexcept;
char32_t utf8ScalarAt(std::string_view bytes, std::size_t at, std::size_t length) noexcept;

} // namespace exportmap
