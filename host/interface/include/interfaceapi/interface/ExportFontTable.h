// The font family of export mapping classes: key, info, table and table iterator.
#pragma once

#include <interfaceapi/interface/detail/ExportTable.h>
#include <interfaceapi/interface/detail/NativeObject.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Owner.h>
#include <interfaceapi/utility/ReferenceableClass.h>

class ExportFontKey;
class ExportFontInfo;
class ExportFontTable;
class ExportFontTableIterator;

namespace interface_detail {
struct FontFamily {
    using Key = ExportFontKey;
    using Info = ExportFontInfo;
    using Table = ExportFontTable;
    using Iterator = ExportFontTableIterator;
};
} // namespace interface_detail

// The product's font being mapped, by its original name.
class ExportFontKey : public interface_detail::ExportValue<ExportFontKey, AString> {
public:
    ExportFontKey();
    explicit ExportFontKey(const AString& originalFontName);
    ExportFontKey(const ExportFontKey& other);
    ~ExportFontKey() override;

    AString getOriginalFontName() const;
    void setOriginalFontName(AString originalFontName);

    // Orders by name, UTF-16 code unit by code unit, case-sensitively.
    bool operator<(const ExportFontKey& other) const noexcept;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

// The font name written to the export for a key.
class ExportFontInfo : public interface_detail::ExportValue<ExportFontInfo, AString> {
public:
    ExportFontInfo();
    explicit ExportFontInfo(const AString& destinationFontName);
    ExportFontInfo(const ExportFontInfo& other);
    ~ExportFontInfo() override;

    AString getDestinationFontName() const;
    void setDestinationFontName(AString destinationFontName);

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

class ExportFontTableIterator
    : public interface_detail::ExportTableIterator<interface_detail::FontFamily> {
public:
    using ExportTableIterator::ExportTableIterator;
};

class ExportFontTable : public interface_detail::ExportTable<interface_detail::FontFamily>,
                        public ARuntimeClassOf<ExportFontTable, AObject>,
                        public ReferenceableClass {
public:
    ExportFontTable();
    ~ExportFontTable() override;

    // A copy of the info mapped to a key equal to `key`; empty when there is none.
    OwnerReturn<ExportFontInfo> getExportFontInfo(const ExportFontKey& key) const;
    // An iterator standing before the first mapping.
    ExportFontTableIterator getExportFontTableIterator() const;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

extern template class interface_detail::NativeValue<ExportFontKey>;
extern template class interface_detail::NativeValue<ExportFontInfo>;
extern template class interface_detail::ExportValue<ExportFontKey, AString>;
extern template class interface_detail::ExportValue<ExportFontInfo, AString>;
extern template class interface_detail::ExportTableIterator<interface_detail::FontFamily>;
extern template class interface_detail::ExportTable<interface_detail::FontFamily>;
