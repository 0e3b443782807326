// host::String: the host's nullable, immutable UTF-16 string, and the u"..."_hs literal.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace host {

class String;

namespace literals {
constexpr String operator""_hs(const char16_t* text, std::size_t length) noexcept;
} // namespace literals

/// A value: either null or a sequence of UTF-16 code units, which may include U+0000.
/// The code units are always followed by one U+0000 that Length() does not count, so
/// View().data() can be handed to code that wants a terminated string.
/// Copies share one immutable buffer (atomic count); literals made with _hs are not copied
/// at all, and neither are their copies.
class [[gnu::visibility("default")]] String {
public:
    /// The null string.
    constexpr String() noexcept = default;
    /// The null string.
    constexpr String(std::nullptr_t) noexcept {}
    /// Copies up to the terminator; a null pointer gives the null string.
    String(const char16_t* text);
    /// Copies exactly text.size() code units, embedded U+0000 included; never null.
    explicit String(std::u16string_view text);

    /// The same contents, sharing the buffer.
    [[gnu::always_inline]] constexpr String(const String& other) noexcept
        : m_data(other.m_data)
        , m_length(other.m_length)
        , m_shared(other.m_shared) {
        if (m_shared) {
            retainBuffer(m_data);
        }
    }
    /// Takes the other's contents; the other becomes null.
    constexpr String(String && other) noexcept
        : m_data(other.m_data)
        , m_length(other.m_length)
        , m_shared(other.m_shared) {
        other.m_data = nullptr;
        other.m_length = 0;
        other.m_shared = false;
    }
    /// The other's contents, sharing its buffer.
    String& operator=(const String& other) noexcept;
    /// Takes the other's contents; the other becomes null.
    String& operator=(String&& other) noexcept;
    [[gnu::always_inline]] constexpr ~String() {
        if (m_shared) {
            releaseBuffer(m_data, m_length);
        }
    }

    /// Whether this is the null string (not the empty one).
    constexpr bool IsNull() const noexcept {
        return m_data == nullptr;
    }
    /// The number of UTF-16 code units; 0 for the null string.
    constexpr std::int32_t Length() const noexcept {
        return m_length;
    }
    /// Empty view (data() == nullptr) for the null string.
    constexpr std::u16string_view View() const noexcept {
        return {m_data, static_cast<std::size_t>(m_length)};
    }
    /// Whether the string is null or empty.
    static bool IsNullOrEmpty(const String& text) noexcept {
        return text.m_length == 0;
    }

    /// UTF-8 for printing and logs; unpaired surrogates become U+FFFD. Null gives "".
    std::string ToUtf8() const;
    /// Decodes UTF-8; invalid sequences become U+FFFD. Never null.
    static String FromUtf8(std::string_view text);
    /// Joins the parts into one new string (never null).
    static String Concat(std::initializer_list<std::u16string_view> parts);
    /// Null operands count as empty; the result is never null.
    friend String operator+(const String& left, const String& right);

    /// Contents compare; null equals only null, and null is not the empty string.
    friend bool operator==(const String& left, const String& right) noexcept {
        return left.IsNull() == right.IsNull() && left.View() == right.View();
    }
    /// Against a terminated literal or buffer without making a String; nullptr means null.
    friend bool operator==(const String& left, const char16_t* right) noexcept {
        if (right == nullptr || left.IsNull()) {
            return right == nullptr && left.IsNull();
        }
        return left.View() == std::u16string_view(right);
    }
    /// Null sorts before every other string; otherwise code unit by code unit.
    friend std::strong_ordering operator<=>(const String& left, const String& right) noexcept {
        if (left.IsNull() || right.IsNull()) {
            return right.IsNull() <=> left.IsNull();
        }
        return left.View() <=> right.View();
    }

    /// Writes the string in UTF-8 (null writes nothing).
    friend std::ostream& operator<<(std::ostream& out, const String& text);
    /// GoogleTest printer: u"..." with control characters escaped, or null.
    friend void PrintTo(const String& text, std::ostream* out);

private:
    friend constexpr String literals::operator""_hs(const char16_t*, std::size_t) noexcept;

    struct LiteralTag {};
    constexpr String(const char16_t* literal, std::int32_t length, LiteralTag) noexcept
        : m_data(literal)
        , m_length(length) {}

    /// A string over a new counted buffer of `length` code units (plus the terminator),
    /// which the caller fills through `units` before the string is shared.
    static String allocate(std::size_t length, char16_t*& units);
    /// The counted buffer's units and length, by value: a string's own address never reaches
    /// a call, so the compiler may keep a string in registers and knows a literal's flag
    /// across every call (an envelope's parameter record costs nothing on its success path).
    static void retainBuffer(const char16_t* units) noexcept;
    static void releaseBuffer(const char16_t* units, std::int32_t length) noexcept;
    void swap(String & other) noexcept;

    const char16_t* m_data = nullptr; // null: the null string
    std::int32_t m_length = 0;
    bool m_shared = false; // m_data lies in a counted heap buffer
};

namespace literals {
/// Refers to the literal's static storage: no allocation, no copy.
constexpr String operator""_hs(const char16_t* text, std::size_t length) noexcept {
    return String(text, static_cast<std::int32_t>(length), String::LiteralTag{});
}
} // namespace literals

} // namespace host

/// Hashes the contents, as std::u16string_view does.
template <>
struct std::hash<host::String> {
    /// The hash of the code units.
    std::size_t operator()(const host::String& text) const noexcept {
        return std::hash<std::u16string_view>{}(text.View());
    }
};
