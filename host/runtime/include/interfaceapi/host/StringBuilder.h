// host::StringBuilder: assembles messages piece by piece into one host::String.
#pragma once

#include <cstdint>
#include <interfaceapi/host/String.h>
#include <string>
#include <string_view>

namespace host {

class [[gnu::visibility("default")]] StringBuilder {
public:
    StringBuilder& Append(const String& text); // a null string appends nothing
    StringBuilder& Append(std::u16string_view text);
    StringBuilder& Append(const char16_t* text); // up to the terminator; null appends nothing
    StringBuilder& AppendUtf8(std::string_view text);
    StringBuilder& AppendNumber(std::int64_t number); // decimal
    std::int32_t Length() const noexcept {
        return static_cast<std::int32_t>(m_text.size());
    }
    String ToString() const; // never null

private:
    std::u16string m_text;
};

} // namespace host
