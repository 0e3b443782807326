// ExportLayerKey: category, subcategory and special type of a layer mapping.
#include <interfaceapi/interface/ExportLayerTable.h>

#include "NativeObjectImpl.h"

// Identifies a layer mapping by category name, subcategory name and special type, and supplies the
// ordering that a table sorts and searches by. Each accessor runs inside a NativeCallScope, while
// the comparison reads the fields directly and so makes no native call.
template class interface_detail::NativeValue<ExportLayerKey>;

// Defaults: empty names, the default special type.
ExportLayerKey::ExportLayerKey()
    : m_specialType(SpecialType::Default) {}
ExportLayerKey::ExportLayerKey(const AString& categoryName, const AString& subCategoryName,
                               SpecialType::Enum specialType)
    : m_categoryName(categoryName)
    , m_subCategoryName(subCategoryName)
    , m_specialType(specialType) {}
// Memberwise copying needs no scope here: the base counts the one new object, and the members are
// just strings and an enum.
ExportLayerKey::ExportLayerKey(const ExportLayerKey& other) = default;
ExportLayerKey::~ExportLayerKey() = default;

AString ExportLayerKey::getCategoryName() const {
    const interface_detail::NativeCallScope call;
    return m_categoryName;
}

void ExportLayerKey::setCategoryName(AString categoryName) {
    const interface_detail::NativeCallScope call;
    m_categoryName = std::move(categoryName);
}

AString ExportLayerKey::getSubCategoryName() const {
    const interface_detail::NativeCallScope call;
    return m_subCategoryName;
}

void ExportLayerKey::setSubCategoryName(AString subCategoryName) {
    const interface_detail::NativeCallScope call;
    m_subCategoryName = std::move(subCategoryName);
}

SpecialType::Enum ExportLayerKey::getSpecialType() const {
    const interface_detail::NativeCallScope call;
    return m_specialType;
}

void ExportLayerKey::setSpecialType(SpecialType::Enum specialType) {
    const interface_detail::NativeCallScope call;
    m_specialType = specialType;
}

// A later field counts only when the earlier ones tie: ("Doors", "Z") sorts before ("Walls", "A")
// on category alone. Keys are equivalent to a table only if all three fields agree, so a new field
// that tells keys apart must be compared here too.
bool ExportLayerKey::operator<(const ExportLayerKey& other) const noexcept {
    if (const auto order = m_categoryName <=> other.m_categoryName; order != 0) {
        return order < 0;
    }
    if (const auto order = m_subCategoryName <=> other.m_subCategoryName; order != 0) {
        return order < 0;
    }
    return m_specialType < other.m_specialType;
}
