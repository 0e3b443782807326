// The layer family of export mapping classes: layer modifier, key, info, table and iterator.
#pragma once

#include <cstdint>

#include <interfaceapi/interface/Enumerations.h>
#include <interfaceapi/interface/detail/ExportTable.h>
#include <interfaceapi/interface/detail/NativeObject.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/Owner.h>

class LayerModifier;
class ExportLayerKey;
class ExportLayerInfo;
class ExportLayerTable;
class ExportLayerTableIterator;

namespace interface_detail {
class NativeCallScope;

struct LayerFamily {
    using Key = ExportLayerKey;
    using Info = ExportLayerInfo;
    using Table = ExportLayerTable;
    using Iterator = ExportLayerTableIterator;
};
} // namespace interface_detail

// One modifier of a layer name: the kind of item it stands for and its separator.
// Bitwise relocatable, so arrays of modifiers move as raw bytes.
class LayerModifier : public interface_detail::NativeValue<LayerModifier> {
public:
    LayerModifier();
    LayerModifier(ModifierType::Enum modifierType, const AString& separator);
    LayerModifier(const LayerModifier& other);
    ~LayerModifier();

    ModifierType::Enum getModifierType() const;
    void setModifierType(ModifierType::Enum modifierType);
    AString getSeparator() const;
    void setSeparator(AString separator);

    // Equal type and equal separator (UTF-16 code units, case-sensitive).
    bool operator==(const LayerModifier& other) const noexcept;

private:
    ModifierType::Enum m_type;
    AString m_separator;
};

// The product's items a layer mapping applies to: category, subcategory and special type.
class ExportLayerKey : public interface_detail::NativeValue<ExportLayerKey> {
public:
    ExportLayerKey();
    ExportLayerKey(const AString& categoryName, const AString& subCategoryName,
                   SpecialType::Enum specialType);
    ExportLayerKey(const ExportLayerKey& other);
    ~ExportLayerKey();

    AString getCategoryName() const;
    void setCategoryName(AString categoryName);
    AString getSubCategoryName() const;
    void setSubCategoryName(AString subCategoryName);
    SpecialType::Enum getSpecialType() const;
    void setSpecialType(SpecialType::Enum specialType);

    // Orders by category name, then subcategory name (UTF-16 code unit by code unit,
    // case-sensitively), then special type (by number).
    bool operator<(const ExportLayerKey& other) const noexcept;

private:
    AString m_categoryName;
    AString m_subCategoryName;
    SpecialType::Enum m_specialType;
};

// How the items of a layer key are written: names, colours, category type and two separate
// ordered lists of modifiers, one for the layer and one for the cut layer.
class ExportLayerInfo : public interface_detail::NativeValue<ExportLayerInfo> {
public:
    ExportLayerInfo();
    ExportLayerInfo(const ExportLayerInfo& other);
    ~ExportLayerInfo();

    LayerCategoryType::Enum getCategoryType() const;
    void setCategoryType(LayerCategoryType::Enum categoryType);
    AString getColorName() const;
    void setColorName(AString colorName);
    AString getLayerName() const;
    void setLayerName(AString layerName);
    AString getCutLayerName() const;
    void setCutLayerName(AString cutLayerName);
    int32_t getColorNumber() const;
    void setColorNumber(int32_t colorNumber);
    int32_t getCutColorNumber() const;
    void setCutColorNumber(int32_t cutColorNumber);

    // Appends a copy at the end of the list.
    void addLayerModifier(const LayerModifier& layerModifier);
    // Removes the first modifier equal to the given one; none equal is no change.
    void removeLayerModifier(const LayerModifier& layerModifier);
    void clearLayerModifiers();
    // Copies of the list, in list order.
    ArrReturn<LayerModifier> getLayerModifiers() const;
    // Replaces the list by copies of the given modifiers, in order.
    void setLayerModifiers(const Arr<LayerModifier>& layerModifiers);

    void addCutLayerModifier(const LayerModifier& layerModifier);
    void removeCutLayerModifier(const LayerModifier& layerModifier);
    void clearCutLayerModifiers();
    ArrReturn<LayerModifier> getCutLayerModifiers() const;
    void setCutLayerModifiers(const Arr<LayerModifier>& cutLayerModifiers);

private:
    // The copy constructor's work, done inside one native call frame so that the copies of
    // the modifiers belong to it.
    ExportLayerInfo(const ExportLayerInfo& other, const interface_detail::NativeCallScope&);

    LayerCategoryType::Enum m_categoryType;
    AString m_colorName;
    AString m_layerName;
    AString m_cutLayerName;
    int32_t m_colorNumber;
    int32_t m_cutColorNumber;
    Arr<LayerModifier> m_layerModifiers;
    Arr<LayerModifier> m_cutLayerModifiers;
};

class ExportLayerTableIterator
    : public interface_detail::ExportTableIterator<interface_detail::LayerFamily> {
public:
    using ExportTableIterator::ExportTableIterator;
};

class ExportLayerTable : public interface_detail::ExportTable<interface_detail::LayerFamily> {
public:
    ExportLayerTable();
    ~ExportLayerTable();

    // A copy of the info mapped to a key equal to `key`; empty when there is none.
    OwnerReturn<ExportLayerInfo> getExportLayerInfo(const ExportLayerKey& key) const;
    // An iterator standing before the first mapping.
    ExportLayerTableIterator getExportLayerTableIterator() const;
};

extern template class interface_detail::NativeValue<LayerModifier>;
extern template class interface_detail::NativeValue<ExportLayerKey>;
extern template class interface_detail::NativeValue<ExportLayerInfo>;
extern template class interface_detail::ExportTableIterator<interface_detail::LayerFamily>;
extern template class interface_detail::ExportTable<interface_detail::LayerFamily>;
