// Unicode's encoding arithmetic, named once: the surrogate ranges of UTF-16, the byte forms of
// UTF-8, and the scalar-value limits, for every converter of text in the project.
#pragma once

#include <cstddef>
#include <string>

/// Unicode's encoding forms as constants and small constexpr functions: standard library
/// only, so every layer and every tool may include it.
namespace host::unicode {

/// Stands for what cannot be decoded or encoded.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';
/// The last code point; scalar values lie at or below it, outside the surrogates.
inline constexpr char32_t kLastCodePoint = 0x10FFFF;
/// The first code point beyond the Basic Multilingual Plane: from here UTF-16 needs a
/// surrogate pair.
inline constexpr char32_t kFirstSupplementary = 0x10000;

/// The high (leading) surrogates of UTF-16.
inline constexpr char32_t kFirstHighSurrogate = 0xD800;
/// The last high surrogate.
inline constexpr char32_t kLastHighSurrogate = 0xDBFF;
/// The low (trailing) surrogates of UTF-16.
inline constexpr char32_t kFirstLowSurrogate = 0xDC00;
/// The last low surrogate, and of all surrogates.
inline constexpr char32_t kLastLowSurrogate = 0xDFFF;
/// Each surrogate of a pair carries ten bits of the supplementary offset.
inline constexpr unsigned kSurrogateBits = 10;
/// The bits of the offset that the low surrogate carries.
inline constexpr char32_t kSurrogateMask = (1u << kSurrogateBits) - 1;

/// Whether `unit` is a high surrogate.
constexpr bool isHighSurrogate(char32_t unit) noexcept {
    return unit >= kFirstHighSurrogate && unit <= kLastHighSurrogate;
}
/// Whether `unit` is a low surrogate.
constexpr bool isLowSurrogate(char32_t unit) noexcept {
    return unit >= kFirstLowSurrogate && unit <= kLastLowSurrogate;
}
/// Whether `unit` is a surrogate of either kind.
constexpr bool isSurrogate(char32_t unit) noexcept {
    return unit >= kFirstHighSurrogate && unit <= kLastLowSurrogate;
}
/// Whether `c` is a Unicode scalar value: a code point that is not a surrogate.
constexpr bool isScalarValue(char32_t c) noexcept {
    return c <= kLastCodePoint && !isSurrogate(c);
}

/// The high surrogate of a supplementary code point.
constexpr char16_t highSurrogateOf(char32_t c) noexcept {
    return static_cast<char16_t>(kFirstHighSurrogate +
                                 ((c - kFirstSupplementary) >> kSurrogateBits));
}
/// The low surrogate of a supplementary code point.
constexpr char16_t lowSurrogateOf(char32_t c) noexcept {
    return static_cast<char16_t>(kFirstLowSurrogate + ((c - kFirstSupplementary) & kSurrogateMask));
}
/// The code point a high and a low surrogate stand for together.
constexpr char32_t combineSurrogates(char32_t high, char32_t low) noexcept {
    return kFirstSupplementary + ((high - kFirstHighSurrogate) << kSurrogateBits) +
           (low - kFirstLowSurrogate);
}

/// Appends `c` to UTF-16 text: one unit, or a surrogate pair beyond the BMP.
inline void appendUtf16(std::u16string& out, char32_t c) {
    if (c < kFirstSupplementary) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    out.push_back(highSurrogateOf(c));
    out.push_back(lowSurrogateOf(c));
}

/// The largest code point that UTF-8 writes in one byte (ASCII).
inline constexpr char32_t kLastOneByte = 0x7F;
/// The largest code point that UTF-8 writes in two bytes.
inline constexpr char32_t kLastTwoBytes = 0x7FF;
/// The largest code point that UTF-8 writes in three bytes; beyond it, four.
inline constexpr char32_t kLastThreeBytes = 0xFFFF;
/// The longest UTF-8 sequence.
inline constexpr std::size_t kMaxUtf8Length = 4;
/// A continuation byte is 10xxxxxx: six bits of payload each.
inline constexpr unsigned kContinuationBits = 6;
/// The bits a continuation byte carries.
inline constexpr char32_t kContinuationPayload = 0x3F;
/// The tag bits of a continuation byte.
inline constexpr char32_t kContinuationTag = 0x80;

/// Whether `byte` is a continuation byte (10xxxxxx).
constexpr bool isContinuationByte(unsigned char byte) noexcept {
    return (byte & 0xC0u) == kContinuationTag;
}

/// The length of the well-formed sequence a lead byte starts, or 0 for a byte that starts
/// none: a continuation byte, C0 and C1 (only overlong forms), and F5 to FF (past U+10FFFF).
constexpr std::size_t utf8LengthFromLead(unsigned char lead) noexcept {
    return lead <= kLastOneByte ? 1
           : lead < 0xC2        ? 0
           : lead < 0xE0        ? 2
           : lead < 0xF0        ? 3
           : lead < 0xF5        ? 4
                                : 0;
}

/// The payload bits of a lead byte of a sequence of `length` bytes.
constexpr char32_t utf8LeadPayload(unsigned char lead, std::size_t length) noexcept {
    return length == 1 ? lead : lead & (0x7Fu >> length);
}

/// The smallest code point a sequence of `length` bytes may encode: anything below it is an
/// overlong form.
constexpr char32_t utf8Minimum(std::size_t length) noexcept {
    return length <= 1   ? 0
           : length == 2 ? kLastOneByte + 1
           : length == 3 ? kLastTwoBytes + 1
                         : kLastThreeBytes + 1;
}

/// The number of bytes UTF-8 writes for `c`.
constexpr std::size_t utf8Length(char32_t c) noexcept {
    return c <= kLastOneByte ? 1 : c <= kLastTwoBytes ? 2 : c <= kLastThreeBytes ? 3 : 4;
}

/// Appends `c` (at most U+10FFFF) to UTF-8 text in its shortest form.
inline void appendUtf8(std::string& out, char32_t c) {
    const std::size_t length = utf8Length(c);
    if (length == 1) {
        out.push_back(static_cast<char>(c));
        return;
    }
    // The lead byte: `length` one bits, a zero, then the payload's top bits.
    const auto leadTag = static_cast<char32_t>((0xFF00u >> length) & 0xFFu);
    const unsigned shift = static_cast<unsigned>(length - 1) * kContinuationBits;
    out.push_back(static_cast<char>(leadTag | (c >> shift)));
    for (unsigned s = shift; s != 0;) {
        s -= kContinuationBits;
        out.push_back(static_cast<char>(kContinuationTag | ((c >> s) & kContinuationPayload)));
    }
}

} // namespace host::unicode
