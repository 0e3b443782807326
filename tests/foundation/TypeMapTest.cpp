// The type map: registration takes the box over and pairs the host type with the runtime class.
#include <gtest/gtest.h>

#include <interfaceapi/foundation/APIUnmanagedBox.h>
#include <interfaceapi/foundation/InternalAPIMapsInitializer.h>
#include <interfaceapi/foundation/InternalAPITypeMap.h>
#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/Type.h>
#include <interfaceapi/utility/AObject.h>

namespace {

// Handle types standing for proxies; only their type objects are used.
namespace implementation {
// Checks that registering a boxed host type with a runtime class makes each findable from the
// other. InternalAPIMapsInitializer does the registering in its constructor, and
// InternalAPITypeMap is then queried through static functions. The map is shared by the tests, so
// they measure counts relative to a reading of their own and register different runtime classes.
class FontKeyProxy : public host::implementation::Object {};
class FontTableProxy : public host::implementation::Object {};
} // namespace implementation
class FontKeyProxy : public host::Handle<implementation::FontKeyProxy> {
public:
    using Handle::Handle;
};
class FontTableProxy : public host::Handle<implementation::FontTableProxy> {
public:
    using Handle::Handle;
};

// Lookups pass the addresses of these objects. At namespace scope they outlive every test, so a
// registered address does not dangle when a test returns.
const ARuntimeClass kFontKey{"ExportFontKey", AObject::s_GetARunTimeClass()};
const ARuntimeClass kFontTable{"ExportFontTable", AObject::s_GetARunTimeClass()};
const ARuntimeClass kUnregistered{"ExportFontInfo", AObject::s_GetARunTimeClass()};
const ARuntimeClass kLinetypeKey{"ExportLinetypeKey", AObject::s_GetARunTimeClass()};
const ARuntimeClass kPatternKey{"ExportPatternKey", AObject::s_GetARunTimeClass()};

TEST(TypeMap, RegistrationPairsTypeAndRuntimeClassBothWays) {
    // Both classes registered here are used by no other test as registration keys, so the count
    // must grow by exactly two.
    const auto before = InternalAPITypeMap::count();
    const InternalAPIMapsInitializer key(APIUnmanagedBox<host::Type>(host::TypeOf<FontKeyProxy>()),
                                         &kFontKey);
    const InternalAPIMapsInitializer table(
        APIUnmanagedBox<host::Type>(host::TypeOf<FontTableProxy>()), &kFontTable);
    EXPECT_EQ(InternalAPITypeMap::count(), before + 2);

    EXPECT_EQ(InternalAPITypeMap::find(&kFontKey), host::TypeOf<FontKeyProxy>());
    EXPECT_EQ(InternalAPITypeMap::find(&kFontTable), host::TypeOf<FontTableProxy>());
    EXPECT_EQ(InternalAPITypeMap::findRuntimeClass(host::TypeOf<FontKeyProxy>()), &kFontKey);
    EXPECT_EQ(InternalAPITypeMap::findRuntimeClass(host::TypeOf<FontTableProxy>()), &kFontTable);

    // The two directions report a miss differently: find gives an empty type, findRuntimeClass a
    // null pointer.
    EXPECT_FALSE(InternalAPITypeMap::find(&kUnregistered));
    EXPECT_EQ(InternalAPITypeMap::findRuntimeClass(host::TypeOf<host::Object>()), nullptr);
}

TEST(TypeMap, PairIsKeptOnceTheRegisteringBoxIsGone) {
    {
        // A named box is passed here instead of a temporary. Both it and the initializer are gone
        // at the closing brace, so the lookups below depend on what the map itself kept.
        APIUnmanagedBox<host::Type> box(host::TypeOf<FontKeyProxy>());
        const InternalAPIMapsInitializer registration(box, &kLinetypeKey);
    }
    EXPECT_EQ(InternalAPITypeMap::find(&kLinetypeKey), host::TypeOf<FontKeyProxy>());
    // Asking for the name uses the type object, which goes further than comparing handles.
    EXPECT_EQ(InternalAPITypeMap::find(&kLinetypeKey).Name(), host::TypeOf<FontKeyProxy>().Name());
}

TEST(TypeMap, SecondPairForARuntimeClassReplacesTheFirst) {
    const InternalAPIMapsInitializer first(
        APIUnmanagedBox<host::Type>(host::TypeOf<FontKeyProxy>()), &kPatternKey);
    // Read after the first registration, so an unchanged count means that the second pair took the
    // place of the first and was not added beside it.
    const auto count = InternalAPITypeMap::count();
    const InternalAPIMapsInitializer second(
        APIUnmanagedBox<host::Type>(host::TypeOf<FontTableProxy>()), &kPatternKey);
    EXPECT_EQ(InternalAPITypeMap::count(), count);
    EXPECT_EQ(InternalAPITypeMap::find(&kPatternKey), host::TypeOf<FontTableProxy>());
}

} // namespace
