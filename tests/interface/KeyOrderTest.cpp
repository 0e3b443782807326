// The order of the keys of each family, which is the order of tables and iterators.
#include <climits>
#include <string>
#include <vector>

#include "FamilyCases.h"

namespace interface_test {
namespace {

using KeyOrderTest = NativeTest;

// `lesser < greater` must hold, and the reverse must not.
template <class Key>
void expectOrdered(const std::vector<std::pair<Key, Key>>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Adds the index to a failure message, since the keys themselves are not printed.
        SCOPED_TRACE("case " + std::to_string(i));
        const auto& [lesser, greater] = cases[i];
        EXPECT_TRUE(lesser < greater);
        EXPECT_FALSE(greater < lesser);
        // A key must not precede itself. Sorted tables depend on this, as they take two keys for
        // the same one when neither is less.
        EXPECT_FALSE(lesser < lesser);
    }
}

// Equal keys: neither is less than the other.
template <class Key>
void expectEquivalent(const std::vector<std::pair<Key, Key>>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Both directions are needed: one false result alone would also fit a key that is simply
        // greater.
        EXPECT_FALSE(cases[i].first < cases[i].second);
        EXPECT_FALSE(cases[i].second < cases[i].first);
    }
}

// Name order is by UTF-16 code unit and case-sensitive: upper case before lower case, a
// prefix first, and a surrogate pair (U+1F600 = D83D DE00) before U+FF21 although its code
// point is larger.
template <class Key>
std::vector<std::pair<Key, Key>> nameCases() {
    std::vector<std::pair<Key, Key>> cases;
    // Each pair has the lesser name first. The length 3 in the last pair keeps what follows the
    // null character; built from the bare literal, the string would end after "a". At the second
    // unit 0 then comes before 1.
    const std::vector<std::pair<std::u16string, std::u16string>> names = {
        {u"", u"a"},
        {u"B", u"a"},
        {u"a", u"ab"},
        {u"Z", u"\u00C4"},
        {u"\U0001F600", u"\uFF21"},
        {std::u16string(u"a\0b", 3), u"a\1"},
    };
    for (const auto& [lesser, greater] : names) {
        // Works for whichever key class can be made from one string, so fonts and linetypes share
        // the cases.
        cases.emplace_back(Key(str(lesser)), Key(str(greater)));
    }
    return cases;
}

TEST_F(KeyOrderTest, FontAndLinetypeKeysOrderByName) {
    expectOrdered(nameCases<ExportFontKey>());
    expectOrdered(nameCases<ExportLinetypeKey>());
    // The second pair sets a default key equal to one with an empty name.
    expectEquivalent<ExportFontKey>({{ExportFontKey(str(u"Arial")), ExportFontKey(str(u"Arial"))},
                                     {ExportFontKey(), ExportFontKey(str(u""))}});
}

TEST_F(KeyOrderTest, LineweightKeysOrderByNumber) {
    std::vector<std::pair<ExportLineweightKey, ExportLineweightKey>> cases;
    // The pairs catch wrong ways to compare: read as unsigned numbers, -1 would come after 0, and
    // read as text, "10" would come before "9". The extremes of int32_t cover the ends of the
    // range.
    for (const auto& [lesser, greater] : std::vector<std::pair<int32_t, int32_t>>{
             {INT32_MIN, -1}, {-1, 0}, {0, 1}, {9, 10}, {1, INT32_MAX}}) {
        cases.emplace_back(ExportLineweightKey(lesser), ExportLineweightKey(greater));
    }
    expectOrdered(cases);
    // A default key stands for the number 0.
    expectEquivalent<ExportLineweightKey>({{ExportLineweightKey(), ExportLineweightKey(0)}});
}

TEST_F(KeyOrderTest, PatternKeysOrderByTargetThenName) {
    const auto key = [](FillPatternTarget::Enum target, const char16_t* name) {
        return ExportPatternKey(target, str(name));
    };
    std::vector<std::pair<ExportPatternKey, ExportPatternKey>> cases;
    // By name alone A would come before Z, so this pair holds only if the target is compared
    // first.
    cases.emplace_back(key(FillPatternTarget::Drafting, u"Z"), key(FillPatternTarget::Model, u"A"));
    cases.emplace_back(key(FillPatternTarget::Model, u"A"), key(FillPatternTarget::Model, u"B"));
    // Within one target the names keep the case-sensitive order: B precedes a.
    cases.emplace_back(key(FillPatternTarget::Drafting, u"B"),
                       key(FillPatternTarget::Drafting, u"a"));
    expectOrdered(cases);
    // A default key is a drafting pattern with an empty name.
    expectEquivalent<ExportPatternKey>(
        {{ExportPatternKey(), key(FillPatternTarget::Drafting, u"")}});
}

TEST_F(KeyOrderTest, LayerKeysOrderByCategorySubcategoryThenSpecialType) {
    const auto key = [](const char16_t* category, const char16_t* sub, SpecialType::Enum s) {
        return ExportLayerKey(str(category), str(sub), s);
    };
    std::vector<std::pair<ExportLayerKey, ExportLayerKey>> cases;
    // The category must decide alone: subcategory Z against A and special type 4 against -1 both
    // point the other way.
    cases.emplace_back(key(u"A", u"Z", SpecialType::RetainingWall),
                       key(u"B", u"A", SpecialType::Default));
    // With equal categories the subcategory decides, again against the special type.
    cases.emplace_back(key(u"A", u"A", SpecialType::RetainingWall),
                       key(u"A", u"B", SpecialType::Default));
    // Only the special type differs, and it orders by its number: Default is -1 and InteriorWall
    // is 1.
    cases.emplace_back(key(u"A", u"A", SpecialType::Default),
                       key(u"A", u"A", SpecialType::InteriorWall));
    // Categories that differ only in case are different keys: "Walls" comes first although its
    // special type is the larger one.
    cases.emplace_back(key(u"Walls", u"", SpecialType::ExteriorWall),
                       key(u"walls", u"", SpecialType::Default));
    expectOrdered(cases);
    // A default key has both names empty and the special type Default, which is -1 and not 0.
    expectEquivalent<ExportLayerKey>({{ExportLayerKey(), key(u"", u"", SpecialType::Default)}});
}

} // namespace
} // namespace interface_test
