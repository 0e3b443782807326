// AString: the native wide string, UTF-16 code units in one heap block behind one pointer.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace host {
class String;
} // namespace host

// A wide string of UTF-16 code units. It is exactly one pointer wide and holds no pointer
// into itself, so objects containing it may be moved as raw bytes. The units live in one
// block from the string pool (Allor::AlloType<2>) behind a 32-bit length; the empty string
// holds no block. Code units are kept as given: U+0000 and unpaired surrogates included.
// Default visibility: the system library defines and exports one of its constructors.
class [[gnu::visibility("default")]] AString {
public:
    AString() noexcept = default;
    // Widens each byte (ASCII / Latin-1) to one code unit. Null reads as empty.
    explicit AString(const char* narrow);
    // Copies the units up to the first NUL. Null reads as empty.
    explicit AString(const char16_t* units);
    // Copies all units of the view, NULs included.
    explicit AString(std::u16string_view units);
    // Copies the units of a host string up to its first NUL; a null host string gives the
    // empty string. Defined and exported by the system library (interfaceapi), not here.
    AString(const host::String& s);

    AString(const AString& other);
    AString(AString && other) noexcept
        : m_units(other.m_units) {
        other.m_units = nullptr;
    }
    AString& operator=(const AString& other);
    // Inline, with the block's release out of line: moving a string through a call and
    // ending the emptied one cost no call (a moved-from string holds no block).
    [[gnu::always_inline]] AString& operator=(AString&& other) noexcept {
        char16_t* const previous = m_units;
        m_units = other.m_units;
        other.m_units = nullptr;
        if (previous != nullptr) {
            releaseUnits(previous);
        }
        return *this;
    }
    [[gnu::always_inline]] ~AString() {
        if (m_units != nullptr) {
            releaseUnits(m_units);
        }
    }

    // Replaces the contents with exactly `count` units from `units` (which may point into
    // this string). Throws std::bad_alloc when storage runs out or `count` exceeds the
    // 32-bit length; the string is then unchanged.
    void assign(const char16_t* units, std::size_t count);
    void clear() noexcept;
    void swap(AString & other) noexcept;

    // NUL-terminated units, valid while the string lives and is not changed; never null.
    const char16_t* c_str() const noexcept {
        return m_units != nullptr ? m_units : kEmpty;
    }
    operator const char16_t*() const noexcept {
        return c_str();
    }

    int32_t length() const noexcept;
    bool isEmpty() const noexcept {
        return m_units == nullptr;
    }
    std::u16string_view view() const noexcept {
        return {c_str(), static_cast<std::size_t>(length())};
    }

    // Comparison by code unit values, case-sensitive.
    friend bool operator==(const AString& a, const AString& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const AString& a, std::u16string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const AString& a, const char16_t* b) noexcept {
        return a.view() == std::u16string_view(b != nullptr ? b : kEmpty);
    }
    friend std::strong_ordering operator<=>(const AString& a, const AString& b) noexcept {
        return a.view() <=> b.view();
    }

private:
    static constexpr char16_t kEmpty[1] = {u'\0'};

    // Gives a string's block back to the pool; `units` is not null.
    static void releaseUnits(char16_t* units) noexcept;

    // Null for the empty string; otherwise the first unit of a block that keeps the length
    // as an int32 just before it.
    char16_t* m_units = nullptr;
};

static_assert(sizeof(AString) == sizeof(void*), "AString must stay one pointer wide");

inline int32_t AString::length() const noexcept {
    if (m_units == nullptr) {
        return 0;
    }
    int32_t n = 0;
    std::memcpy(&n, static_cast<const void*>(m_units - sizeof(int32_t) / sizeof(char16_t)),
                sizeof n);
    return n;
}
