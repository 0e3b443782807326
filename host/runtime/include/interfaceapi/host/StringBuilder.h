// host::StringBuilder: assembles messages piece by piece into one host::String.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <interfaceapi/host/String.h>

namespace host {

/// Assembles a host::String piece by piece.
class [[gnu::visibility("default")]] StringBuilder {
public:
    /// Appends the string; a null string appends nothing.
    StringBuilder& Append(const String& text);
    /// Appends the code units.
    StringBuilder& Append(std::u16string_view text);
    /// Appends up to the terminator; a null pointer appends nothing.
    StringBuilder& Append(const char16_t* text);
    /// Appends UTF-8 text, decoded as String::FromUtf8 does.
    StringBuilder& AppendUtf8(std::string_view text);
    /// Appends the number in decimal.
    StringBuilder& AppendNumber(std::int64_t number);
    /// The number of code units so far.
    std::int32_t Length() const noexcept {
        return static_cast<std::int32_t>(m_text.size());
    }
    /// A new string of everything appended; never null.
    String ToString() const;

private:
    std::u16string m_text;
};

} // namespace host
