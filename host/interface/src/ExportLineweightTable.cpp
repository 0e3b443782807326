// The lineweight family: key, info, table and iterator.
#include <interfaceapi/interface/ExportLineweightTable.h>

#include "ExportTableImpl.h"
#include "NativeObjectImpl.h"

// Maps an integer lineweight to a destination name: the key holds an int32_t, the info an AString.
// Both reuse ExportValue, so reads and writes go through value() and setValue() as native calls.
// The table hands lookup and iteration to the shared template.
template class interface_detail::NativeValue<ExportLineweightKey>;
template class interface_detail::NativeValue<ExportLineweightInfo>;
// ExportValue value-initialises its member, which is what makes a default int32_t key 0 rather
// than an indeterminate number.
template class interface_detail::ExportValue<ExportLineweightKey, int32_t>;
template class interface_detail::ExportValue<ExportLineweightInfo, AString>;
template class interface_detail::ExportTableIterator<interface_detail::LineweightFamily>;
template class interface_detail::ExportTable<interface_detail::LineweightFamily>;

// Defaults: lineweight 0, the empty name.
ExportLineweightKey::ExportLineweightKey() = default;
// No range is enforced: zero and negative weights are stored as given.
ExportLineweightKey::ExportLineweightKey(const int32_t& originalLineweight)
    : ExportValue(originalLineweight) {}
ExportLineweightKey::ExportLineweightKey(const ExportLineweightKey& other) = default;
ExportLineweightKey::~ExportLineweightKey() = default;

int32_t ExportLineweightKey::getOriginalLineweight() const {
    return value();
}
void ExportLineweightKey::setOriginalLineweight(int32_t originalLineweight) {
    setValue(originalLineweight);
}

// Plain signed integer order, so -1, 0 and 25 sort in that sequence. It reads storedValue()
// because value() is a native call, and an exception from it could not leave a noexcept function.
bool ExportLineweightKey::operator<(const ExportLineweightKey& other) const noexcept {
    return storedValue() < other.storedValue();
}

const ARuntimeClass* ExportLineweightKey::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportLineweightKey", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportLineweightInfo::ExportLineweightInfo() = default;
ExportLineweightInfo::ExportLineweightInfo(const AString& destinationLineweightName)
    : ExportValue(destinationLineweightName) {}
ExportLineweightInfo::ExportLineweightInfo(const ExportLineweightInfo& other) = default;
ExportLineweightInfo::~ExportLineweightInfo() = default;

AString ExportLineweightInfo::getDestinationLineweightName() const {
    return value();
}
void ExportLineweightInfo::setDestinationLineweightName(AString destinationLineweightName) {
    setValue(std::move(destinationLineweightName));
}

// AObject's class is fetched within the initializer, so the parent exists before this class refers
// to it, whatever the order of first use.
const ARuntimeClass* ExportLineweightInfo::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportLineweightInfo", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportLineweightTable::ExportLineweightTable() = default;
ExportLineweightTable::~ExportLineweightTable() = default;

OwnerReturn<ExportLineweightInfo>
ExportLineweightTable::getExportLineweightInfo(const ExportLineweightKey& key) const {
    return lookupInfo(key);
}

ExportLineweightTableIterator ExportLineweightTable::getExportLineweightTableIterator() const {
    return makeIterator();
}

const ARuntimeClass* ExportLineweightTable::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportLineweightTable", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}
