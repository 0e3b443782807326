// host::StringBuilder: appends pieces to one growing UTF-16 text.
#include <cstdint>
#include <string>

#include <interfaceapi/host/StringBuilder.h>

#include "OutOfMemory.h"
#include "Utf.h"

namespace host {

StringBuilder& StringBuilder::Append(const String& text) {
    return Append(text.View());
}

// A failed append leaves the text as it was (strong guarantee of basic_string::append).
StringBuilder& StringBuilder::Append(std::u16string_view text) {
    detail::orOutOfMemory([&] { m_text.append(text); });
    return *this;
}

StringBuilder& StringBuilder::Append(const char16_t* text) {
    if (text != nullptr) {
        Append(std::u16string_view(text));
    }
    return *this;
}

StringBuilder& StringBuilder::AppendUtf8(std::string_view text) {
    detail::orOutOfMemory([&] { m_text += detail::utf8ToUtf16(text); });
    return *this;
}

StringBuilder& StringBuilder::AppendNumber(std::int64_t number) {
    char digits[24];
    std::size_t length = 0;
    // Digits from the right, without a temporary string: int64's minimum has 19 digits.
    std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        digits[length++] = '-';
    }
    detail::orOutOfMemory([&] {
        m_text.reserve(m_text.size() + length);
        while (length > 0) {
            m_text.push_back(static_cast<char16_t>(digits[--length]));
        }
    });
    return *this;
}

String StringBuilder::ToString() const {
    return String(std::u16string_view(m_text));
}

} // namespace host
