// AString: layout, construction, code units kept as given, copies, ordering, storage failure.
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Allocators.h>

namespace {

using namespace std::string_view_literals;
using Strings = Allor::AlloType<Allor::kStringPool>;

// Empty strings take nothing from the string pool, whether made by default, from "" or from null.
// The allocation counter is read before and after, so even a block allocated and released in
// between would show.
TEST(AStringTest, EmptyStringIsOnePointerWithoutStorage) {
    static_assert(sizeof(AString) == sizeof(void*));
    const std::uint64_t allocations = Strings::allocationCount();
    const AString empty;
    const AString fromEmpty("");
    const AString fromNull(static_cast<const char*>(nullptr));
    for (const AString* s : {&empty, &fromEmpty, &fromNull}) {
        EXPECT_TRUE(s->isEmpty());
        EXPECT_EQ(s->length(), 0);
        // Callers may read c_str() without a null check: an empty string still points at a
        // terminator.
        ASSERT_NE(s->c_str(), nullptr);
        EXPECT_EQ(s->c_str()[0], u'\0');
        EXPECT_EQ(static_cast<const char16_t*>(*s), s->c_str());
    }
    EXPECT_EQ(Strings::allocationCount(), allocations);
}

TEST(AStringTest, NarrowConstructorWidensEachByte) {
    // Both bytes are above 0x7F. Widened through a signed char, 0xE9 would become 0xFFE9 instead
    // of 0x00E9. The length is 8: "Font", a space, the two bytes and the exclamation mark.
    const AString s("Font \xE9\xFF!");
    EXPECT_EQ(s.view(), u"Font \u00E9\u00FF!"sv);
    EXPECT_EQ(s.length(), 8);
    EXPECT_EQ(s.c_str()[8], u'\0');
}

TEST(AStringTest, AssignKeepsEveryCodeUnitIncludingNulAndLoneSurrogates) {
    const char16_t units[] = {
        u'a', u'\0', char16_t{0xD800}, u'b', char16_t{0xDC00}, char16_t{0xDBFF}};
    AString s;
    // The length is passed explicitly because the second unit is a NUL, where a search for the
    // terminator would stop.
    s.assign(units, std::size(units));
    EXPECT_EQ(s.length(), 6);
    EXPECT_EQ(s.view(), std::u16string_view(units, std::size(units)));
    EXPECT_EQ(s.c_str()[6], u'\0') << "terminated after the last unit";
    EXPECT_EQ(std::u16string_view(s.c_str()), u"a"sv) << "readers through c_str stop at the NUL";

    s.assign(units, 0);
    EXPECT_TRUE(s.isEmpty());
}

TEST(AStringTest, AssignFromItsOwnUnits) {
    AString s(u"abcdef"sv);
    // The source lies inside the string's own storage, so assign must not release or overwrite
    // those units before it has read them. Three units from offset 2 of "abcdef" are "cde".
    s.assign(s.c_str() + 2, 3);
    EXPECT_EQ(s.view(), u"cde"sv);
}

TEST(AStringTest, CopiesAreIndependent) {
    AString original("original");
    AString copy(original);
    AString assigned;
    assigned = original;
    EXPECT_NE(copy.c_str(), original.c_str());
    copy.assign(u"changed", 7);
    assigned.clear();
    EXPECT_EQ(original, AString("original"));

    AString& self = original;
    // An assignment that gave up its old storage before reading the source would lose the text
    // here.
    original = self;
    EXPECT_EQ(original.view(), u"original"sv);

    AString moved(std::move(original));
    EXPECT_TRUE(original.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(moved.view(), u"original"sv);
}

TEST(AStringTest, RelocatesAsRawBytes) {
    // Objects holding AStrings are moved by memcpy; the string must not point into itself.
    alignas(AString) std::byte from[2 * sizeof(AString)];
    alignas(AString) std::byte to[2 * sizeof(AString)];
    // The buffers are plain bytes, so the strings are built by placement new and need explicit
    // destructor calls later.
    new (from) AString("first");
    new (from + sizeof(AString)) AString(u"second"sv);
    std::memcpy(to, from, sizeof from);
    // Wiping the old bytes exposes any pointer back into them. The strings in `from` are not
    // destroyed: their storage now belongs to the copies in `to`, and a second destruction would
    // release it twice.
    std::memset(from, 0xA5, sizeof from);
    auto* strings = std::launder(reinterpret_cast<AString*>(to));
    EXPECT_EQ(strings[0].view(), u"first"sv);
    EXPECT_EQ(strings[1].view(), u"second"sv);
    strings[0].~AString();
    strings[1].~AString();
}

TEST(AStringTest, OrdersByCodeUnitCaseSensitively) {
    struct Case {
        std::u16string_view a, b;
        std::strong_ordering expected;
    };
    const Case cases[] = {
        {u"", u"", std::strong_ordering::equal},
        {u"", u"a", std::strong_ordering::less},
        {u"B", u"a", std::strong_ordering::less},
        {u"a", u"A", std::strong_ordering::greater},
        {u"ab", u"abc", std::strong_ordering::less},
        {u"\uFFFF", u"\U00010000", std::strong_ordering::greater}, // 0xFFFF > high surrogate
        {std::u16string_view(u"a\0b", 3), u"a", std::strong_ordering::greater},
    };
    // Each pair is checked through all the operators, so they cannot disagree. U+10000 is stored
    // as 0xD800 0xDC00, so 0xFFFF sorts after it although its code point is lower. "a\0b" has
    // three units and starts with "a", so the longer string is greater; a comparison that stopped
    // at the NUL would call them equal.
    for (const Case& c : cases) {
        const AString a(c.a), b(c.b);
        EXPECT_EQ(a <=> b, c.expected);
        EXPECT_EQ(a < b, c.expected == std::strong_ordering::less);
        EXPECT_EQ(a == b, c.expected == std::strong_ordering::equal);
        // Compares with a view directly, without building a second AString.
        EXPECT_EQ(a == c.b, c.expected == std::strong_ordering::equal);
    }
}

TEST(AStringTest, StorageFailureLeavesTheStringUnchanged) {
    AString s("kept");
    // Armed just before the call under test, so the hook hits the allocation for the new text. The
    // old text must survive, which means assign gets new storage before it gives up the old.
    Strings::failAllocation();
    EXPECT_THROW(s.assign(u"replacement", 11), std::bad_alloc);
    EXPECT_EQ(s.view(), u"kept"sv);

    // The hook fires once, so it is armed again for the copy constructor.
    Strings::failAllocation();
    EXPECT_THROW(AString copy(s), std::bad_alloc);

    // No hook is armed here; the length itself is refused. At 2147483647 units, one more for the
    // terminator no longer fits in int32_t. The source holds only five units, so the call must
    // throw before it copies.
    const std::size_t tooLong = std::size_t{std::numeric_limits<int32_t>::max()};
    EXPECT_THROW(s.assign(s.c_str(), tooLong), std::bad_alloc);
    EXPECT_EQ(s.view(), u"kept"sv);
}

} // namespace
