// host::StringBuilder: appends pieces to one growing UTF-16 text.
#include "Utf.h"

#include <host/StringBuilder.h>
#include <string>

namespace host {

StringBuilder& StringBuilder::Append(const String& text) {
    return Append(text.View());
}

StringBuilder& StringBuilder::Append(std::u16string_view text) {
    m_text.append(text);
    return *this;
}

StringBuilder& StringBuilder::Append(const char16_t* text) {
    if (text != nullptr) {
        m_text.append(text);
    }
    return *this;
}

StringBuilder& StringBuilder::AppendUtf8(std::string_view text) {
    m_text += detail::utf8ToUtf16(text);
    return *this;
}

StringBuilder& StringBuilder::AppendNumber(std::int64_t number) {
    for (char digit : std::to_string(number)) {
        m_text.push_back(static_cast<char16_t>(digit));
    }
    return *this;
}

String StringBuilder::ToString() const {
    return String(std::u16string_view(m_text));
}

} // namespace host
