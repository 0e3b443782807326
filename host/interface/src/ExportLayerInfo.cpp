// ExportLayerInfo: names, colours, category type and the two modifier lists of a layer mapping.
#include <interfaceapi/interface/ExportLayerTable.h>

#include "NativeObjectImpl.h"

// Holds the export settings of one layer mapping as plain fields plus two independent modifier
// lists, one for the layer and one for its cut layer. Each accessor opens a NativeCallScope before
// touching the fields, so its work counts as one native call and an injected failure strikes
// before anything changes. Lists go in and out as copies, so callers never share elements with the
// object. Both lists go through the same two helpers, which open no scope and rely on the calling
// method for it.
template class interface_detail::NativeValue<ExportLayerInfo>;

namespace {

using ModifierList = Arr<LayerModifier>;

// The first modifier equal in type and separator goes; none equal leaves the list as it is.
void removeFirstEqual(ModifierList& list, const LayerModifier& modifier) noexcept {
    // Stops at the first match: removing A from [A, B, A] erases index 0 and leaves [B, A].
    // Returning at once matters, because erasing shifts the later elements and `modifier` may
    // itself refer to the erased one, so neither is read again.
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list[i] == modifier) {
            list.erase(i);
            return;
        }
    }
}

// Copies every element first, so a failure leaves the list as it was.
void replaceWithCopies(ModifierList& list, const ModifierList& modifiers) {
    // Taking the copies before the assignment also keeps the elements readable if both arguments
    // are the same array.
    ModifierList copies = modifiers.copy();
    list = std::move(copies);
}

} // namespace

// Defaults: unsorted category type, empty names, colour numbers 0, no modifiers.
ExportLayerInfo::ExportLayerInfo()
    : m_categoryType(LayerCategoryType::Unsorted)
    , m_colorNumber(0)
    , m_cutColorNumber(0) {}

// Delegates so that the temporary scope lives until the whole member-wise copy is done. Modifiers
// are counted native objects too, and without the scope each element copy would be a native call
// of its own: copying an info with two layer modifiers and one cut modifier is one call, not four.
// The instance counters still see every new object.
ExportLayerInfo::ExportLayerInfo(const ExportLayerInfo& other)
    : ExportLayerInfo(other, interface_detail::NativeCallScope{}) {}

ExportLayerInfo::ExportLayerInfo(const ExportLayerInfo& other,
                                 const interface_detail::NativeCallScope&)
    : NativeValue(other)
    , m_categoryType(other.m_categoryType)
    , m_colorName(other.m_colorName)
    , m_layerName(other.m_layerName)
    , m_cutLayerName(other.m_cutLayerName)
    , m_colorNumber(other.m_colorNumber)
    , m_cutColorNumber(other.m_cutColorNumber)
    , m_layerModifiers(other.m_layerModifiers.copy())
    , m_cutLayerModifiers(other.m_cutLayerModifiers.copy()) {}

ExportLayerInfo::~ExportLayerInfo() = default;

LayerCategoryType::Enum ExportLayerInfo::getCategoryType() const {
    const interface_detail::NativeCallScope call;
    return m_categoryType;
}

void ExportLayerInfo::setCategoryType(LayerCategoryType::Enum categoryType) {
    const interface_detail::NativeCallScope call;
    m_categoryType = categoryType;
}

AString ExportLayerInfo::getColorName() const {
    const interface_detail::NativeCallScope call;
    return m_colorName;
}

void ExportLayerInfo::setColorName(AString colorName) {
    const interface_detail::NativeCallScope call;
    m_colorName = std::move(colorName);
}

AString ExportLayerInfo::getLayerName() const {
    const interface_detail::NativeCallScope call;
    return m_layerName;
}

// The by-value parameter is filled before the scope opens, so a failure while copying the caller's
// string leaves the stored name untouched.
void ExportLayerInfo::setLayerName(AString layerName) {
    const interface_detail::NativeCallScope call;
    m_layerName = std::move(layerName);
}

AString ExportLayerInfo::getCutLayerName() const {
    const interface_detail::NativeCallScope call;
    return m_cutLayerName;
}

void ExportLayerInfo::setCutLayerName(AString cutLayerName) {
    const interface_detail::NativeCallScope call;
    m_cutLayerName = std::move(cutLayerName);
}

int32_t ExportLayerInfo::getColorNumber() const {
    const interface_detail::NativeCallScope call;
    return m_colorNumber;
}

// Stores the number as given, with no range check, and leaves the colour name alone; the two are
// not kept in step.
void ExportLayerInfo::setColorNumber(int32_t colorNumber) {
    const interface_detail::NativeCallScope call;
    m_colorNumber = colorNumber;
}

int32_t ExportLayerInfo::getCutColorNumber() const {
    const interface_detail::NativeCallScope call;
    return m_cutColorNumber;
}

void ExportLayerInfo::setCutColorNumber(int32_t cutColorNumber) {
    const interface_detail::NativeCallScope call;
    m_cutColorNumber = cutColorNumber;
}

// No search for an equal modifier is made first, so duplicates can build up, and each removal
// takes away just one of them.
void ExportLayerInfo::addLayerModifier(const LayerModifier& layerModifier) {
    const interface_detail::NativeCallScope call;
    m_layerModifiers.append(layerModifier);
}

void ExportLayerInfo::removeLayerModifier(const LayerModifier& layerModifier) {
    const interface_detail::NativeCallScope call;
    removeFirstEqual(m_layerModifiers, layerModifier);
}

void ExportLayerInfo::clearLayerModifiers() {
    const interface_detail::NativeCallScope call;
    m_layerModifiers.clear();
}

// Changing the returned array has no effect on this info; pass it to setLayerModifiers() to store
// the result.
ArrReturn<LayerModifier> ExportLayerInfo::getLayerModifiers() const {
    const interface_detail::NativeCallScope call;
    return ArrReturn<LayerModifier>(m_layerModifiers.copy());
}

void ExportLayerInfo::setLayerModifiers(const Arr<LayerModifier>& layerModifiers) {
    const interface_detail::NativeCallScope call;
    replaceWithCopies(m_layerModifiers, layerModifiers);
}

void ExportLayerInfo::addCutLayerModifier(const LayerModifier& layerModifier) {
    const interface_detail::NativeCallScope call;
    m_cutLayerModifiers.append(layerModifier);
}

void ExportLayerInfo::removeCutLayerModifier(const LayerModifier& layerModifier) {
    const interface_detail::NativeCallScope call;
    removeFirstEqual(m_cutLayerModifiers, layerModifier);
}

void ExportLayerInfo::clearCutLayerModifiers() {
    const interface_detail::NativeCallScope call;
    m_cutLayerModifiers.clear();
}

ArrReturn<LayerModifier> ExportLayerInfo::getCutLayerModifiers() const {
    const interface_detail::NativeCallScope call;
    return ArrReturn<LayerModifier>(m_cutLayerModifiers.copy());
}

// Replaces the whole cut list rather than adding to it, so an empty array clears it. The layer's
// own list is not touched.
void ExportLayerInfo::setCutLayerModifiers(const Arr<LayerModifier>& cutLayerModifiers) {
    const interface_detail::NativeCallScope call;
    replaceWithCopies(m_cutLayerModifiers, cutLayerModifiers);
}
