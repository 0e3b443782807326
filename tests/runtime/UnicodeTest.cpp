// The shared Unicode arithmetic: every scalar value through both encoders and back, and the
// boundaries of each form against the bytes the standard gives.
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/host/Unicode.h>

namespace {

using namespace host::unicode;

// Decodes the one well-formed sequence `bytes` holds with the lead-byte helpers.
char32_t decodeOne(const std::string& bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8LengthFromLead(lead);
    EXPECT_EQ(length, bytes.size());
    char32_t c = utf8LeadPayload(lead, length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        EXPECT_TRUE(isContinuationByte(next));
        c = (c << kContinuationBits) | (next & kContinuationPayload);
    }
    EXPECT_GE(c, utf8Minimum(length)) << "overlong";
    return c;
}

TEST(Unicode, EveryScalarValueRoundTripsThroughUtf8AndUtf16) {
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        if (!isScalarValue(c)) {
            ASSERT_TRUE(isSurrogate(c));
            continue;
        }
        std::string utf8;
        appendUtf8(utf8, c);
        ASSERT_EQ(utf8.size(), utf8Length(c));
        ASSERT_EQ(decodeOne(utf8), c);

        std::u16string utf16;
        appendUtf16(utf16, c);
        if (c < kFirstSupplementary) {
            ASSERT_EQ(utf16, std::u16string(1, static_cast<char16_t>(c)));
        } else {
            ASSERT_EQ(utf16.size(), 2u);
            ASSERT_TRUE(isHighSurrogate(utf16[0]));
            ASSERT_TRUE(isLowSurrogate(utf16[1]));
            ASSERT_EQ(combineSurrogates(utf16[0], utf16[1]), c);
        }
    }
}

TEST(Unicode, BoundariesOfEachFormAreTheStandardsBytes) {
    const struct {
        char32_t c;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {0x00, std::string(1, '\0'), std::u16string(1, u'\0')},
        {0x7F, "\x7F", u"\x7F"},
        {0x80, "\xC2\x80", u"\x80"},
        {0x7FF, "\xDF\xBF", u"\x7FF"},
        {0x800, "\xE0\xA0\x80", u"\x800"},
        {0xD7FF, "\xED\x9F\xBF", u"\xD7FF"},
        {0xE000, "\xEE\x80\x80", u"\xE000"},
        {0xFFFD, "\xEF\xBF\xBD", u"\xFFFD"},
        {0xFFFF, "\xEF\xBF\xBF", u"\xFFFF"},
        {0x10000, "\xF0\x90\x80\x80", u"\U00010000"},
        {0x1F600, "\xF0\x9F\x98\x80", u"\U0001F600"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& expected : cases) {
        std::string utf8;
        appendUtf8(utf8, expected.c);
        EXPECT_EQ(utf8, expected.utf8) << std::hex << static_cast<unsigned>(expected.c);
        std::u16string utf16;
        appendUtf16(utf16, expected.c);
        EXPECT_EQ(utf16, expected.utf16) << std::hex << static_cast<unsigned>(expected.c);
    }
    EXPECT_EQ(kReplacementCharacter, U'\uFFFD');
}

TEST(Unicode, BytesThatStartNoSequenceAreTold) {
    // Continuation bytes, C0 and C1 (overlong only) and F5 to FF (past U+10FFFF).
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        const bool starts = byte < 0x80 || (byte >= 0xC2 && byte <= 0xF4);
        EXPECT_EQ(utf8LengthFromLead(b) != 0, starts) << byte;
        EXPECT_EQ(isContinuationByte(b), byte >= 0x80 && byte <= 0xBF) << byte;
    }
}

} // namespace
