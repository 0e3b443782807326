// Native arrays into host lists of owning proxies, and host lists into native arrays.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/interface/ExportLayerTable.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/utility/Allocators.h>
#include <interfaceapi/utility/Arr.h>

#include "API/OskeraAPIFoundation/Source/InternalAPITypeConverter.h"
#include "foundation/interfaceapi/inc/APILayerModifierProxyTypeConverter.h"

namespace {

using namespace host::literals;
using interface_diagnostics::liveInstances;
using Tavenor::Oskera::Proxy::DB::LayerModifierProxy;
using ModifierList = host::IList<LayerModifierProxy>;

// The index becomes a single character, so i must lie between 0 and 9: 2 gives "sep2", while 10
// would give "sep:".
std::u16string separatorOf(std::int32_t i) {
    return u"sep" + std::u16string(1, char16_t(u'0' + i));
}

// Each element's separator encodes its index, so a test can tell from the text alone which element
// a copy came from and whether the order was kept. modifiers(3) holds "sep0", "sep1" and "sep2".
Arr<LayerModifier> modifiers(std::int32_t n) {
    Arr<LayerModifier> array;
    for (std::int32_t i = 0; i < n; ++i) {
        array.append(LayerModifier(ModifierType::Category, AString(separatorOf(i))));
    }
    return array;
}

// Proxies that a test drops without disposing are finalised into this application's hospice,
// which its destructor empties: every native object is gone when the test ends.
class ArrayConversion : public ::testing::Test {
protected:
    // The order matters: finalisation hands the native objects of dropped proxies to the hospice,
    // and only then does emptying it destroy them. The count is compared last, while the
    // application is still alive, because members are destroyed after TearDown.
    void TearDown() override {
        host::GC::WaitForPendingFinalizers();
        m_application.getDiscardedObjectsHospice().emptyHospice();
        EXPECT_EQ(liveInstances<LayerModifier>(), m_modifiersBefore);
    }

    OskeraApplication m_application;
    // Declared after the application, so it is initialised after it and the baseline includes
    // whatever the application's construction left alive.
    std::int64_t m_modifiersBefore = liveInstances<LayerModifier>();
};

TEST_F(ArrayConversion, ArraysWithoutElementsGiveEmptyListsNeverNull) {
    Arr<LayerModifier> noStorage;
    Arr<LayerModifier> reservedOnly;
    // Gives the array storage but no elements. The expected list capacity of 0 below shows that
    // the list is sized by the element count and not by the 4 reserved places.
    reservedOnly.reserve(4);
    for (const Arr<LayerModifier>* array : {&noStorage, &reservedOnly}) {
        const ModifierList list = InternalAPITypeConverter::NativeToManaged<ModifierList>(*array);
        ASSERT_TRUE(list);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.try_as<host::List<LayerModifierProxy>>().Capacity(), 0);
    }
}

TEST_F(ArrayConversion, EachEntryOwnsAnIndependentCopyInArrayOrderWithExactCapacity) {
    for (const std::int32_t n : {1, 2, 7}) {
        SCOPED_TRACE(n);
        const Arr<LayerModifier> array = modifiers(n);
        // Taken once the array exists, so its own n elements are already in the baseline and the
        // later difference is the entries' copies alone: for n = 7, before + 7.
        const std::int64_t before = liveInstances<LayerModifier>();

        const ModifierList list = InternalAPITypeConverter::NativeToManaged<ModifierList>(array);

        ASSERT_EQ(list.Count(), n);
        EXPECT_EQ(list.try_as<host::List<LayerModifierProxy>>().Capacity(), n);
        EXPECT_EQ(liveInstances<LayerModifier>(), before + n) << "one copy per entry";
        EXPECT_EQ(array.count(), n) << "the array is not changed";
        for (std::int32_t i = 0; i < n; ++i) {
            // A borrowed pointer: the proxy keeps ownership, and the pointer must not be used
            // after the Dispose below.
            LayerModifier* const owned = list[i].getNativeObjectAsLayerModifier();
            EXPECT_NE(owned, &array[i]);
            EXPECT_EQ(owned->getSeparator().view(), separatorOf(i));
            // Different addresses alone would not rule out shared text. Changing the copy and then
            // reading the array's element again shows that the separators are independent too.
            owned->setSeparator(AString(u"changed"));
            EXPECT_EQ(array[i].getSeparator().view(), separatorOf(i));
        }
        // Disposing explicitly destroys the copies at once, so the count can be checked here
        // without waiting for finalisation.
        for (std::int32_t i = 0; i < n; ++i) {
            list[i].Dispose();
        }
        EXPECT_EQ(liveInstances<LayerModifier>(), before) << "each entry released its own copy";
    }
}

TEST_F(ArrayConversion, ReturnedArrayIsDestroyedByTheConversion) {
    const std::int64_t blocksBefore = Allor::AlloType<Allor::kArrayPool>::liveBlocks();
    const std::int64_t modifiersBefore = liveInstances<LayerModifier>();
    // Both baselines are read before this line, so the array's storage block and its three
    // modifiers count as extra until the conversion destroys them. Six modifiers would remain if
    // the array's elements outlived the call; three are expected.
    ArrReturn<LayerModifier> returned(modifiers(3));

    const ModifierList list =
        InternalAPITypeConverter::NativeToManaged<ModifierList>(std::move(returned));

    // The moved-from object is inspected on purpose: a null storage pointer shows that it has
    // given up its block and will not release it a second time.
    EXPECT_EQ(returned.storage(), nullptr);
    EXPECT_EQ(Allor::AlloType<Allor::kArrayPool>::liveBlocks(), blocksBefore);
    EXPECT_EQ(liveInstances<LayerModifier>(), modifiersBefore + 3) << "only the entries' copies";
    ASSERT_EQ(list.Count(), 3);
    // Read after the array is gone, so the text must belong to the entry's own copy.
    EXPECT_EQ(list[2].getNativeObjectAsLayerModifier()->getSeparator().view(), separatorOf(2));
}

// Describes the list parameter on whose behalf a conversion runs. Only the null option varies
// between tests; the parameter name comes back as the ArgumentName of the refusals checked below.
ManagedProxyToNativeParameter listRecord(ManagedProxyToNativeOption option) {
    return ManagedProxyToNativeParameter(
        FunctionIdProxy(u"gensrc\\APIExportLayerTableProxy"_hs, 10,
                        u"Tavenor::Oskera::Proxy::DB::ExportLayerInfoProxy::SetLayerModifiers"_hs),
        u"layermodifiers"_hs, option);
}

// Passing true makes the proxy the owner of the new modifier. A test either disposes the proxy or
// leaves it to finalisation and TearDown.
LayerModifierProxy newModifier(std::int32_t i) {
    return host::gcnew<LayerModifierProxy>(
        new LayerModifier(ModifierType::Category, AString(separatorOf(i))), true);
}

TEST_F(ArrayConversion, ListBecomesAnArrayOfIndependentCopiesInListOrder) {
    const LayerModifierProxy first = newModifier(0);
    const LayerModifierProxy second = newModifier(1);
    host::List<LayerModifierProxy> list = host::gcnew<host::List<LayerModifierProxy>>(3);
    list.Add(first);
    list.Add(second);
    list.Add(first); // listed twice: two copies
    const ManagedProxyToNativeParameter record = listRecord(ManagedProxyToNativeOption::RefuseNull);

    Arr<LayerModifier> array;
    InternalAPITypeConverter::ManagedToNative(ModifierList(list), array, &record);

    ASSERT_EQ(array.count(), 3);
    const std::u16string expected[] = {separatorOf(0), separatorOf(1), separatorOf(0)};
    // The expected order is "sep0", "sep1", "sep0", and no element may share its address with the
    // modifier of the proxy it was copied from.
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(array[i].getSeparator().view(), expected[i]);
        EXPECT_NE(&array[i], list[i].getNativeObjectAsLayerModifier());
    }
    // Elements 0 and 2 come from the same proxy, so a change to element 0 would show in element 2,
    // or in the proxy's own modifier, if any of them shared data.
    array[0].setSeparator(AString(u"changed"));
    EXPECT_EQ(array[2].getSeparator().view(), separatorOf(0));
    EXPECT_EQ(first.getNativeObjectAsLayerModifier()->getSeparator().view(), separatorOf(0));
    // One Dispose is enough although the list names this proxy twice: both entries refer to the
    // same proxy, which owns a single modifier.
    first.Dispose();
    second.Dispose();
}

// RefuseNull concerns a null list only; a list with no entries is valid input and must not raise.
TEST_F(ArrayConversion, EmptyListGivesAnEmptyArray) {
    const ManagedProxyToNativeParameter record = listRecord(ManagedProxyToNativeOption::RefuseNull);
    Arr<LayerModifier> array;
    InternalAPITypeConverter::ManagedToNative(
        ModifierList(host::gcnew<host::List<LayerModifierProxy>>(0)), array, &record);
    EXPECT_EQ(array.count(), 0);
}

TEST_F(ArrayConversion, NullListIsRefusedOnlyUnderRefuseNull) {
    const ManagedProxyToNativeParameter refuse = listRecord(ManagedProxyToNativeOption::RefuseNull);
    const ManagedProxyToNativeParameter accept = listRecord(ManagedProxyToNativeOption::AcceptNull);
    Arr<LayerModifier> array;
    try {
        InternalAPITypeConverter::ManagedToNative(ModifierList(nullptr), array, &refuse);
        FAIL() << "a null list under RefuseNull must be refused";
    } catch (const ArgumentNullExceptionProxy& e) {
        // The error's function identity is that of the converter that refused the list, not the
        // setter named in the record. The record reaches the caller through ArgumentName and
        // ParameterText instead.
        EXPECT_EQ(e.FunctionId().File(),
                  u"Source\\API\\OskeraAPIFoundation\\Source\\InternalAPITypeConverter"_hs);
        EXPECT_EQ(e.FunctionId().Function(), u"InternalAPITypeConverter::ManagedToNative"_hs);
        EXPECT_EQ(e.ArgumentName(), u"layermodifiers"_hs);
        EXPECT_EQ(e.ParameterText(), refuse.ToString());
    }
    // Neither call may throw: a missing record is as permissive as AcceptNull. The null storage
    // afterwards shows that none of the three calls, the refused one included, allocated anything
    // in the array.
    InternalAPITypeConverter::ManagedToNative(ModifierList(nullptr), array, &accept);
    InternalAPITypeConverter::ManagedToNative(ModifierList(nullptr), array, nullptr);
    EXPECT_EQ(array.storage(), nullptr);
}

// A null entry is refused by the element's converter under the list's record; an entry
// whose proxy holds nothing is refused before it is copied. Copies made before stay.
TEST_F(ArrayConversion, BadEntriesAreRefusedAfterTheCopiesBeforeThem) {
    const LayerModifierProxy good = newModifier(0);
    const LayerModifierProxy disposed = newModifier(1);
    // The handle itself stays non-null after Dispose; only its native object is gone. That is why
    // this entry meets a different check, and a different exception, from a null entry.
    disposed.Dispose();
    const ManagedProxyToNativeParameter record = listRecord(ManagedProxyToNativeOption::RefuseNull);

    host::List<LayerModifierProxy> withNull = host::gcnew<host::List<LayerModifierProxy>>(3);
    withNull.Add(good);
    withNull.Add(good);
    withNull.Add(nullptr);
    Arr<LayerModifier> array;
    try {
        InternalAPITypeConverter::ManagedToNative(ModifierList(withNull), array, &record);
        FAIL() << "a null entry must be refused";
    } catch (const ArgumentNullExceptionProxy& e) {
        // The refusal comes from the element's converter, yet still names the list's parameter,
        // because the list's record is passed on to it.
        EXPECT_EQ(e.FunctionId().Function(),
                  u"APILayerModifierProxyTypeConverter::ManagedToNative"_hs);
        EXPECT_EQ(e.ArgumentName(), u"layermodifiers"_hs);
    }
    // The null sits at index 2, so entries 0 and 1 were already copied. A caller that catches the
    // exception must expect a partly filled array, not an empty one.
    EXPECT_EQ(array.count(), 2);

    host::List<LayerModifierProxy> withEmpty = host::gcnew<host::List<LayerModifierProxy>>(2);
    withEmpty.Add(good);
    withEmpty.Add(disposed);
    Arr<LayerModifier> other;
    try {
        InternalAPITypeConverter::ManagedToNative(ModifierList(withEmpty), other, &record);
        FAIL() << "an entry that holds no modifier must be refused";
    } catch (const InvalidObjectExceptionProxy& e) {
        EXPECT_EQ(e.Message(), u"The managed object is not valid."_hs);
        EXPECT_EQ(e.FunctionId().Function(), u"validateManagedInstance"_hs);
    }
    // Only the entry at index 0 was copied before the disposed one at index 1 was refused.
    EXPECT_EQ(other.count(), 1);
    good.Dispose();
}

} // namespace
