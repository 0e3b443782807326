// The five table families as traits (TableFamilies lists the four simple ones, which the
// typed suites run over), so that table and iterator suites and case tables cover them all: their
// proxy classes, names, values to fill them with and the members whose names differ from family to
// family.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/interface/testing/DocumentTables.h>
#include <interfaceapi/utility/ReferenceableClass.h>
#include <string>
#include <string_view>
#include <type_traits>

namespace table_families {

namespace DB = Tavenor::Oskera::Proxy::DB;

// Ranks order as the keys they make do, in every family.
struct FontTables {
    using Table = DB::ExportFontTableProxy;
    using Iterator = DB::ExportFontTableIteratorProxy;
    using Key = DB::ExportFontKeyProxy;
    using Info = DB::ExportFontInfoProxy;
    using NativeKey = ExportFontKey;
    using NativeTable = ExportFontTable;
    using NativeIterator = ExportFontTableIterator;
    static constexpr std::u16string_view kTable = u"ExportFontTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportFontTableIteratorProxy";
    static constexpr std::u16string_view kNativeTable = u"ExportFontTable";
    static constexpr std::u16string_view kLookup = u"GetExportFontInfo";
    static constexpr std::u16string_view kInternalGetter = u"GetExportFontTableIteratorInternal";
    static constexpr std::u16string_view kContainsKeyArgument = u"exportfontKey";
    static constexpr std::u16string_view kKeyArgument = u"exportFontKey";
    static constexpr std::u16string_view kInfoArgument = u"exportFontInfo";
    static constexpr bool kCurrentHoldsGuard = true;

    static Key key(int rank) {
        return host::gcnew<Key>(host::String(std::u16string(u"Font ") + rankUnit(rank)));
    }
    static std::string keyText(const Key& key) { return key.OriginalFontName().ToUtf8(); }
    static void changeKey(const Key& key) { key.OriginalFontName(host::String(u"Changed")); }
    static Info info(std::u16string_view text) { return host::gcnew<Info>(host::String(text)); }
    static std::string infoText(const Info& info) { return info.DestinationFontName().ToUtf8(); }
    static void changeInfo(const Info& info) { info.DestinationFontName(host::String(u"Changed")); }
    static Info lookup(const Table& table, const Key& key) { return table.GetExportFontInfo(key); }
    static Iterator publicIterator(const Table& table) { return table.GetFontTableIterator(); }
    static Iterator internalIterator(const Table& table) {
        return table.GetExportFontTableIteratorInternal();
    }
    static NativeIterator walk(const NativeTable& table) {
        return table.getExportFontTableIterator();
    }
    static void setReference(const Iterator& iterator, const Table& table) {
        iterator.SetReferenceToFontTable(table);
    }
    static NativeTable* nativeOf(const Table& table) {
        return table.getNativeObjectAsExportFontTable();
    }
    static NativeIterator* nativeOf(const Iterator& iterator) {
        return iterator.getNativeObjectAsExportFontTableIterator();
    }
    static char16_t rankUnit(int rank) { return static_cast<char16_t>(u'A' + rank); }
};

struct LinetypeTables {
    using Table = DB::ExportLinetypeTableProxy;
    using Iterator = DB::ExportLinetypeTableIteratorProxy;
    using Key = DB::ExportLinetypeKeyProxy;
    using Info = DB::ExportLinetypeInfoProxy;
    using NativeKey = ExportLinetypeKey;
    using NativeTable = ExportLinetypeTable;
    using NativeIterator = ExportLinetypeTableIterator;
    static constexpr std::u16string_view kTable = u"ExportLinetypeTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportLinetypeTableIteratorProxy";
    static constexpr std::u16string_view kNativeTable = u"ExportLinetypeTable";
    static constexpr std::u16string_view kLookup = u"GetExportLinetypeInfo";
    static constexpr std::u16string_view kInternalGetter =
        u"GetExportLinetypeTableIteratorInternal";
    static constexpr std::u16string_view kContainsKeyArgument = u"exportLinetypeKey";
    static constexpr std::u16string_view kKeyArgument = u"exportLinetypeKey";
    static constexpr std::u16string_view kInfoArgument = u"exportLinetypeInfo";
    static constexpr bool kCurrentHoldsGuard = true;

    static Key key(int rank) {
        return host::gcnew<Key>(
            host::String(std::u16string(u"Dash") + static_cast<char16_t>(u'0' + rank)));
    }
    static std::string keyText(const Key& key) { return key.OriginalLinetypeName().ToUtf8(); }
    static void changeKey(const Key& key) { key.OriginalLinetypeName(host::String(u"Changed")); }
    static Info info(std::u16string_view text) { return host::gcnew<Info>(host::String(text)); }
    static std::string infoText(const Info& info) {
        return info.DestinationLinetypeName().ToUtf8();
    }
    static void changeInfo(const Info& info) {
        info.DestinationLinetypeName(host::String(u"Changed"));
    }
    static Info lookup(const Table& table, const Key& key) {
        return table.GetExportLinetypeInfo(key);
    }
    static Iterator publicIterator(const Table& table) { return table.GetLinetypeTableIterator(); }
    static Iterator internalIterator(const Table& table) {
        return table.GetExportLinetypeTableIteratorInternal();
    }
    static NativeIterator walk(const NativeTable& table) {
        return table.getExportLinetypeTableIterator();
    }
    static void setReference(const Iterator& iterator, const Table& table) {
        iterator.SetReferenceToLinetypeTable(table);
    }
    static NativeTable* nativeOf(const Table& table) {
        return table.getNativeObjectAsExportLinetypeTable();
    }
    static NativeIterator* nativeOf(const Iterator& iterator) {
        return iterator.getNativeObjectAsExportLinetypeTableIterator();
    }
};

struct LineweightTables {
    using Table = DB::ExportLineweightTableProxy;
    using Iterator = DB::ExportLineweightTableIteratorProxy;
    using Key = DB::ExportLineweightKeyProxy;
    using Info = DB::ExportLineweightInfoProxy;
    using NativeKey = ExportLineweightKey;
    using NativeTable = ExportLineweightTable;
    using NativeIterator = ExportLineweightTableIterator;
    static constexpr std::u16string_view kTable = u"ExportLineweightTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportLineweightTableIteratorProxy";
    static constexpr std::u16string_view kNativeTable = u"ExportLineweightTable";
    static constexpr std::u16string_view kLookup = u"GetExportLineweightInfo";
    static constexpr std::u16string_view kInternalGetter =
        u"GetExportLineweightTableIteratorInternal";
    static constexpr std::u16string_view kContainsKeyArgument = u"exportLineweightKey";
    static constexpr std::u16string_view kKeyArgument = u"exportLineweightKey";
    static constexpr std::u16string_view kInfoArgument = u"exportLineweightInfo";
    static constexpr bool kCurrentHoldsGuard = false;

    // Negative numbers first: the keys order by number.
    static Key key(int rank) { return host::gcnew<Key>(std::int32_t{rank * 7 - 20}); }
    static std::string keyText(const Key& key) { return std::to_string(key.OriginalLineweight()); }
    static void changeKey(const Key& key) { key.OriginalLineweight(999); }
    static Info info(std::u16string_view text) { return host::gcnew<Info>(host::String(text)); }
    static std::string infoText(const Info& info) {
        return info.DestinationLineweightName().ToUtf8();
    }
    static void changeInfo(const Info& info) {
        info.DestinationLineweightName(host::String(u"Changed"));
    }
    static Info lookup(const Table& table, const Key& key) {
        return table.GetExportLineweightInfo(key);
    }
    static Iterator publicIterator(const Table& table) {
        return table.GetLineweightTableIterator();
    }
    static Iterator internalIterator(const Table& table) {
        return table.GetExportLineweightTableIteratorInternal();
    }
    static NativeIterator walk(const NativeTable& table) {
        return table.getExportLineweightTableIterator();
    }
    static void setReference(const Iterator& iterator, const Table& table) {
        iterator.SetReferenceToLineweightTable(table);
    }
    static NativeTable* nativeOf(const Table& table) {
        return table.getNativeObjectAsExportLineweightTable();
    }
    static NativeIterator* nativeOf(const Iterator& iterator) {
        return iterator.getNativeObjectAsExportLineweightTableIterator();
    }
};

struct PatternTables {
    using Table = DB::ExportPatternTableProxy;
    using Iterator = DB::ExportPatternTableIteratorProxy;
    using Key = DB::ExportPatternKeyProxy;
    using Info = DB::ExportPatternInfoProxy;
    using NativeKey = ExportPatternKey;
    using NativeTable = ExportPatternTable;
    using NativeIterator = ExportPatternTableIterator;
    static constexpr std::u16string_view kTable = u"ExportPatternTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportPatternTableIteratorProxy";
    static constexpr std::u16string_view kNativeTable = u"ExportPatternTable";
    static constexpr std::u16string_view kLookup = u"GetExportPatternInfo";
    static constexpr std::u16string_view kInternalGetter = u"GetExportPatternTableIteratorInternal";
    static constexpr std::u16string_view kContainsKeyArgument = u"exportpatternKey";
    static constexpr std::u16string_view kKeyArgument = u"exportPatternKey";
    static constexpr std::u16string_view kInfoArgument = u"exportPatternInfo";
    static constexpr bool kCurrentHoldsGuard = false;

    // One target, names in rank order.
    static Key key(int rank) {
        return host::gcnew<Key>(
            DB::FillPatternTargetProxy::Model,
            host::String(std::u16string(u"Hatch ") + static_cast<char16_t>(u'A' + rank)));
    }
    static std::string keyText(const Key& key) {
        return std::to_string(static_cast<int>(key.OriginalFillPatternType())) + "/" +
               key.OriginalFillPatternName().ToUtf8();
    }
    static void changeKey(const Key& key) { key.OriginalFillPatternName(host::String(u"Changed")); }
    static Info info(std::u16string_view text) { return host::gcnew<Info>(host::String(text)); }
    static std::string infoText(const Info& info) { return info.DestinationPatternName().ToUtf8(); }
    static void changeInfo(const Info& info) {
        info.DestinationPatternName(host::String(u"Changed"));
    }
    static Info lookup(const Table& table, const Key& key) {
        return table.GetExportPatternInfo(key);
    }
    static Iterator publicIterator(const Table& table) { return table.GetPatternTableIterator(); }
    static Iterator internalIterator(const Table& table) {
        return table.GetExportPatternTableIteratorInternal();
    }
    static NativeIterator walk(const NativeTable& table) {
        return table.getExportPatternTableIterator();
    }
    static void setReference(const Iterator& iterator, const Table& table) {
        iterator.SetReferenceToPatternTable(table);
    }
    static NativeTable* nativeOf(const Table& table) {
        return table.getNativeObjectAsExportPatternTable();
    }
    static NativeIterator* nativeOf(const Iterator& iterator) {
        return iterator.getNativeObjectAsExportPatternTableIterator();
    }
};

// The layer table: owned or empty only, no document tables, no creators. Its infos carry one
// modifier in each list, so every copy of an info copies modifiers too.
struct LayerTables {
    using Table = DB::ExportLayerTableProxy;
    using Iterator = DB::ExportLayerTableIteratorProxy;
    using Key = DB::ExportLayerKeyProxy;
    using Info = DB::ExportLayerInfoProxy;
    using NativeKey = ExportLayerKey;
    using NativeTable = ExportLayerTable;
    using NativeIterator = ExportLayerTableIterator;
    static constexpr std::u16string_view kTable = u"ExportLayerTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportLayerTableIteratorProxy";
    static constexpr std::u16string_view kNativeTable = u"ExportLayerTable";
    static constexpr std::u16string_view kLookup = u"GetExportLayerInfo";
    static constexpr std::u16string_view kInternalGetter = u"GetExportLayerTableIteratorInternal";
    static constexpr std::u16string_view kContainsKeyArgument = u"exportlayerKey";
    static constexpr std::u16string_view kKeyArgument = u"exportLayerKey";
    static constexpr std::u16string_view kInfoArgument = u"exportLayerInfo";
    static constexpr bool kCurrentHoldsGuard = true;

    // Categories in rank order, one subcategory and special type.
    static Key key(int rank) {
        return host::gcnew<Key>(
            host::String(std::u16string(u"Category ") + static_cast<char16_t>(u'A' + rank)),
            host::String(u"Common"), DB::SpecialTypeProxy::Default);
    }
    static std::string keyText(const Key& key) {
        return key.CategoryName().ToUtf8() + "/" + key.SubCategoryName().ToUtf8() + "/" +
               std::to_string(static_cast<int>(key.SpecialType()));
    }
    static void changeKey(const Key& key) { key.CategoryName(host::String(u"Changed")); }
    static Info info(std::u16string_view text) {
        const Info info = host::gcnew<Info>();
        info.LayerName(host::String(text));
        for (const auto& add : {&Info::AddLayerModifier, &Info::AddCutLayerModifier}) {
            const auto modifier = host::gcnew<DB::LayerModifierProxy>(DB::ModifierTypeProxy::Level,
                                                                      host::String(u"-"));
            (info.*add)(modifier);
            modifier.Dispose();
        }
        return info;
    }
    // The layer name alone: what info() was given. The lists that come with every copy are
    // checked by the layer suites.
    static std::string infoText(const Info& info) { return info.LayerName().ToUtf8(); }
    static void changeInfo(const Info& info) { info.LayerName(host::String(u"Changed")); }
    static Info lookup(const Table& table, const Key& key) { return table.GetExportLayerInfo(key); }
    static Iterator publicIterator(const Table& table) { return table.GetLayerTableIterator(); }
    static Iterator internalIterator(const Table& table) {
        return table.GetExportLayerTableIteratorInternal();
    }
    static NativeIterator walk(const NativeTable& table) {
        return table.getExportLayerTableIterator();
    }
    static void setReference(const Iterator& iterator, const Table& table) {
        iterator.SetReferenceToLayerTable(table);
    }
    static NativeTable* nativeOf(const Table& table) {
        return table.getNativeObjectAsExportLayerTable();
    }
    static NativeIterator* nativeOf(const Iterator& iterator) {
        return iterator.getNativeObjectAsExportLayerTableIterator();
    }
};

// Whether a family's table can be a document's, reached through a weak reference.
template <class F>
inline constexpr bool kDocumentTables =
    std::is_base_of_v<ReferenceableClass, typename F::NativeTable>;

using TableFamilies = ::testing::Types<FontTables, LinetypeTables, LineweightTables, PatternTables>;
// All five, for the suites that need neither document tables nor creators.
using AllTableFamilies =
    ::testing::Types<FontTables, LinetypeTables, LineweightTables, PatternTables, LayerTables>;

// Names typed cases after the family.
struct TableFamilyName {
    template <class F>
    static std::string GetName(int) {
        return host::String(F::kNativeTable).ToUtf8();
    }
};

} // namespace table_families
