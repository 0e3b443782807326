// Keys, infos and modifiers as values: defaults, value constructors, independent copies.
#include <climits>

#include "FamilyCases.h"

namespace interface_test {
namespace {

// One case per value class: a sample made from values, a change, and the checks.
struct FontKeyCase {
    using T = ExportFontKey;
    // Becomes the suffix of the test name through CaseName, so it has to be unique and fit for a
    // test name.
    static constexpr const char* kName = "ExportFontKey";
    // The sample has to differ from a default object, or DefaultsAndValues fails.
    static T sample() { return T(str(u"Arial")); }
    static bool isSample(const T& t) { return t.getOriginalFontName() == u"Arial"; }
    static bool isDefault(const T& t) { return t.getOriginalFontName() == u""; }
    // The change must leave an object for which isSample is false; the tests rely on that to tell
    // a changed object from an untouched one.
    static void change(T& t) { t.setOriginalFontName(str(u"Other")); }
};
struct FontInfoCase {
    using T = ExportFontInfo;
    static constexpr const char* kName = "ExportFontInfo";
    static T sample() { return T(str(u"Helvetica")); }
    static bool isSample(const T& t) { return t.getDestinationFontName() == u"Helvetica"; }
    static bool isDefault(const T& t) { return t.getDestinationFontName() == u""; }
    static void change(T& t) { t.setDestinationFontName(str(u"Other")); }
};
struct LinetypeKeyCase {
    using T = ExportLinetypeKey;
    static constexpr const char* kName = "ExportLinetypeKey";
    static T sample() { return T(str(u"Dash Dot")); }
    static bool isSample(const T& t) { return t.getOriginalLinetypeName() == u"Dash Dot"; }
    static bool isDefault(const T& t) { return t.getOriginalLinetypeName() == u""; }
    static void change(T& t) { t.setOriginalLinetypeName(str(u"Other")); }
};
struct LinetypeInfoCase {
    using T = ExportLinetypeInfo;
    static constexpr const char* kName = "ExportLinetypeInfo";
    static T sample() { return T(str(u"DASHDOT")); }
    static bool isSample(const T& t) { return t.getDestinationLinetypeName() == u"DASHDOT"; }
    static bool isDefault(const T& t) { return t.getDestinationLinetypeName() == u""; }
    static void change(T& t) { t.setDestinationLinetypeName(str(u"Other")); }
};
struct LineweightKeyCase {
    using T = ExportLineweightKey;
    static constexpr const char* kName = "ExportLineweightKey";
    // The lowest 32-bit value, with the highest one in change, shows that the whole signed range
    // is kept, negative numbers included.
    static T sample() { return T(INT32_MIN); }
    static bool isSample(const T& t) { return t.getOriginalLineweight() == INT32_MIN; }
    static bool isDefault(const T& t) { return t.getOriginalLineweight() == 0; }
    static void change(T& t) { t.setOriginalLineweight(INT32_MAX); }
};
struct LineweightInfoCase {
    using T = ExportLineweightInfo;
    static constexpr const char* kName = "ExportLineweightInfo";
    static T sample() { return T(str(u"0.25 mm")); }
    static bool isSample(const T& t) { return t.getDestinationLineweightName() == u"0.25 mm"; }
    static bool isDefault(const T& t) { return t.getDestinationLineweightName() == u""; }
    static void change(T& t) { t.setDestinationLineweightName(str(u"Other")); }
};
struct PatternKeyCase {
    using T = ExportPatternKey;
    static constexpr const char* kName = "ExportPatternKey";
    // Model is chosen because a default key has Drafting; with Drafting a lost type argument would
    // go unnoticed.
    static T sample() { return T(FillPatternTarget::Model, str(u"Brick")); }
    static bool isSample(const T& t) {
        return t.getOriginalFillPatternType() == FillPatternTarget::Model &&
               t.getOriginalFillPatternName() == u"Brick";
    }
    static bool isDefault(const T& t) {
        return t.getOriginalFillPatternType() == FillPatternTarget::Drafting &&
               t.getOriginalFillPatternName() == u"";
    }
    // Sets both parts, so both setters run, though either change alone would make isSample false.
    static void change(T& t) {
        t.setOriginalFillPatternType(FillPatternTarget::Drafting);
        t.setOriginalFillPatternName(str(u"Other"));
    }
};
struct PatternInfoCase {
    using T = ExportPatternInfo;
    static constexpr const char* kName = "ExportPatternInfo";
    static T sample() { return T(str(u"BRICK")); }
    static bool isSample(const T& t) { return t.getDestinationPatternName() == u"BRICK"; }
    static bool isDefault(const T& t) { return t.getDestinationPatternName() == u""; }
    static void change(T& t) { t.setDestinationPatternName(str(u"Other")); }
};
struct LayerKeyCase {
    using T = ExportLayerKey;
    static constexpr const char* kName = "ExportLayerKey";
    // All three parts differ from their defaults and the two names differ from each other, so
    // swapped or dropped arguments are noticed.
    static T sample() { return T(str(u"Walls"), str(u"Common Edges"), SpecialType::ExteriorWall); }
    static bool isSample(const T& t) {
        return t.getCategoryName() == u"Walls" && t.getSubCategoryName() == u"Common Edges" &&
               t.getSpecialType() == SpecialType::ExteriorWall;
    }
    static bool isDefault(const T& t) {
        return t.getCategoryName() == u"" && t.getSubCategoryName() == u"" &&
               t.getSpecialType() == SpecialType::Default;
    }
    static void change(T& t) {
        t.setCategoryName(str(u"A"));
        t.setSubCategoryName(str(u"B"));
        t.setSpecialType(SpecialType::RetainingWall);
    }
};
struct LayerInfoCase {
    using T = ExportLayerInfo;
    static constexpr const char* kName = "ExportLayerInfo";
    // Built through setters from a default info. The layer and cut values differ in each pair, so
    // a setter that wrote to the wrong one would be caught.
    static T sample() {
        T info;
        info.setCategoryType(LayerCategoryType::AnalyticalModel);
        info.setColorName(str(u"Red"));
        info.setLayerName(str(u"A-WALL"));
        info.setCutLayerName(str(u"A-WALL-CUT"));
        // A negative number and the largest one are stored as they are; the info does not limit
        // them to a range of colours.
        info.setColorNumber(-7);
        info.setCutColorNumber(INT32_MAX);
        info.addLayerModifier(LayerModifier(ModifierType::Level, str(u"-")));
        info.addCutLayerModifier(LayerModifier(ModifierType::Workset, str(u"_")));
        return info;
    }
    static bool isSample(const T& t) {
        // The returned arrays are held in locals so that they can be both counted and indexed.
        const Arr<LayerModifier> layer(t.getLayerModifiers());
        const Arr<LayerModifier> cut(t.getCutLayerModifiers());
        // The order matters: each count is checked before element 0 is read, and && stops at the
        // first mismatch, so an empty list is not indexed.
        return t.getCategoryType() == LayerCategoryType::AnalyticalModel &&
               t.getColorName() == u"Red" && t.getLayerName() == u"A-WALL" &&
               t.getCutLayerName() == u"A-WALL-CUT" && t.getColorNumber() == -7 &&
               t.getCutColorNumber() == INT32_MAX && layer.count() == 1 &&
               layer[0] == LayerModifier(ModifierType::Level, str(u"-")) && cut.count() == 1 &&
               cut[0] == LayerModifier(ModifierType::Workset, str(u"_"));
    }
    static bool isDefault(const T& t) {
        return t.getCategoryType() == LayerCategoryType::Unsorted && t.getColorName() == u"" &&
               t.getLayerName() == u"" && t.getCutLayerName() == u"" && t.getColorNumber() == 0 &&
               t.getCutColorNumber() == 0 && t.getLayerModifiers().count() == 0 &&
               t.getCutLayerModifiers().count() == 0;
    }
    // Changes both lists in different ways: the layer list goes from one entry to none and the cut
    // list from one to two. A list shared between copies would therefore show in either case.
    static void change(T& t) {
        t.setLayerName(str(u"Other"));
        t.setColorNumber(1);
        t.clearLayerModifiers();
        t.addCutLayerModifier(LayerModifier());
    }
};
struct LayerModifierCase {
    using T = LayerModifier;
    static constexpr const char* kName = "LayerModifier";
    // Both the type and the separator differ from the default pair, UnknownType and the empty
    // string.
    static T sample() { return T(ModifierType::FabricationService, str(u"|")); }
    static bool isSample(const T& t) {
        return t.getModifierType() == ModifierType::FabricationService && t.getSeparator() == u"|";
    }
    static bool isDefault(const T& t) {
        return t.getModifierType() == ModifierType::UnknownType && t.getSeparator() == u"";
    }
    static void change(T& t) {
        t.setModifierType(ModifierType::Category);
        t.setSeparator(str(u"Other"));
    }
};

// The base fixture checks around each test that no native object stays alive, so the cases must
// release what they create.
template <class Case>
class ValueClassTest : public NativeTest {};
using ValueCases =
    ::testing::Types<FontKeyCase, FontInfoCase, LinetypeKeyCase, LinetypeInfoCase,
                     LineweightKeyCase, LineweightInfoCase, PatternKeyCase, PatternInfoCase,
                     LayerKeyCase, LayerInfoCase, LayerModifierCase>;
struct CaseName {
    template <class C>
    static std::string GetName(int) {
        // Read at compile time from the case, so a case without kName does not build.
        return C::kName;
    }
};
TYPED_TEST_SUITE(ValueClassTest, ValueCases, CaseName);

TYPED_TEST(ValueClassTest, DefaultsAndValues) {
    const typename TypeParam::T byDefault;
    EXPECT_TRUE(TypeParam::isDefault(byDefault));
    const typename TypeParam::T fromValues = TypeParam::sample();
    EXPECT_TRUE(TypeParam::isSample(fromValues));
    // Guards the cases themselves: if a sample passed as a default object, the check above would
    // prove little.
    EXPECT_FALSE(TypeParam::isDefault(fromValues));
}

TYPED_TEST(ValueClassTest, SettersChangeOnlyTheirObject) {
    typename TypeParam::T changed = TypeParam::sample();
    // Built separately from equal values, so a change that reached it would have to go through
    // state shared by the class or its strings.
    const typename TypeParam::T untouched = TypeParam::sample();
    TypeParam::change(changed);
    EXPECT_FALSE(TypeParam::isSample(changed));
    EXPECT_TRUE(TypeParam::isSample(untouched));
}

TYPED_TEST(ValueClassTest, CopiesAreIndependentBothWays) {
    using T = typename TypeParam::T;
    T source = TypeParam::sample();
    // The copy method returns a new object that the caller owns, while the next line uses the copy
    // constructor; both ways are checked.
    Owner<T> copied(source.copy());
    T constructed(source);
    // Ends the test on null before the copy is dereferenced.
    ASSERT_TRUE(copied);
    EXPECT_NE(copied.get(), &source);
    EXPECT_TRUE(TypeParam::isSample(*copied));
    EXPECT_TRUE(TypeParam::isSample(constructed));

    // The copy is changed first, while the source still has its sample values. The source is
    // changed only afterwards, because it can't serve as an untouched object from then on.
    TypeParam::change(*copied);
    EXPECT_TRUE(TypeParam::isSample(source));
    EXPECT_TRUE(TypeParam::isSample(constructed));
    TypeParam::change(source);
    EXPECT_TRUE(TypeParam::isSample(constructed));
}

TYPED_TEST(ValueClassTest, ConstructorsKeepNoReferenceToTheirArguments) {
    using T = typename TypeParam::T;
    // Placed on the heap so that it can be destroyed before the copy is read.
    Owner<T> source(new T(TypeParam::sample()));
    const T copy(*source);
    // With the source gone, the copy passes only if it holds its values itself.
    source.reset();
    EXPECT_TRUE(TypeParam::isSample(copy));
}

TYPED_TEST(ValueClassTest, HeapObjectsUseTheClassAllocationFunctions) {
    using T = typename TypeParam::T;
    // Class-level operator new/delete and their placement forms, as arrays use them.
    void* storage = T::operator new(sizeof(T));
    // Constructs the object in the given storage without allocating for it, so the address must
    // equal the storage pointer.
    T* placed = new (storage) T(TypeParam::sample());
    EXPECT_EQ(static_cast<void*>(placed), storage);
    EXPECT_TRUE(TypeParam::isSample(*placed));
    // Placement construction needs an explicit destructor call. It must come before the storage is
    // released, as operator delete frees memory only and would leave the object's strings and the
    // live count behind.
    placed->~T();
    T::operator delete(storage);
}

using ValueStringTest = NativeTest;
// The literal has 7 code units: a, NUL, b, the lone surrogate, z and two for the last character.
// The length is passed because a constructor given just the pointer would stop at the NUL and keep
// only "a".
TEST_F(ValueStringTest, StringsKeepEveryCodeUnit) {
    // Embedded NULs, unpaired surrogates and non-BMP characters survive a round trip.
    const std::u16string odd(u"a\0b\xD800z\U0001F600", 7);
    ExportFontKey key(str(odd));
    EXPECT_EQ(text(key.getOriginalFontName()), odd);
    LayerModifier modifier;
    // The same units go through a setter here, after the constructor above.
    modifier.setSeparator(str(odd));
    EXPECT_EQ(text(modifier.getSeparator()), odd);
}

using ValueEnumTest = NativeTest;
TEST_F(ValueEnumTest, EnumerationValuesWithoutAMemberPassUnchanged) {
    // Passed through the constructor and read back as a plain integer; a value forced into the
    // range of known members would not return as 7.
    ExportPatternKey key(static_cast<FillPatternTarget::Enum>(7), str(u"x"));
    EXPECT_EQ(static_cast<int32_t>(key.getOriginalFillPatternType()), 7);
    ExportLayerKey layerKey;
    // Here the value goes in through the setter, over the one that the default constructor gave.
    layerKey.setSpecialType(static_cast<SpecialType::Enum>(0));
    EXPECT_EQ(static_cast<int32_t>(layerKey.getSpecialType()), 0);
    LayerModifier modifier(static_cast<ModifierType::Enum>(21), str(u""));
    EXPECT_EQ(static_cast<int32_t>(modifier.getModifierType()), 21);
    ExportLayerInfo info;
    // A negative value has to come back as -100, so the sign must survive storage and reading.
    info.setCategoryType(static_cast<LayerCategoryType::Enum>(-100));
    EXPECT_EQ(static_cast<int32_t>(info.getCategoryType()), -100);
}

} // namespace
} // namespace interface_test
