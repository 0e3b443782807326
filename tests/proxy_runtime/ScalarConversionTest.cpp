// Integers, booleans and enumerations cross unchanged in both directions; the kind trait.
#include <cstdint>
#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/interface/Enumerations.h>

#include "API/OskeraAPIFoundation/Source/InternalAPITypeConverter.h"
#include "foundation/interfaceapi/inc/APILayerModifierProxyTypeConverter.h"

namespace {

namespace detail = Tavenor::Oskera::Proxy::DB::detail;
using Tavenor::Oskera::Proxy::DB::LayerModifierProxy;

// The kind is picked from the pair alone, whatever references or qualifiers the call has.
static_assert(std::is_same_v<detail::proxytype_tag_t<std::int32_t, const std::int32_t&>,
                             detail::_api_proxytype_tag_implicit>);
// A plain bool takes the same implicit tag as the integer above, here with a non-const reference
// on the native side.
static_assert(
    std::is_same_v<detail::proxytype_tag_t<bool, bool&>, detail::_api_proxytype_tag_implicit>);
static_assert(std::is_same_v<detail::proxytype_tag_t<host::String, const AString&>,
                             detail::_api_proxytype_tag_astring>);
// A pointer to a const native object is enough to select the class tag; neither the pointer nor
// the const needs a case of its own.
static_assert(std::is_same_v<detail::proxytype_tag_t<LayerModifierProxy, const LayerModifier*>,
                             detail::_api_proxytype_tag_refclass>);
// The host type is the same as in the assertion above, so the OwnerReturn wrapper alone moves the
// pair to a different tag.
static_assert(
    std::is_same_v<detail::proxytype_tag_t<LayerModifierProxy, OwnerReturn<LayerModifier>>,
                   detail::_api_proxytype_tag_ownerreturn>);
static_assert(
    std::is_same_v<detail::proxytype_tag_t<host::IList<LayerModifierProxy>, Arr<LayerModifier>&>,
                   detail::_api_proxytype_tag_arr>);
// Again only the native side differs: a list paired with Arr and one paired with ArrReturn get
// separate tags.
static_assert(std::is_same_v<
              detail::proxytype_tag_t<host::IList<LayerModifierProxy>, ArrReturn<LayerModifier>>,
              detail::_api_proxytype_tag_arrreturn>);

// Host-side enumerations as callers see them: scoped, 32-bit.
enum class FillPatternTargetHost : std::int32_t { Drafting = 0, Model = 1 };
// Here -1 names a member, whereas in FillPatternTargetHost it names none, so the same number is
// tried in both roles.
enum class ModifierTypeHost : std::int32_t { UnknownType = -1, Category = 0 };
enum class SpecialTypeHost : std::int32_t { Default = -1, InteriorWall = 1 };
enum class LayerCategoryTypeHost : std::int32_t { Unsorted = -1, Model = 0 };

static_assert(
    std::is_same_v<detail::proxytype_tag_t<FillPatternTargetHost, FillPatternTarget::Enum>,
                   detail::_api_proxytype_tag_enum>);

// Both signs and both ends of the 32-bit range are present, so a narrowing, a lost sign or a clamp
// would change at least one of them.
constexpr std::int32_t kNumbers[] = {
    0,
    1,
    -1,
    12345,
    -12345,
    std::numeric_limits<std::int32_t>::min(),
    std::numeric_limits<std::int32_t>::max(),
};

TEST(ScalarConversion, Int32CrossesUnchangedInBothDirections) {
    for (const std::int32_t n : kNumbers) {
        // The value 7 is not in kNumbers, so a conversion that wrote nothing would fail for every
        // number, 0 included.
        std::int32_t native = 7;
        InternalAPITypeConverter::ManagedToNative(n, native, nullptr);
        EXPECT_EQ(native, n);
        EXPECT_EQ(InternalAPITypeConverter::NativeToManaged<std::int32_t>(n), n);
    }
}

TEST(ScalarConversion, BoolCrossesUnchanged) {
    for (const bool b : {false, true}) {
        EXPECT_EQ(InternalAPITypeConverter::NativeToManaged<bool>(b), b);
    }
}

// Host and Native appear in no parameter, so each call has to name both explicitly.
template <class Host, class Native>
void expectEveryNumberCrossesUnchanged() {
    for (const std::int32_t n : kNumbers) {
        SCOPED_TRACE(n);
        // This starts at zero, so the number 0 alone could not show that the converter wrote
        // anything; the nonzero numbers do.
        Native native{};
        // The host enumerations have a fixed 32-bit underlying type, so casting any of these
        // numbers to them is well defined and keeps its value, even 12345, which names no member.
        InternalAPITypeConverter::ManagedToNative(static_cast<Host>(n), native, nullptr);
        // Compared as integers because scoped enumerations do not convert to numbers by
        // themselves.
        EXPECT_EQ(static_cast<std::int32_t>(native), n);
        const Host back = InternalAPITypeConverter::NativeToManaged<Host>(static_cast<Native>(n));
        EXPECT_EQ(static_cast<std::int32_t>(back), n);
    }
}

// Numbers that name no member (-1 where it is none, 12345, the extremes) are not mapped,
// clamped or refused.
TEST(ScalarConversion, EnumerationsCrossByNumberIncludingNumbersThatNameNoMember) {
    expectEveryNumberCrossesUnchanged<FillPatternTargetHost, FillPatternTarget::Enum>();
    expectEveryNumberCrossesUnchanged<ModifierTypeHost, ModifierType::Enum>();
    expectEveryNumberCrossesUnchanged<SpecialTypeHost, SpecialType::Enum>();
    expectEveryNumberCrossesUnchanged<LayerCategoryTypeHost, LayerCategoryType::Enum>();
}

} // namespace
