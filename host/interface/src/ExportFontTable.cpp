// The font family: key, info, table and iterator.
#include <interfaceapi/interface/ExportFontTable.h>

#include "ExportTableImpl.h"
#include "NativeObjectImpl.h"

// Implements the font name mapping as thin classes over shared templates: a key and an info each
// hold one string, and the table maps copies of keys to copies of infos. The explicit
// instantiations give the template members a home in this translation unit. Named accessors
// forward to value() and setValue(), lookups to lookupInfo() and makeIterator(), so counting and
// iterator validity are handled in the templates.
template class interface_detail::NativeValue<ExportFontKey>;
template class interface_detail::NativeValue<ExportFontInfo>;
template class interface_detail::ExportValue<ExportFontKey, AString>;
template class interface_detail::ExportValue<ExportFontInfo, AString>;
template class interface_detail::ExportTableIterator<interface_detail::FontFamily>;
template class interface_detail::ExportTable<interface_detail::FontFamily>;

// Defaults: the empty name.
ExportFontKey::ExportFontKey() = default;
ExportFontKey::ExportFontKey(const AString& originalFontName)
    : ExportValue(originalFontName) {}
ExportFontKey::ExportFontKey(const ExportFontKey& other) = default;
ExportFontKey::~ExportFontKey() = default;

AString ExportFontKey::getOriginalFontName() const {
    return value();
}
void ExportFontKey::setOriginalFontName(AString originalFontName) {
    setValue(std::move(originalFontName));
}

// Uses storedValue() because value() is a native call, which an armed failure can make throw, and
// an exception leaving this noexcept operator would terminate the process.
bool ExportFontKey::operator<(const ExportFontKey& other) const noexcept {
    return storedValue() < other.storedValue();
}

const ARuntimeClass* ExportFontKey::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportFontKey", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportFontInfo::ExportFontInfo() = default;
ExportFontInfo::ExportFontInfo(const AString& destinationFontName)
    : ExportValue(destinationFontName) {}
ExportFontInfo::ExportFontInfo(const ExportFontInfo& other) = default;
ExportFontInfo::~ExportFontInfo() = default;

AString ExportFontInfo::getDestinationFontName() const {
    return value();
}
void ExportFontInfo::setDestinationFontName(AString destinationFontName) {
    setValue(std::move(destinationFontName));
}

const ARuntimeClass* ExportFontInfo::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportFontInfo", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

ExportFontTable::ExportFontTable() = default;
ExportFontTable::~ExportFontTable() = default;

// The caller gets its own copy, so editing it leaves the table unchanged until add() is called
// with the same key.
OwnerReturn<ExportFontInfo> ExportFontTable::getExportFontInfo(const ExportFontKey& key) const {
    return lookupInfo(key);
}

// Collect changes during a walk and apply them afterwards, since changing the table ends this
// iterator.
ExportFontTableIterator ExportFontTable::getExportFontTableIterator() const {
    return makeIterator();
}

const ARuntimeClass* ExportFontTable::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"ExportFontTable", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}
