// host::String: null and empty, embedded U+0000, surrogates, literals, UTF-8, joining.
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <interfaceapi/host/String.h>
#include <interfaceapi/host/StringBuilder.h>

namespace {

using namespace host::literals;
using namespace std::string_view_literals;

// Null is made three ways and empty two ways, and each kind is held to the same checks. Both have
// length 0, so only IsNull(), the view's data pointer and the comparisons tell them apart.
TEST(StringTest, NullAndEmptyAreDistinct) {
    const host::String defaulted;
    const host::String fromNullptr = nullptr;
    const host::String fromNullPointer(static_cast<const char16_t*>(nullptr));
    const host::String empty(u"");
    // A default view has a null data pointer and length 0, yet the string made from it must be
    // empty, not null. The braces keep this line from being parsed as a function declaration.
    const host::String emptyView{std::u16string_view()};

    for (const host::String* null : {&defaulted, &fromNullptr, &fromNullPointer}) {
        EXPECT_TRUE(null->IsNull());
        EXPECT_EQ(null->Length(), 0);
        EXPECT_EQ(null->View().data(), nullptr);
        EXPECT_EQ(*null, defaulted);
        EXPECT_EQ(null->ToUtf8(), "");
    }
    for (const host::String* nonNull : {&empty, &emptyView}) {
        EXPECT_FALSE(nonNull->IsNull());
        EXPECT_EQ(nonNull->Length(), 0);
        EXPECT_NE(*nonNull, defaulted);
        EXPECT_EQ(*nonNull, empty);
    }
    EXPECT_TRUE(host::String::IsNullOrEmpty(defaulted));
    EXPECT_TRUE(host::String::IsNullOrEmpty(empty));
    EXPECT_TRUE(defaulted == nullptr);
    EXPECT_FALSE(empty == nullptr);
    // Null sorts before empty, so the order cannot come from comparing the characters alone.
    EXPECT_LT(defaulted, empty);
}

TEST(StringTest, ContentsCompareIncludingEmbeddedNul) {
    const host::String withNul(u"a\0b"sv);
    EXPECT_EQ(withNul.Length(), 3);
    EXPECT_EQ(withNul.View(), u"a\0b"sv);
    // Index 3 lies one past the view's length, so this read relies on the string keeping a
    // terminator that Length() leaves out.
    EXPECT_EQ(withNul.View().data()[3], u'\0'); // terminated after the counted units

    struct Case {
        host::String left;
        host::String right;
        bool equal;
    };
    // The sv literals carry their full length, while a plain literal passes through the pointer
    // constructor, so u"a\0b" becomes "a" and equals it. Lone surrogates compare as ordinary code
    // units: D800 equals itself and differs from DC00.
    const Case cases[] = {
        {host::String(u"Arial"), u"Arial"_hs, true},
        {host::String(u"Arial"), host::String(u"arial"), false},
        {withNul, host::String(u"a\0b"sv), true},
        {withNul, host::String(u"a"), false}, // the pointer constructor stops at U+0000
        {host::String(u"a\0b"), host::String(u"a"), true},
        {host::String(u"\xD800"sv), host::String(u"\xD800"sv), true},
        {host::String(u"\xD800"sv), host::String(u"\xDC00"sv), false},
        {host::String(), host::String(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.left) + " vs " + testing::PrintToString(c.right));
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
        // A raw pointer on the right is read only up to its first U+0000. For the two equal
        // withNul strings it stands for "a", so three units meet one and the answer is false
        // although c.equal is true. For two nulls, data() is nullptr and the comparison holds.
        EXPECT_EQ(c.left == c.right.View().data(),
                  c.equal && c.right.View().find(u'\0') == std::u16string_view::npos);
    }
}

TEST(StringTest, LiteralsReferToTheirStorageAndCopiesShare) {
    // The operator is called by name on one stored pointer, because two equal literals in the
    // source need not share an address.
    static constexpr const char16_t* literal = u"Helvetica";
    constexpr host::String fromLiteral = host::literals::operator""_hs(literal, 9);
    static_assert(fromLiteral.View().data() == literal);
    static_assert(fromLiteral.Length() == 9);

    const host::String copy = fromLiteral;
    EXPECT_EQ(copy.View().data(), literal);

    const host::String heap(u"Helvetica");
    EXPECT_NE(heap.View().data(), literal); // the constructors copy
    const host::String heapCopy = heap;
    EXPECT_EQ(heapCopy.View().data(), heap.View().data());
    // A non-const copy is needed here: std::move on the const heapCopy would pick the copy
    // constructor.
    host::String moved = heapCopy;
    const host::String target = std::move(moved);
    EXPECT_EQ(target.View().data(), heap.View().data());
}

TEST(StringTest, Utf8ReplacesWhatCannotBeEncoded) {
    struct Case {
        std::u16string_view utf16;
        std::string_view utf8;
    };
    // Each unpaired surrogate becomes one U+FFFD (EF BF BD), so the reversed pair gives two.
    const Case toUtf8[] = {
        {u"Times", "Times"},
        {u"a\0b"sv, "a\0b"sv},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\xD83D"sv, "\xEF\xBF\xBD"},                   // lone high surrogate
        {u"x\xDE00y"sv, "x\xEF\xBF\xBDy"},               // lone low surrogate
        {u"\xDE00\xD83D"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // reversed pair
    };
    for (const Case& c : toUtf8) {
        EXPECT_EQ(host::String(c.utf16).ToUtf8(), c.utf8);
    }

    // Here utf8 is the input and utf16 the expected result. E2 82 starts a valid sequence and is
    // replaced as a whole by one U+FFFD. C0 can start none, ED cannot be followed by A0, nor F4 by
    // 90, so there each byte gets its own: two, three and four. The last literal is split because
    // "\xFFa" would be read as a single escape.
    const Case fromUtf8[] = {
        {u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
        {u"\uFFFD\uFFFD", "\xC0\x80"},                     // overlong
        {u"\uFFFD", "\xE2\x82"},                           // truncated
        {u"\uFFFD\uFFFD\uFFFD", "\xED\xA0\x80"},           // encoded surrogate
        {u"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"}, // past U+10FFFF
        {u"\uFFFDa", "\xFF"
                     "a"}, // stray byte
    };
    for (const Case& c : fromUtf8) {
        EXPECT_EQ(host::String::FromUtf8(c.utf8), host::String(c.utf16))
            << testing::PrintToString(host::String::FromUtf8(c.utf8));
    }
}

TEST(StringTest, JoiningNeverGivesNull) {
    const host::String null;
    // Null and empty compare unequal, so equality with u"" also proves that the result is not
    // null.
    EXPECT_EQ(null + null, host::String(u""));
    EXPECT_EQ(u"Value: "_hs + host::String(u"x\0y"sv), host::String(u"Value: x\0y"sv));
    EXPECT_EQ(host::String::Concat({u"a", u"", u"bc"}), u"abc"_hs);

    // Appending null adds nothing, and the bytes C3 A9 are decoded to the single unit U+00E9.
    const host::String built = host::StringBuilder()
                                   .Append(u"line ")
                                   .AppendNumber(-42)
                                   .Append(null)
                                   .AppendUtf8(" \xC3\xA9")
                                   .Append(u"!"_hs)
                                   .ToString();
    EXPECT_EQ(built, u"line -42 \u00E9!"_hs);
    EXPECT_FALSE(host::StringBuilder().ToString().IsNull());
}

TEST(StringTest, PrintsReadably) {
    EXPECT_EQ(testing::PrintToString(host::String()), "null");
    // The test printer escapes what would be unreadable, and shows a lone surrogate by its code
    // where ToUtf8() would replace it. The stream operator below writes plain UTF-8 without
    // quotes.
    EXPECT_EQ(testing::PrintToString(host::String(u"a\0\"\xD800"sv)), "u\"a\\u0000\\\"\\uD800\"");
    std::ostringstream out;
    out << host::String(u"\u00E9t\u00E9");
    EXPECT_EQ(out.str(), "\xC3\xA9t\xC3\xA9");
}

} // namespace
