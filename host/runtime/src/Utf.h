// UTF-16 <-> UTF-8 conversion used by host::String, with U+FFFD for what cannot be encoded.
#pragma once

#include <string>
#include <string_view>

namespace host::detail {

// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Each maximal invalid subsequence (overlong forms, surrogates, values past U+10FFFF,
// truncated or stray bytes) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

} // namespace host::detail
