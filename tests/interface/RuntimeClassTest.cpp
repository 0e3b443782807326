// Runtime classes of the simple families, and weak links to the simple tables.
#include <vector>

#include <interfaceapi/utility/ReferenceableClass.h>

#include "FamilyCases.h"

namespace interface_test {
namespace {

// Checks the runtime class of twelve key, info and table classes, and the link that follows a
// table without owning it. The typed suite takes pairs of a class and its expected name, and
// compares what the class reports statically with what an object reports through its AObject base.
// A plain test then compares the runtime classes with one another, and a last typed suite destroys
// a table while a link to it is still alive.
template <class T>
class RuntimeClassTest : public NativeTest {};

// Carries the expected name in the type itself, since a typed test receives nothing but a type.
template <class T, const char* Name>
struct Named {
    using Type = T;
    static constexpr const char* kName = Name;
};

// These are named arrays because a string literal can't be a template argument; an array with
// static storage can.
constexpr char kFontKey[] = "ExportFontKey";
constexpr char kFontInfo[] = "ExportFontInfo";
constexpr char kFontTable[] = "ExportFontTable";
constexpr char kLinetypeKey[] = "ExportLinetypeKey";
constexpr char kLinetypeInfo[] = "ExportLinetypeInfo";
constexpr char kLinetypeTable[] = "ExportLinetypeTable";
constexpr char kLineweightKey[] = "ExportLineweightKey";
constexpr char kLineweightInfo[] = "ExportLineweightInfo";
constexpr char kLineweightTable[] = "ExportLineweightTable";
constexpr char kPatternKey[] = "ExportPatternKey";
constexpr char kPatternInfo[] = "ExportPatternInfo";
constexpr char kPatternTable[] = "ExportPatternTable";

using RegisteredClasses = ::testing::Types<
    Named<ExportFontKey, kFontKey>, Named<ExportFontInfo, kFontInfo>,
    Named<ExportFontTable, kFontTable>, Named<ExportLinetypeKey, kLinetypeKey>,
    Named<ExportLinetypeInfo, kLinetypeInfo>, Named<ExportLinetypeTable, kLinetypeTable>,
    Named<ExportLineweightKey, kLineweightKey>, Named<ExportLineweightInfo, kLineweightInfo>,
    Named<ExportLineweightTable, kLineweightTable>, Named<ExportPatternKey, kPatternKey>,
    Named<ExportPatternInfo, kPatternInfo>, Named<ExportPatternTable, kPatternTable>>;

// GoogleTest calls GetName for each type and uses the result in place of the index, giving
// RuntimeClassTest/ExportFontKey instead of RuntimeClassTest/0.
struct ClassName {
    template <class C>
    static std::string GetName(int) {
        return C::kName;
    }
};
TYPED_TEST_SUITE(RuntimeClassTest, RegisteredClasses, ClassName);

TYPED_TEST(RuntimeClassTest, OneRuntimeClassNamedAfterTheClassDirectlyUnderAObject) {
    using T = typename TypeParam::Type;
    const ARuntimeClass* runtimeClass = T::s_GetARunTimeClass();
    // Ends the test on null, as the pointer is dereferenced below.
    ASSERT_NE(runtimeClass, nullptr);
    EXPECT_EQ(runtimeClass, T::s_GetARunTimeClass());
    EXPECT_STREQ(runtimeClass->getClassPersistentName(), TypeParam::kName);
    EXPECT_EQ(runtimeClass->getBaseClass(), AObject::s_GetARunTimeClass());

    const Owner<T> object(new T());
    // Asking through the base reference shows that the answer comes from the object's own class
    // and not from the type of the reference.
    const AObject& asObject = *object;
    EXPECT_EQ(asObject.getRuntimeClass(), runtimeClass);
    EXPECT_TRUE(asObject.isKindOf(AObject::s_GetARunTimeClass()));
}

TEST(RuntimeClassIdentityTest, EveryClassHasItsOwnRuntimeClass) {
    const std::vector<const ARuntimeClass*> all = {
        ExportFontKey::s_GetARunTimeClass(),         ExportFontInfo::s_GetARunTimeClass(),
        ExportFontTable::s_GetARunTimeClass(),       ExportLinetypeKey::s_GetARunTimeClass(),
        ExportLinetypeInfo::s_GetARunTimeClass(),    ExportLinetypeTable::s_GetARunTimeClass(),
        ExportLineweightKey::s_GetARunTimeClass(),   ExportLineweightInfo::s_GetARunTimeClass(),
        ExportLineweightTable::s_GetARunTimeClass(), ExportPatternKey::s_GetARunTimeClass(),
        ExportPatternInfo::s_GetARunTimeClass(),     ExportPatternTable::s_GetARunTimeClass()};
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Starting at i + 1 compares each pair once and no entry with itself: 66 comparisons for
        // 12 classes.
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_NE(all[i], all[j]) << all[i]->getClassPersistentName();
        }
    }
}

template <class Family>
class SimpleTableLinkTest : public NativeTest {};
using SimpleFamilies =
    ::testing::Types<FontFamilyCase, LinetypeFamilyCase, LineweightFamilyCase, PatternFamilyCase>;
TYPED_TEST_SUITE(SimpleTableLinkTest, SimpleFamilies, FamilyName);

TYPED_TEST(SimpleTableLinkTest, LinkYieldsTheTableUntilItIsDestroyed) {
    using Table = typename TypeParam::Table;
    Owner<Table> table(new Table());
    table->add(TypeParam::key(0), TypeParam::info(u"x"));
    const ProxyLink link(table->asReferenceableClass());
    // The conversion to the base may adjust the address, so the link's pointer is compared as a
    // base pointer first and cast back to the table type after that.
    ReferenceableClass* const part = table.get();
    EXPECT_EQ(link.ptr(), part);
    EXPECT_EQ(static_cast<Table*>(link.ptr()), table.get());

    // Destroys the table while the link is in scope. From here on part dangles and must not be
    // used; the link has to answer null.
    table.reset();
    EXPECT_EQ(link.ptr(), nullptr);
}

} // namespace
} // namespace interface_test
