// The two modifier lists of a layer info: add, remove first equal, clear, get and set.
#include <functional>
#include <vector>

#include <interfaceapi/interface/ExportLayerTable.h>

#include "NativeTest.h"

namespace interface_test {
namespace {

// Runs the same checks on both modifier lists of an ExportLayerInfo by reaching them through a
// table of functions. The parameterized tests take the current table from the fixture, change the
// info through it and compare the list as short strings such as "G:.". The two tables mirror each
// other: the list that one treats as its own is the other list for the second, so a change that
// leaks across shows up. A separate test compares modifiers directly, because removal goes by
// their equality.
LayerModifier modifier(ModifierType::Enum type, const char16_t* separator) {
    return LayerModifier(type, str(separator));
}

// One of the info's two lists, reached through its own members.
struct ModifierListCase {
    const char* name;
    std::function<void(ExportLayerInfo&, const LayerModifier&)> add;
    std::function<void(ExportLayerInfo&, const LayerModifier&)> remove;
    std::function<void(ExportLayerInfo&)> clear;
    std::function<ArrReturn<LayerModifier>(const ExportLayerInfo&)> get;
    std::function<void(ExportLayerInfo&, const Arr<LayerModifier>&)> set;
    // The other list, which must never change.
    std::function<ArrReturn<LayerModifier>(const ExportLayerInfo&)> getOther;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a parameter would be printed as raw bytes.
void PrintTo(const ModifierListCase& list, std::ostream* out) {
    *out << list.name << " list";
}

// The first five functions work on the layer list; the last reads the cut list, so that a test can
// see whether it was touched.
const ModifierListCase kLayerList = {
    "layer",
    [](ExportLayerInfo& i, const LayerModifier& m) { i.addLayerModifier(m); },
    [](ExportLayerInfo& i, const LayerModifier& m) { i.removeLayerModifier(m); },
    [](ExportLayerInfo& i) { i.clearLayerModifiers(); },
    [](const ExportLayerInfo& i) { return i.getLayerModifiers(); },
    [](ExportLayerInfo& i, const Arr<LayerModifier>& a) { i.setLayerModifiers(a); },
    [](const ExportLayerInfo& i) { return i.getCutLayerModifiers(); },
};
const ModifierListCase kCutList = {
    "cut layer",
    [](ExportLayerInfo& i, const LayerModifier& m) { i.addCutLayerModifier(m); },
    [](ExportLayerInfo& i, const LayerModifier& m) { i.removeCutLayerModifier(m); },
    [](ExportLayerInfo& i) { i.clearCutLayerModifiers(); },
    [](const ExportLayerInfo& i) { return i.getCutLayerModifiers(); },
    [](ExportLayerInfo& i, const Arr<LayerModifier>& a) { i.setCutLayerModifiers(a); },
    [](const ExportLayerInfo& i) { return i.getLayerModifiers(); },
};

// The list as "type:separator" entries.
std::vector<std::u16string> entries(ArrReturn<LayerModifier> returned) {
    const Arr<LayerModifier> list(std::move(returned));
    // The stored count lies before the first element, so it is read only when there are elements;
    // an empty array may have no storage at all.
    EXPECT_TRUE(list.count() == 0 || storedCount(list) == list.count());
    std::vector<std::u16string> result;
    for (const LayerModifier& m : list) {
        // The type becomes a letter counted from A: type 6 with separator "." gives "G:.". The
        // cast is needed because the sum is an int.
        result.push_back(std::u16string(1, static_cast<char16_t>(u'A' + m.getModifierType())) +
                         u":" + text(m.getSeparator()));
    }
    return result;
}

class LayerModifiersTest : public NativeTest,
                           public ::testing::WithParamInterface<ModifierListCase> {
protected:
    const ModifierListCase& list() const { return GetParam(); }
    // A, B, A, C with separators -, -, _, - (two modifiers of type A, one equal to the next).
    void fill() {
        list().add(info, modifier(ModifierType::Category, u"-"));
        list().add(info, modifier(ModifierType::Custom1, u"-"));
        list().add(info, modifier(ModifierType::Category, u"_"));
        list().add(info, modifier(ModifierType::Category, u"-"));
    }
    // As a member of the derived fixture it is destroyed before the base destructor counts the
    // live objects.
    ExportLayerInfo info;
};

TEST_P(LayerModifiersTest, AddAppendsCopiesInOrderAndLeavesTheOtherListAlone) {
    EXPECT_TRUE(entries(list().get(info)).empty());
    {
        LayerModifier added = modifier(ModifierType::Level, u".");
        list().add(info, added);
        added.setSeparator(str(u"changed")); // the info keeps its own copy
    }
    // An equal modifier is added a second time: the list keeps duplicates, so two entries are
    // expected.
    list().add(info, modifier(ModifierType::Level, u"."));
    EXPECT_EQ(entries(list().get(info)), (std::vector<std::u16string>{u"G:.", u"G:."}));
    EXPECT_TRUE(entries(list().getOther(info)).empty());
}

TEST_P(LayerModifiersTest, RemoveTakesTheFirstModifierEqualInTypeAndSeparator) {
    fill();
    // The list is A:-, B:-, A:_, A:- here. The first entry goes and the equal one at the end
    // stays.
    list().remove(info, modifier(ModifierType::Category, u"-"));
    EXPECT_EQ(entries(list().get(info)), (std::vector<std::u16string>{u"B:-", u"A:_", u"A:-"}));
    // Equal type with another separator, or another type with the separator: no match.
    list().remove(info, modifier(ModifierType::Category, u"."));
    list().remove(info, modifier(ModifierType::Custom2, u"-"));
    EXPECT_EQ(entries(list().get(info)), (std::vector<std::u16string>{u"B:-", u"A:_", u"A:-"}));
    // The remaining A:- is now the last entry, so this call removes it from behind A:_, which
    // differs only in its separator.
    list().remove(info, modifier(ModifierType::Category, u"-"));
    EXPECT_EQ(entries(list().get(info)), (std::vector<std::u16string>{u"B:-", u"A:_"}));
}

TEST_P(LayerModifiersTest, ClearEmptiesOnlyThisList) {
    fill();
    list().add(info, modifier(ModifierType::Workset, u"#")); // goes to this list
    // Taken after filling and just before the clear, so the later comparison shows the effect of
    // the clear alone.
    const auto otherBefore = entries(list().getOther(info));
    list().clear(info);
    EXPECT_TRUE(entries(list().get(info)).empty());
    EXPECT_EQ(entries(list().getOther(info)), otherBefore);
}

TEST_P(LayerModifiersTest, GetReturnsCopies) {
    fill();
    Arr<LayerModifier> got(list().get(info));
    // Stops the test before an element is accessed if the count is wrong.
    ASSERT_EQ(got.count(), 4);
    got[0].setSeparator(str(u"changed"));
    EXPECT_EQ(entries(list().get(info)).front(), u"A:-");
}

TEST_P(LayerModifiersTest, SetReplacesTheListWithCopiesInOrder) {
    fill();
    Arr<LayerModifier> replacement;
    const LayerModifier same = modifier(ModifierType::SystemName, u"+");
    replacement.append(same);
    replacement.append(modifier(ModifierType::Underlay, u""));
    replacement.append(same); // listed twice, kept twice
    list().set(info, replacement);
    // Changed after the set, so the first entry still reads M:+ only if the info holds its own
    // copy.
    replacement[0].setSeparator(str(u"changed"));
    EXPECT_EQ(entries(list().get(info)), (std::vector<std::u16string>{u"M:+", u"O:", u"M:+"}));

    list().set(info, Arr<LayerModifier>()); // an array without storage empties the list
    EXPECT_TRUE(entries(list().get(info)).empty());
}

TEST_P(LayerModifiersTest, CopiesOfTheInfoCopyBothLists) {
    fill();
    // Goes to the cut list whichever list is under test: the layer case then has 4 and 1 entries,
    // the cut case 0 and 5.
    kCutList.add(info, modifier(ModifierType::DomainType, u"~"));
    const Owner<ExportLayerInfo> copied(info.copy());
    const ExportLayerInfo constructed(info);
    // Both source lists are emptied before the copies are read, so entries still shared with the
    // source would be missed below.
    list().clear(info);
    kCutList.clear(info);
    // The cast gives both entries one pointer type, which a braced range needs.
    for (const ExportLayerInfo* copy :
         {static_cast<const ExportLayerInfo*>(copied.get()), &constructed}) {
        // Comparing the name pointers is enough, because a parameter copied from kCutList carries
        // the same pointer.
        EXPECT_EQ(entries(list().get(*copy)).size(), list().name == kCutList.name ? 5U : 4U);
        EXPECT_FALSE(entries(kCutList.get(*copy)).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothLists, LayerModifiersTest, ::testing::Values(kLayerList, kCutList),
                         [](const auto& testInfo) {
                             // Test names may hold only letters, digits and underscores here, so
                             // "cut layer" with its space can't be used as it is.
                             return std::string(testInfo.param.name) == "layer" ? "Layer"
                                                                                : "CutLayer";
                         });

using LayerModifierEqualityTest = NativeTest;

TEST_F(LayerModifierEqualityTest, EqualMeansEqualTypeAndEqualSeparator) {
    EXPECT_TRUE(modifier(ModifierType::Level, u"-") == modifier(ModifierType::Level, u"-"));
    EXPECT_FALSE(modifier(ModifierType::Level, u"-") == modifier(ModifierType::Level, u"_"));
    EXPECT_FALSE(modifier(ModifierType::Level, u"-") == modifier(ModifierType::Function, u"-"));
    // Separators are compared with regard to case.
    EXPECT_FALSE(modifier(ModifierType::Level, u"a") == modifier(ModifierType::Level, u"A"));
    EXPECT_TRUE(LayerModifier() == modifier(ModifierType::UnknownType, u""));
}

} // namespace
} // namespace interface_test
