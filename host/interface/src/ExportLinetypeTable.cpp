// The linetype family: key, info, table and iterator.
#include <interfaceapi/interface/ExportLinetypeTable.h>

#include "ExportTableImpl.h"
#include "NativeObjectImpl.h"

// Maps original linetype names to destination names through a key, an info and a table built on
// the shared templates. Key and info put named accessors and a runtime class over ExportValue, and
// the table forwards to lookupInfo() and makeIterator(). Instantiating the templates here gives
// code to members that their header only declares, such as copy() and value().
template class interface_detail::NativeValue<ExportLinetypeKey>;
template class interface_detail::NativeValue<ExportLinetypeInfo>;
template class interface_detail::ExportValue<ExportLinetypeKey, AString>;
template class interface_detail::ExportValue<ExportLinetypeInfo, AString>;
template class interface_detail::ExportTableIterator<interface_detail::LinetypeFamily>;
template class interface_detail::ExportTable<interface_detail::LinetypeFamily>;

// Defaults: the empty name.
ExportLinetypeKey::ExportLinetypeKey() = default;
ExportLinetypeKey::ExportLinetypeKey(const AString& originalLinetypeName)
    : ExportValue(originalLinetypeName) {}
// The counting base treats a copy as a new object, so each copy adds one to the live count and its
// destructor takes one away.
ExportLinetypeKey::ExportLinetypeKey(const ExportLinetypeKey& other) = default;
ExportLinetypeKey::~ExportLinetypeKey() = default;

AString ExportLinetypeKey::getOriginalLinetypeName() const {
    return value();
}
// Takes the string by value and moves it on, so a caller's temporary can reach the stored value
// without another copy.
void ExportLinetypeKey::setOriginalLinetypeName(AString originalLinetypeName) {
    setValue(std::move(originalLinetypeName));
}

// Reads the stored names without a native call, so ordering keys neither adds to call counts nor
// sets off an armed failure.
bool ExportLinetypeKey::operator<(const ExportLinetypeKey& other) const noexcept {
    return storedValue() < other.storedValue();
}

const ARuntimeClass* ExportLinetypeKey::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportLinetypeKey", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportLinetypeInfo::ExportLinetypeInfo() = default;
ExportLinetypeInfo::ExportLinetypeInfo(const AString& destinationLinetypeName)
    : ExportValue(destinationLinetypeName) {}
ExportLinetypeInfo::ExportLinetypeInfo(const ExportLinetypeInfo& other) = default;
ExportLinetypeInfo::~ExportLinetypeInfo() = default;

AString ExportLinetypeInfo::getDestinationLinetypeName() const {
    return value();
}
void ExportLinetypeInfo::setDestinationLinetypeName(AString destinationLinetypeName) {
    setValue(std::move(destinationLinetypeName));
}

// The local static is initialised once even if several threads race to the first call, and they
// all get its one address.
const ARuntimeClass* ExportLinetypeInfo::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportLinetypeInfo", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportLinetypeTable::ExportLinetypeTable() = default;
ExportLinetypeTable::~ExportLinetypeTable() = default;

OwnerReturn<ExportLinetypeInfo>
ExportLinetypeTable::getExportLinetypeInfo(const ExportLinetypeKey& key) const {
    return lookupInfo(key);
}

ExportLinetypeTableIterator ExportLinetypeTable::getExportLinetypeTableIterator() const {
    return makeIterator();
}

const ARuntimeClass* ExportLinetypeTable::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportLinetypeTable", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}
