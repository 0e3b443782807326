// UTF-8 as the Unicode standard defines it (shortest form, scalar values only).
#include "Utf8.h"

#include <cstdint>
#include <cstdio>
#include <exportmap/Utf8Scalars.h>

namespace exportmap::detail {
namespace {

// Four characters and the terminating NUL, as in "0xC0", fit the buffer.
std::string hexByte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

} // namespace

// On failure `out` keeps the characters decoded before the fault, and their number becomes
// fault.characterIndex: the bytes 0x61 0xFF give index 1 and leave "a" in `out`. On success
// `fault` is not touched.
bool decodeUtf8(std::string_view bytes, std::u32string& out, DecodeFault& fault) {
    out.clear();
    // A character takes at least one byte, so the byte count is an upper bound and push_back never
    // has to reallocate.
    out.reserve(bytes.size());
    std::size_t i = 0;
    const auto fail = [&](std::string message) {
        fault.characterIndex = out.size();
        fault.message = std::move(message);
        return false;
    };
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead == 0) {
            return fail("NUL byte; a mapping file is text and holds no U+0000");
        }
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t scalar = 0;
        char32_t minimum = 0;
        // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could begin only overlong forms,
        // so they all end in the last branch. So do 0xF5 and above, which would encode values past
        // U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            scalar = lead & 0x1Fu;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            scalar = lead & 0x0Fu;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            scalar = lead & 0x07u;
            minimum = 0x10000;
        } else {
            return fail("invalid UTF-8: byte " + hexByte(lead) +
                        " cannot start a character; expected UTF-8 text");
        }
        // Must precede the loop below, which reads length - 1 bytes past the lead. The subtraction
        // cannot wrap, as i is less than the size here.
        if (bytes.size() - i < length) {
            return fail("invalid UTF-8: the sequence starting with byte " + hexByte(lead) +
                        " is cut short; expected UTF-8 text");
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return fail("invalid UTF-8: byte " + hexByte(next) + " cannot follow byte " +
                            hexByte(lead) + "; expected UTF-8 text");
            }
            // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and
            // ends as 0x20AC.
            scalar = (scalar << 6) | (next & 0x3Fu);
        }
        // Catches the long forms that a valid lead byte still allows: E0 9F BF decodes to 0x7FF,
        // below the 0x800 that needs three bytes.
        if (scalar < minimum) {
            return fail("invalid UTF-8: overlong encoding starting with byte " + hexByte(lead) +
                        "; expected UTF-8 text");
        }
        // ED A0 80, for example, has a valid lead and continuations but gives 0xD800.
        if (scalar >= 0xD800 && scalar <= 0xDFFF) {
            return fail("invalid UTF-8: encodes a UTF-16 surrogate; expected UTF-8 text");
        }
        // The lead 0xF4 still reaches too far: F4 90 80 80 gives 0x110000.
        if (scalar > 0x10FFFF) {
            return fail("invalid UTF-8: beyond U+10FFFF; expected UTF-8 text");
        }
        out.push_back(scalar);
        i += length;
    }
    return true;
}

} // namespace exportmap::detail

namespace exportmap {

// Judges by the lead byte alone and does not look at the continuation bytes; `at` must lie inside
// `bytes`. A sequence that would run past the end counts as 1, so a caller that steps by the
// result always advances and never passes the end.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = lead < 0xC2   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 1;
    return at + length <= bytes.size() ? length : 1;
}

// `length` is meant to come from utf8SequenceLength for the same position. With length 1 the byte
// stands for itself, also when it is not ASCII.
char32_t utf8ScalarAt(std::string_view bytes, std::size_t at, std::size_t length) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (length == 1) {
        return lead;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    char32_t scalar = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        scalar = (scalar << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3Fu);
    }
    return scalar;
}

} // namespace exportmap

namespace exportmap::detail {

// Picks the shortest form by size alone, so the caller must pass a scalar value. U+00E9 is below
// 0x800 and becomes C3 A9.
void appendUtf8(std::string& out, char32_t scalar) {
    const auto put = [&out](std::uint32_t byte) {
        out.push_back(static_cast<char>(byte));
    };
    const auto value = static_cast<std::uint32_t>(scalar);
    if (value < 0x80) {
        put(value);
    } else if (value < 0x800) {
        put(0xC0 | (value >> 6));
        put(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        put(0xE0 | (value >> 12));
        put(0x80 | ((value >> 6) & 0x3F));
        put(0x80 | (value & 0x3F));
    } else {
        put(0xF0 | (value >> 18));
        put(0x80 | ((value >> 12) & 0x3F));
        put(0x80 | ((value >> 6) & 0x3F));
        put(0x80 | (value & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view scalars) {
    std::string out;
    // A lower bound, exact for ASCII; other characters make the string grow.
    out.reserve(scalars.size());
    for (const char32_t scalar : scalars) {
        appendUtf8(out, scalar);
    }
    return out;
}

} // namespace exportmap::detail
