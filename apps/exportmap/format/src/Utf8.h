// UTF-8 decoding and encoding for the reader and the writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <interfaceapi/host/Unicode.h>

namespace exportmap::detail {

struct DecodeFault {
    std::size_t characterIndex = 0; // characters decoded before the fault
    std::string message;
};

// Decodes `bytes` into scalar values. Refuses malformed sequences (truncated, overlong,
// surrogates, beyond U+10FFFF) and U+0000; returns false and says why and where.
bool decodeUtf8(std::string_view bytes, std::u32string& out, DecodeFault& fault);

// The length of the well-formed sequence that starts at `at` (1 for a byte that starts none),
// and the scalar value it encodes; for text already checked by decodeUtf8.
std::size_t utf8Length(std::string_view bytes, std::size_t at) noexcept;
char32_t scalarAt(std::string_view bytes, std::size_t at, std::size_t length) noexcept;

using host::unicode::appendUtf8;
std::string encodeUtf8(std::u32string_view scalars);

} // namespace exportmap::detail
