// The pattern family: key, info, table and iterator.
#include <interfaceapi/interface/ExportPatternTable.h>

#include "ExportTableImpl.h"
#include "NativeObjectImpl.h"

// Maps a fill pattern, identified by target type and name together, to a destination pattern name.
// The key holds two values, so it does without ExportValue and opens a NativeCallScope in each
// accessor itself; the info holds one string and leaves that to ExportValue. Lookup and iteration
// go through the shared table template.
template class interface_detail::NativeValue<ExportPatternKey>;
template class interface_detail::NativeValue<ExportPatternInfo>;
template class interface_detail::ExportValue<ExportPatternInfo, AString>;
template class interface_detail::ExportTableIterator<interface_detail::PatternFamily>;
template class interface_detail::ExportTable<interface_detail::PatternFamily>;

// Defaults: the drafting target, the empty name.
ExportPatternKey::ExportPatternKey()
    : m_type(FillPatternTarget::Drafting) {}
ExportPatternKey::ExportPatternKey(FillPatternTarget::Enum originalFillPatternType,
                                   const AString& originalFillPatternName)
    : m_type(originalFillPatternType)
    , m_name(originalFillPatternName) {}
ExportPatternKey::ExportPatternKey(const ExportPatternKey& other) = default;
ExportPatternKey::~ExportPatternKey() = default;

FillPatternTarget::Enum ExportPatternKey::getOriginalFillPatternType() const {
    const interface_detail::NativeCallScope call;
    return m_type;
}
// Type and name both take part in the ordering, so changing either moves the key's place in it. A
// key must not be altered while an ordered container holds it.
void ExportPatternKey::setOriginalFillPatternType(FillPatternTarget::Enum originalFillPatternType) {
    const interface_detail::NativeCallScope call;
    m_type = originalFillPatternType;
}
AString ExportPatternKey::getOriginalFillPatternName() const {
    const interface_detail::NativeCallScope call;
    return m_name;
}
// The scope comes first, so an armed failure throws with the old name still in place.
void ExportPatternKey::setOriginalFillPatternName(AString originalFillPatternName) {
    const interface_detail::NativeCallScope call;
    m_name = std::move(originalFillPatternName);
}

// The type decides first, and names are compared only within one type. The same name under two
// types therefore gives two distinct keys, ordered by the enum's numeric value.
bool ExportPatternKey::operator<(const ExportPatternKey& other) const noexcept {
    if (m_type != other.m_type) {
        return m_type < other.m_type;
    }
    // Equal names here give false in both directions, which marks the two keys as equivalent.
    return m_name < other.m_name;
}

const ARuntimeClass* ExportPatternKey::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportPatternKey", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportPatternInfo::ExportPatternInfo() = default;
ExportPatternInfo::ExportPatternInfo(const AString& destinationPatternName)
    : ExportValue(destinationPatternName) {}
ExportPatternInfo::ExportPatternInfo(const ExportPatternInfo& other) = default;
ExportPatternInfo::~ExportPatternInfo() = default;

AString ExportPatternInfo::getDestinationPatternName() const {
    return value();
}
void ExportPatternInfo::setDestinationPatternName(AString destinationPatternName) {
    setValue(std::move(destinationPatternName));
}

const ARuntimeClass* ExportPatternInfo::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportPatternInfo", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportPatternTable::ExportPatternTable() = default;
ExportPatternTable::~ExportPatternTable() = default;

OwnerReturn<ExportPatternInfo>
ExportPatternTable::getExportPatternInfo(const ExportPatternKey& key) const {
    return lookupInfo(key);
}

ExportPatternTableIterator ExportPatternTable::getExportPatternTableIterator() const {
    return makeIterator();
}

// Key, info and table have a static object each, with AObject's class as the parent of all three,
// so their runtime classes have distinct addresses.
const ARuntimeClass* ExportPatternTable::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportPatternTable", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}
