// UTF-16 <-> UTF-8 conversion with replacement of ill-formed input.
#include "Utf.h"

#include <cstddef>
#include <cstdint>

namespace host::detail {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code point of at most U+10FFFF that is no surrogate; utf8ToUtf16 ensures this through
// its lead and second-byte ranges.
void appendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // The offset fits in 20 bits, ten for each half: U+1F600 gives 0xF600, so 0xD83D then 0xDE00.
    const char32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

} // namespace

// The value's size picks the sequence length, and continuation bytes carry six bits each, highest
// first. Surrogates are not checked here, so callers filter them out beforehand.
void appendUtf8(std::string& out, char32_t codePoint) {
    auto byte = [&out](char32_t value) {
        out.push_back(static_cast<char>(value));
    };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC becomes E2 82 AC.
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound: no unit yields less than one byte on average, and a surrogate pair yields
    // four for its two units.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bounds test must precede the read of the next unit; a high surrogate at the very end
        // falls through to the replacement.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t high = unit - 0xD800u;
            const char32_t low = text[i + 1] - 0xDC00u;
            appendUtf8(out, 0x10000 + (high << 10) + low);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(out, replacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range tests.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length of the sequence and the range its second byte must fall in, which rules
        // out overlong forms, surrogates and values past U+10FFFF.
        std::size_t length = 0;
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        char32_t codePoint = 0;
        // C0 and C1 are left out because they could only start overlong forms of values below
        // 0x80.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
            // After E0, a second byte below A0 would encode less than U+0800; after ED, one above
            // 9F would encode a surrogate.
            secondLow = lead == 0xE0 ? 0xA0 : 0x80;
            secondHigh = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
            secondLow = lead == 0xF0 ? 0x90 : 0x80;
            secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            out.push_back(static_cast<char16_t>(replacementCharacter));
            ++i;
            continue;
        }
        // Counts the lead and the continuation bytes accepted so far. A byte that fails is not
        // counted, so the outer loop reads it again as a lead: E2 82 41 gives U+FFFD, then "A".
        std::size_t consumed = 1;
        bool valid = true;
        for (; consumed < length; ++consumed) {
            if (i + consumed >= text.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + consumed]);
            const unsigned char low = consumed == 1 ? secondLow : 0x80;
            const unsigned char high = consumed == 1 ? secondHigh : 0xBF;
            if (next < low || next > high) {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        if (valid) {
            appendUtf16(out, codePoint);
        } else {
            out.push_back(static_cast<char16_t>(replacementCharacter));
        }
        i += consumed;
    }
    return out;
}

} // namespace host::detail
