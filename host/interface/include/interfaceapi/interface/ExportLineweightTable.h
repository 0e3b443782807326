// The lineweight family of export mapping classes: key, info, table and table iterator.
#pragma once

#include <cstdint>

#include <interfaceapi/interface/detail/ExportTable.h>
#include <interfaceapi/interface/detail/NativeObject.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Owner.h>
#include <interfaceapi/utility/ReferenceableClass.h>

class ExportLineweightKey;
class ExportLineweightInfo;
class ExportLineweightTable;
class ExportLineweightTableIterator;

namespace interface_detail {
struct LineweightFamily {
    using Key = ExportLineweightKey;
    using Info = ExportLineweightInfo;
    using Table = ExportLineweightTable;
    using Iterator = ExportLineweightTableIterator;
};
} // namespace interface_detail

// The product's lineweight being mapped, by its number.
class ExportLineweightKey : public interface_detail::ExportValue<ExportLineweightKey, int32_t> {
public:
    ExportLineweightKey();
    explicit ExportLineweightKey(const int32_t& originalLineweight);
    ExportLineweightKey(const ExportLineweightKey& other);
    ~ExportLineweightKey() override;

    int32_t getOriginalLineweight() const;
    void setOriginalLineweight(int32_t originalLineweight);

    // Orders by number.
    bool operator<(const ExportLineweightKey& other) const noexcept;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

// The lineweight name written to the export for a key.
class ExportLineweightInfo : public interface_detail::ExportValue<ExportLineweightInfo, AString> {
public:
    ExportLineweightInfo();
    explicit ExportLineweightInfo(const AString& destinationLineweightName);
    ExportLineweightInfo(const ExportLineweightInfo& other);
    ~ExportLineweightInfo() override;

    AString getDestinationLineweightName() const;
    void setDestinationLineweightName(AString destinationLineweightName);

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

class ExportLineweightTableIterator
    : public interface_detail::ExportTableIterator<interface_detail::LineweightFamily> {
public:
    using ExportTableIterator::ExportTableIterator;
};

class ExportLineweightTable
    : public interface_detail::ExportTable<interface_detail::LineweightFamily>,
      public ARuntimeClassOf<ExportLineweightTable, AObject>,
      public ReferenceableClass {
public:
    ExportLineweightTable();
    ~ExportLineweightTable() override;

    // A copy of the info mapped to a key equal to `key`; empty when there is none.
    OwnerReturn<ExportLineweightInfo> getExportLineweightInfo(const ExportLineweightKey& key) const;
    // An iterator standing before the first mapping.
    ExportLineweightTableIterator getExportLineweightTableIterator() const;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

extern template class interface_detail::NativeValue<ExportLineweightKey>;
extern template class interface_detail::NativeValue<ExportLineweightInfo>;
extern template class interface_detail::ExportValue<ExportLineweightKey, int32_t>;
extern template class interface_detail::ExportValue<ExportLineweightInfo, AString>;
extern template class interface_detail::ExportTableIterator<interface_detail::LineweightFamily>;
extern template class interface_detail::ExportTable<interface_detail::LineweightFamily>;
