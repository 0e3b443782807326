// UTF-8 as the Unicode standard defines it (shortest form, scalar values only).
#include "Utf8.h"

#include <cstdint>
#include <cstdio>

#include <exportmap/Utf8Scalars.h>
#include <interfaceapi/host/Unicode.h>

namespace exportmap {
namespace unicode = host::unicode;
} // namespace exportmap

namespace exportmap::detail {
namespace {

// Two hex digits after the prefix make four characters and a terminator, so the eight-byte buffer
// holds the text for every byte value.
std::string hexByte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

} // namespace

// Each pass takes one whole sequence and pushes its scalar after the last check, so on failure
// `out` holds just the characters before the fault.
bool decodeUtf8(std::string_view bytes, std::u32string& out, DecodeFault& fault) {
    out.clear();
    // A scalar takes at least one byte, so the byte count is an upper bound and the pushes below
    // do not reallocate.
    out.reserve(bytes.size());
    std::size_t i = 0;
    // Returns false so that a caller can report and leave in one statement. The index counts
    // characters, not bytes, from zero.
    const auto fail = [&](std::string message) {
        fault.characterIndex = out.size();
        fault.message = std::move(message);
        return false;
    };
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Tested ahead of the length, because U+0000 is otherwise a valid one-byte character.
        if (lead == 0) {
            return fail("NUL byte; a mapping file is text and holds no U+0000");
        }
        const std::size_t length = unicode::utf8LengthFromLead(lead);
        if (length == 1) {
            out.push_back(lead);
            ++i;
            continue;
        }
        if (length == 0) {
            return fail("invalid UTF-8: byte " + hexByte(lead) +
                        " cannot start a character; expected UTF-8 text");
        }
        char32_t scalar = unicode::utf8LeadPayload(lead, length);
        // Must come before the loop below, which reads `length - 1` bytes past the lead.
        // Subtracting cannot wrap, since `i` is below the size here.
        if (bytes.size() - i < length) {
            return fail("invalid UTF-8: the sequence starting with byte " + hexByte(lead) +
                        " is cut short; expected UTF-8 text");
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!unicode::isContinuationByte(next)) {
                return fail("invalid UTF-8: byte " + hexByte(next) + " cannot follow byte " +
                            hexByte(lead) + "; expected UTF-8 text");
            }
            // For C3 A9 the lead leaves 3 and the next byte 0x29, giving (3 << 6) | 0x29 = 0xE9.
            scalar =
                (scalar << unicode::kContinuationBits) | (next & unicode::kContinuationPayload);
        }
        // E0 80 AF assembles to 0x2F, which fits in one byte, so the three-byte form is refused.
        if (scalar < unicode::utf8Minimum(length)) {
            return fail("invalid UTF-8: overlong encoding starting with byte " + hexByte(lead) +
                        "; expected UTF-8 text");
        }
        // ED A0 80 assembles to 0xD800, for example.
        if (unicode::isSurrogate(scalar)) {
            return fail("invalid UTF-8: encodes a UTF-16 surrogate; expected UTF-8 text");
        }
        // Four bytes have room for more than Unicode assigns: F4 90 80 80 gives 0x110000.
        if (scalar > unicode::kLastCodePoint) {
            return fail("invalid UTF-8: beyond U+10FFFF; expected UTF-8 text");
        }
        out.push_back(scalar);
        i += length;
    }
    return true;
}

} // namespace exportmap::detail

namespace exportmap {

// `at` must be inside `bytes`. The result is at least 1, even for a stray or cut-off byte, so a
// loop that steps by it makes progress.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) noexcept {
    const std::size_t length = unicode::utf8LengthFromLead(static_cast<unsigned char>(bytes[at]));
    return length != 0 && at + length <= bytes.size() ? length : 1;
}

// Checks nothing itself: `length` should come from utf8SequenceLength, which keeps the reads
// inside `bytes`.
char32_t utf8ScalarAt(std::string_view bytes, std::size_t at, std::size_t length) noexcept {
    char32_t scalar = unicode::utf8LeadPayload(static_cast<unsigned char>(bytes[at]), length);
    for (std::size_t k = 1; k < length; ++k) {
        scalar = (scalar << unicode::kContinuationBits) |
                 (static_cast<unsigned char>(bytes[at + k]) & unicode::kContinuationPayload);
    }
    return scalar;
}

} // namespace exportmap

namespace exportmap::detail {

// The reservation fits pure ASCII; longer characters make the string grow.
std::string encodeUtf8(std::u32string_view scalars) {
    std::string out;
    out.reserve(scalars.size());
    for (const char32_t scalar : scalars) {
        appendUtf8(out, scalar);
    }
    return out;
}

} // namespace exportmap::detail
