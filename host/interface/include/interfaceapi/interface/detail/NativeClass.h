// The native classes of the export mapping library, numbered.
#pragma once

// Gives the library's native classes consecutive numbers and lets templates turn a C++ type into
// its number at compile time. Forward declarations suffice because the classes serve here only as
// template arguments, so the class headers can include this one without a cycle. A new class needs
// three matching entries: a declaration, an enumerator and a NativeClassOf specialisation.
class ExportFontKey;
class ExportFontInfo;
class ExportFontTable;
class ExportFontTableIterator;
class ExportLinetypeKey;
class ExportLinetypeInfo;
class ExportLinetypeTable;
class ExportLinetypeTableIterator;
class ExportLineweightKey;
class ExportLineweightInfo;
class ExportLineweightTable;
class ExportLineweightTableIterator;
class ExportPatternKey;
class ExportPatternInfo;
class ExportPatternTable;
class ExportPatternTableIterator;
class ExportLayerKey;
class ExportLayerInfo;
class ExportLayerTable;
class ExportLayerTableIterator;
class LayerModifier;

namespace interface_detail {

// Every native class of the library, numbered: each object's first base reports its
// constructions and destructions by this number (NativeObject.h), and the library keeps one
// live-instance counter per class.
enum class NativeClass : int {
    // No enumerator sets its own value, so numbering starts at 0 and has no gaps; inserting one in
    // the middle shifts the numbers of those after it.
    ExportFontKey,
    ExportFontInfo,
    ExportFontTable,
    ExportFontTableIterator,
    ExportLinetypeKey,
    ExportLinetypeInfo,
    ExportLinetypeTable,
    ExportLinetypeTableIterator,
    ExportLineweightKey,
    ExportLineweightInfo,
    ExportLineweightTable,
    ExportLineweightTableIterator,
    ExportPatternKey,
    ExportPatternInfo,
    ExportPatternTable,
    ExportPatternTableIterator,
    ExportLayerKey,
    ExportLayerInfo,
    ExportLayerTable,
    ExportLayerTableIterator,
    // Has to stay last, because the class count is derived from it.
    LayerModifier,
};
// LayerModifier is 20, so the count is 21 and the numbers 0 to 20 can index an array of this size.
// An enumerator placed after LayerModifier would fall outside it.
inline constexpr int kNativeClassCount = static_cast<int>(NativeClass::LayerModifier) + 1;

// NativeClassOf<T>::value is the number of class T.
template <class T>
struct NativeClassOf;

// Base that supplies the value to each specialisation below. The primary NativeClassOf has no
// definition, so asking for the number of an unlisted class fails to compile.
template <NativeClass C>
struct NativeClassConstant {
    static constexpr NativeClass value = C;
};

// clang-format off
template <> struct NativeClassOf<ExportFontKey> : NativeClassConstant<NativeClass::ExportFontKey> {};
// Specialisations match the exact type: a const-qualified or derived type does not pick up the
// number listed here.
template <> struct NativeClassOf<ExportFontInfo> : NativeClassConstant<NativeClass::ExportFontInfo> {};
template <> struct NativeClassOf<ExportFontTable> : NativeClassConstant<NativeClass::ExportFontTable> {};
template <> struct NativeClassOf<ExportFontTableIterator> : NativeClassConstant<NativeClass::ExportFontTableIterator> {};
template <> struct NativeClassOf<ExportLinetypeKey> : NativeClassConstant<NativeClass::ExportLinetypeKey> {};
template <> struct NativeClassOf<ExportLinetypeInfo> : NativeClassConstant<NativeClass::ExportLinetypeInfo> {};
template <> struct NativeClassOf<ExportLinetypeTable> : NativeClassConstant<NativeClass::ExportLinetypeTable> {};
template <> struct NativeClassOf<ExportLinetypeTableIterator> : NativeClassConstant<NativeClass::ExportLinetypeTableIterator> {};
template <> struct NativeClassOf<ExportLineweightKey> : NativeClassConstant<NativeClass::ExportLineweightKey> {};
template <> struct NativeClassOf<ExportLineweightInfo> : NativeClassConstant<NativeClass::ExportLineweightInfo> {};
template <> struct NativeClassOf<ExportLineweightTable> : NativeClassConstant<NativeClass::ExportLineweightTable> {};
template <> struct NativeClassOf<ExportLineweightTableIterator> : NativeClassConstant<NativeClass::ExportLineweightTableIterator> {};
template <> struct NativeClassOf<ExportPatternKey> : NativeClassConstant<NativeClass::ExportPatternKey> {};
template <> struct NativeClassOf<ExportPatternInfo> : NativeClassConstant<NativeClass::ExportPatternInfo> {};
template <> struct NativeClassOf<ExportPatternTable> : NativeClassConstant<NativeClass::ExportPatternTable> {};
template <> struct NativeClassOf<ExportPatternTableIterator> : NativeClassConstant<NativeClass::ExportPatternTableIterator> {};
// The enumerator named in the base decides the number, not the position of the line, so both names
// on a line must agree; a mismatched pair would still compile.
template <> struct NativeClassOf<ExportLayerKey> : NativeClassConstant<NativeClass::ExportLayerKey> {};
template <> struct NativeClassOf<ExportLayerInfo> : NativeClassConstant<NativeClass::ExportLayerInfo> {};
template <> struct NativeClassOf<ExportLayerTable> : NativeClassConstant<NativeClass::ExportLayerTable> {};
template <> struct NativeClassOf<ExportLayerTableIterator> : NativeClassConstant<NativeClass::ExportLayerTableIterator> {};
template <> struct NativeClassOf<LayerModifier> : NativeClassConstant<NativeClass::LayerModifier> {};
// clang-format on

} // namespace interface_detail
