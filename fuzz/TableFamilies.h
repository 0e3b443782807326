// The simple table families for the model: their proxy classes, the value classes of their
// keys and infos, and the members whose names differ from family to family.
#pragma once

#include "ArgumentNames.h"
#include "SimpleFamilies.h"
#include "ValuePool.h"

#include <string>

namespace fuzz {

// What the model keeps of an info of a simple family: its fields.
template <class Info>
struct SimpleInfos {
    static constexpr bool kHasDocumentTables = true;
    static Value infoState(const ModelSlot<Info>& info) { return info.value; }
};

struct FontTables : SimpleInfos<DB::ExportFontInfoProxy> {
    using Table = DB::ExportFontTableProxy;
    using Iterator = DB::ExportFontTableIteratorProxy;
    using Key = DB::ExportFontKeyProxy;
    using Info = DB::ExportFontInfoProxy;
    using NativeTable = ExportFontTable;
    static constexpr std::u16string_view kTable = u"ExportFontTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportFontTableIteratorProxy";
    static constexpr std::u16string_view kLookup = u"GetExportFontInfo";
    static const ValueClass<Key>& keyClass() { return fontKeyClass(); }
    static const ValueClass<Info>& infoClass() { return fontInfoClass(); }
    static Value readInfo(const Info& info) { return infoClass().get(info); }
    static Info lookup(const Table& t, const Key& k) { return t.GetExportFontInfo(k); }
    static Iterator iterator(const Table& t) { return t.GetFontTableIterator(); }
};

struct LinetypeTables : SimpleInfos<DB::ExportLinetypeInfoProxy> {
    using Table = DB::ExportLinetypeTableProxy;
    using Iterator = DB::ExportLinetypeTableIteratorProxy;
    using Key = DB::ExportLinetypeKeyProxy;
    using Info = DB::ExportLinetypeInfoProxy;
    using NativeTable = ExportLinetypeTable;
    static constexpr std::u16string_view kTable = u"ExportLinetypeTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportLinetypeTableIteratorProxy";
    static constexpr std::u16string_view kLookup = u"GetExportLinetypeInfo";
    static const ValueClass<Key>& keyClass() { return linetypeKeyClass(); }
    static const ValueClass<Info>& infoClass() { return linetypeInfoClass(); }
    static Value readInfo(const Info& info) { return infoClass().get(info); }
    static Info lookup(const Table& t, const Key& k) { return t.GetExportLinetypeInfo(k); }
    static Iterator iterator(const Table& t) { return t.GetLinetypeTableIterator(); }
};

struct LineweightTables : SimpleInfos<DB::ExportLineweightInfoProxy> {
    using Table = DB::ExportLineweightTableProxy;
    using Iterator = DB::ExportLineweightTableIteratorProxy;
    using Key = DB::ExportLineweightKeyProxy;
    using Info = DB::ExportLineweightInfoProxy;
    using NativeTable = ExportLineweightTable;
    static constexpr std::u16string_view kTable = u"ExportLineweightTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportLineweightTableIteratorProxy";
    static constexpr std::u16string_view kLookup = u"GetExportLineweightInfo";
    static const ValueClass<Key>& keyClass() { return lineweightKeyClass(); }
    static const ValueClass<Info>& infoClass() { return lineweightInfoClass(); }
    static Value readInfo(const Info& info) { return infoClass().get(info); }
    static Info lookup(const Table& t, const Key& k) { return t.GetExportLineweightInfo(k); }
    static Iterator iterator(const Table& t) { return t.GetLineweightTableIterator(); }
};

struct PatternTables : SimpleInfos<DB::ExportPatternInfoProxy> {
    using Table = DB::ExportPatternTableProxy;
    using Iterator = DB::ExportPatternTableIteratorProxy;
    using Key = DB::ExportPatternKeyProxy;
    using Info = DB::ExportPatternInfoProxy;
    using NativeTable = ExportPatternTable;
    static constexpr std::u16string_view kTable = u"ExportPatternTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportPatternTableIteratorProxy";
    static constexpr std::u16string_view kLookup = u"GetExportPatternInfo";
    static const ValueClass<Key>& keyClass() { return patternKeyClass(); }
    static const ValueClass<Info>& infoClass() { return patternInfoClass(); }
    static Value readInfo(const Info& info) { return infoClass().get(info); }
    static Info lookup(const Table& t, const Key& k) { return t.GetExportPatternInfo(k); }
    static Iterator iterator(const Table& t) { return t.GetPatternTableIterator(); }
};

} // namespace fuzz
