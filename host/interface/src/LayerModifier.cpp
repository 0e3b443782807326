// LayerModifier: a modifier type and its separator.
#include <interfaceapi/interface/ExportLayerTable.h>

#include "NativeObjectImpl.h"

// Emits copy(), whose body is in NativeObjectImpl.h, for this class; it clones through the copy
// constructor below.
template class interface_detail::NativeValue<LayerModifier>;

// Defaults: the unknown type, the empty separator.
LayerModifier::LayerModifier()
    : m_type(ModifierType::UnknownType) {}
LayerModifier::LayerModifier(ModifierType::Enum modifierType, const AString& separator)
    : m_type(modifierType)
    , m_separator(separator) {}
LayerModifier::LayerModifier(const LayerModifier& other) = default;
LayerModifier::~LayerModifier() = default;

ModifierType::Enum LayerModifier::getModifierType() const {
    const interface_detail::NativeCallScope call;
    return m_type;
}

void LayerModifier::setModifierType(ModifierType::Enum modifierType) {
    const interface_detail::NativeCallScope call;
    m_type = modifierType;
}

AString LayerModifier::getSeparator() const {
    const interface_detail::NativeCallScope call;
    return m_separator;
}

// The by-value parameter is already built when the scope opens, and the member is assigned last,
// so a failure fired by the scope leaves the old separator in place.
void LayerModifier::setSeparator(AString separator) {
    const interface_detail::NativeCallScope call;
    m_separator = std::move(separator);
}

// Opens no call scope: a comparison is not counted, and an armed failure thrown here would end the
// program because of noexcept.
bool LayerModifier::operator==(const LayerModifier& other) const noexcept {
    return m_type == other.m_type && m_separator == other.m_separator;
}
