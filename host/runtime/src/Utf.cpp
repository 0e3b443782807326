// UTF-16 <-> UTF-8 conversion with replacement of ill-formed input.
#include "Utf.h"

#include <cstddef>
#include <cstdint>

#include <interfaceapi/host/Unicode.h>

namespace host::detail {

using namespace unicode;

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Only a starting size: a unit from U+0080 up needs two or three bytes, so the string may
    // still grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bounds test comes before text[i + 1] is read, so a high surrogate at the very end
        // counts as unpaired. D83D DE00 combines to U+1F600, and the extra ++i steps over the low
        // half.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, combineSurrogates(unit, text[i + 1]));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Only this one unit is used up; the unit after a lone high surrogate is then examined
            // on its own.
            appendUtf8(out, kReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: a sequence never gives more units than it has bytes, as four
    // bytes make at most a surrogate pair.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8LengthFromLead(lead);
        if (length == 1) {
            out.push_back(lead);
            ++i;
            continue;
        }
        if (length == 0) {
            out.push_back(static_cast<char16_t>(kReplacementCharacter));
            ++i;
            continue;
        }
        // The range the second byte must fall in, which rules out overlong forms (after E0
        // and F0), surrogates (after ED) and values past U+10FFFF (after F4).
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        if (lead == 0xE0) {
            secondLow = 0xA0;
        } else if (lead == 0xED) {
            secondHigh = 0x9F;
        } else if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;
        }
        char32_t codePoint = utf8LeadPayload(lead, length);
        // Counts the lead byte, so i moves on by at least one even when the second byte is bad.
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
            // The offending byte is not consumed, and the outer loop reads it again as a possible
            // lead: E2 82 41 gives U+FFFD, then 'A'.
            if (next < low || next > high) {
                valid = false;
                break;
            }
            codePoint = (codePoint << kContinuationBits) | (next & kContinuationPayload);
        }
        if (valid) {
            appendUtf16(out, codePoint);
        } else {
            out.push_back(static_cast<char16_t>(kReplacementCharacter));
        }
        i += consumed;
    }
    return out;
}

} // namespace host::detail
