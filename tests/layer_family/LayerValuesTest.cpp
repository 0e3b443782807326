// Enumerations and integers cross unchanged, names that name no member included; key names
// are refused for null only, in declaration order.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "LayerFixture.h"

namespace layer_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// Numbers at the edges, -1 (a member of each enumeration), and numbers that name no member:
// 0 is no SpecialTypeProxy, 21 and -2 are no ModifierTypeProxy.
constexpr std::int32_t kNumbers[] = {std::numeric_limits<std::int32_t>::min(), -2, -1, 0, 21,
                                     std::numeric_limits<std::int32_t>::max()};

// One value member: makes a proxy holding `number` (by a constructor or a setter), then reads
// it back through the proxy and straight from the native object.
struct ValueMember {
    const char* name;
    // Called once for each number, so no value carries over from an earlier one. The caller owns
    // the returned proxy and has to dispose it.
    std::function<host::Object(std::int32_t number)> make;
    // Both readers cast the untyped object back to a concrete proxy, so a row has to name the same
    // proxy type in all its lambdas.
    std::function<std::int32_t(const host::Object&)> readProxy;
    // Goes round the proxy's getter. A setter and getter whose changes cancel each other out would
    // pass a check made through the proxy alone.
    std::function<std::int32_t(const host::Object&)> readNative;
};

// Brings proxy enumerations and the native getters' results to one integer type, so that both can
// be compared with the plain number that went in.
template <class E>
std::int32_t number(E value) {
    return static_cast<std::int32_t>(value);
}

// Each row pairs one way of writing a value with both ways of reading it. A constructor and a
// setter for the same value get separate rows because each does its own write. Seven rows and six
// numbers give 42 proxies.
const ValueMember kMembers[] = {
    {"LayerModifierProxy(modifierType, separator)",
     [](std::int32_t n) {
         // The separator is a fixed filler, as only the number is read back.
         return host::Object(host::gcnew<LayerModifierProxy>(static_cast<ModifierTypeProxy>(n),
                                                             host::String(u"-")));
     },
     [](const host::Object& p) { return number(p.as<LayerModifierProxy>().ModifierType()); },
     [](const host::Object& p) {
         return number(
             p.as<LayerModifierProxy>().getNativeObjectAsLayerModifier()->getModifierType());
     }},
    {"LayerModifierProxy::ModifierType",
     [](std::int32_t n) {
         // The handle is const, but the object behind it is not. The setter changes that object,
         // and the returned handle refers to the same one.
         const LayerModifierProxy modifier = host::gcnew<LayerModifierProxy>();
         modifier.ModifierType(static_cast<ModifierTypeProxy>(n));
         return host::Object(modifier);
     },
     [](const host::Object& p) { return number(p.as<LayerModifierProxy>().ModifierType()); },
     [](const host::Object& p) {
         return number(
             p.as<LayerModifierProxy>().getNativeObjectAsLayerModifier()->getModifierType());
     }},
    {"ExportLayerKeyProxy(categoryName, subCategoryName, num)",
     [](std::int32_t n) {
         // Both names must be non-null here, or the constructor would throw before the number
         // could be checked.
         return host::Object(host::gcnew<ExportLayerKeyProxy>(
             host::String(u"Walls"), host::String(u"Common"), static_cast<SpecialTypeProxy>(n)));
     },
     [](const host::Object& p) { return number(p.as<ExportLayerKeyProxy>().SpecialType()); },
     [](const host::Object& p) {
         return number(
             p.as<ExportLayerKeyProxy>().getNativeObjectAsExportLayerKey()->getSpecialType());
     }},
    {"ExportLayerKeyProxy::SpecialType",
     [](std::int32_t n) {
         const ExportLayerKeyProxy key = host::gcnew<ExportLayerKeyProxy>();
         key.SpecialType(static_cast<SpecialTypeProxy>(n));
         return host::Object(key);
     },
     [](const host::Object& p) { return number(p.as<ExportLayerKeyProxy>().SpecialType()); },
     [](const host::Object& p) {
         return number(
             p.as<ExportLayerKeyProxy>().getNativeObjectAsExportLayerKey()->getSpecialType());
     }},
    {"ExportLayerInfoProxy::CategoryType",
     [](std::int32_t n) {
         const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
         info.CategoryType(static_cast<LayerCategoryTypeProxy>(n));
         return host::Object(info);
     },
     [](const host::Object& p) { return number(p.as<ExportLayerInfoProxy>().CategoryType()); },
     [](const host::Object& p) {
         return number(
             p.as<ExportLayerInfoProxy>().getNativeObjectAsExportLayerInfo()->getCategoryType());
     }},
    {"ExportLayerInfoProxy::ColorNumber",
     [](std::int32_t n) {
         const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
         // This property is a plain integer, so neither the write nor the reads need a cast.
         info.ColorNumber(n);
         return host::Object(info);
     },
     [](const host::Object& p) { return p.as<ExportLayerInfoProxy>().ColorNumber(); },
     [](const host::Object& p) {
         return p.as<ExportLayerInfoProxy>().getNativeObjectAsExportLayerInfo()->getColorNumber();
     }},
    {"ExportLayerInfoProxy::CutColorNumber",
     [](std::int32_t n) {
         const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
         info.CutColorNumber(n);
         return host::Object(info);
     },
     [](const host::Object& p) { return p.as<ExportLayerInfoProxy>().CutColorNumber(); },
     [](const host::Object& p) {
         return p.as<ExportLayerInfoProxy>()
             .getNativeObjectAsExportLayerInfo()
             ->getCutColorNumber();
     }},
};

using LayerValues = LayerTest;

TEST_F(LayerValues, NumbersCrossUnchangedInBothDirections) {
    for (const ValueMember& member : kMembers) {
        for (const std::int32_t n : kNumbers) {
            SCOPED_TRACE(std::string(member.name) + " = " + std::to_string(n));
            const host::Object proxy = member.make(n);
            // The native value is checked first to show which direction failed: a mismatch here
            // points to the write, while a mismatch only in the next check points to the read.
            EXPECT_EQ(member.readNative(proxy), n) << "into the native object";
            EXPECT_EQ(member.readProxy(proxy), n) << "back out of it";
            // The static type is the general object, so disposal goes through the interface. The
            // checks above are EXPECTs, which do not return, so a mismatch still gets here.
            proxy.as<host::IDisposable>().Dispose();
        }
    }
}

TEST_F(LayerValues, KeyNamesAreRefusedInDeclarationOrderBeforeAnythingIsMade) {
    struct Case {
        host::String categoryName;
        host::String subCategoryName;
        const char16_t* refused;
    };
    const Case cases[] = {
        {host::String(), host::String(), u"categoryName"},
        {host::String(), host::String(u"Common"), u"categoryName"},
        {host::String(u"Walls"), host::String(), u"subCategoryName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(host::String(c.refused).ToUtf8());
        const std::int64_t made = interface_diagnostics::constructedInstances(
            interface_diagnostics::NativeClass::ExportLayerKey);
        try {
            host::gcnew<ExportLayerKeyProxy>(c.categoryName, c.subCategoryName,
                                             SpecialTypeProxy::Default)
                .Dispose();
            FAIL() << "a null name must be refused";
        } catch (const ArgumentNullExceptionProxy& e) {
            EXPECT_EQ(e.ArgumentName(), host::String(c.refused));
        }
        EXPECT_EQ(interface_diagnostics::constructedInstances(
                      interface_diagnostics::NativeClass::ExportLayerKey),
                  made);
    }
}

TEST_F(LayerValues, EmptyStringsAreAcceptedAndReadBackEmpty) {
    const host::String empty(u"");
    const auto key = host::gcnew<ExportLayerKeyProxy>(empty, empty, SpecialTypeProxy::Default);
    const auto modifier = host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Category, empty);
    const auto info = host::gcnew<ExportLayerInfoProxy>();
    info.ColorName(empty);
    info.LayerName(empty);
    info.CutLayerName(empty);
    // Writes over the value given to the constructor. The sub-category read below therefore comes
    // from the setter, and the category from the constructor.
    key.SubCategoryName(empty);
    for (const host::String& read :
         {key.CategoryName(), key.SubCategoryName(), modifier.Separator(), info.ColorName(),
          info.LayerName(), info.CutLayerName()}) {
        // Length alone does not state the distinction under test: an empty string must not come
        // back as null.
        EXPECT_FALSE(read.IsNull());
        EXPECT_EQ(read.Length(), 0);
    }
    key.Dispose();
    modifier.Dispose();
    info.Dispose();
}

} // namespace
} // namespace layer_test
