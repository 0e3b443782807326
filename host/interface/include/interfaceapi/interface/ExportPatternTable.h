// The pattern family of export mapping classes: key, info, table and table iterator.
#pragma once

#include <interfaceapi/interface/Enumerations.h>
#include <interfaceapi/interface/detail/ExportTable.h>
#include <interfaceapi/interface/detail/NativeObject.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Owner.h>
#include <interfaceapi/utility/ReferenceableClass.h>

class ExportPatternKey;
class ExportPatternInfo;
class ExportPatternTable;
class ExportPatternTableIterator;

namespace interface_detail {
struct PatternFamily {
    using Key = ExportPatternKey;
    using Info = ExportPatternInfo;
    using Table = ExportPatternTable;
    using Iterator = ExportPatternTableIterator;
};
} // namespace interface_detail

// The product's fill pattern being mapped, by its target kind and name.
class ExportPatternKey : public interface_detail::ExportObject<ExportPatternKey> {
public:
    ExportPatternKey();
    ExportPatternKey(FillPatternTarget::Enum originalFillPatternType,
                     const AString& originalFillPatternName);
    ExportPatternKey(const ExportPatternKey& other);
    ~ExportPatternKey() override;

    FillPatternTarget::Enum getOriginalFillPatternType() const;
    void setOriginalFillPatternType(FillPatternTarget::Enum originalFillPatternType);
    AString getOriginalFillPatternName() const;
    void setOriginalFillPatternName(AString originalFillPatternName);

    // Orders by target kind (by number), then by name, UTF-16 code unit by code unit,
    // case-sensitively.
    bool operator<(const ExportPatternKey& other) const noexcept;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;

private:
    FillPatternTarget::Enum m_type;
    AString m_name;
};

// The pattern name written to the export for a key.
class ExportPatternInfo : public interface_detail::ExportValue<ExportPatternInfo, AString> {
public:
    ExportPatternInfo();
    explicit ExportPatternInfo(const AString& destinationPatternName);
    ExportPatternInfo(const ExportPatternInfo& other);
    ~ExportPatternInfo() override;

    AString getDestinationPatternName() const;
    void setDestinationPatternName(AString destinationPatternName);

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

class ExportPatternTableIterator
    : public interface_detail::ExportTableIterator<interface_detail::PatternFamily> {
public:
    using ExportTableIterator::ExportTableIterator;
};

class ExportPatternTable : public interface_detail::ExportTable<interface_detail::PatternFamily>,
                           public ARuntimeClassOf<ExportPatternTable, AObject>,
                           public ReferenceableClass {
public:
    ExportPatternTable();
    ~ExportPatternTable() override;

    // A copy of the info mapped to a key equal to `key`; empty when there is none.
    OwnerReturn<ExportPatternInfo> getExportPatternInfo(const ExportPatternKey& key) const;
    // An iterator standing before the first mapping.
    ExportPatternTableIterator getExportPatternTableIterator() const;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

extern template class interface_detail::NativeValue<ExportPatternKey>;
extern template class interface_detail::NativeValue<ExportPatternInfo>;
extern template class interface_detail::ExportValue<ExportPatternInfo, AString>;
extern template class interface_detail::ExportTableIterator<interface_detail::PatternFamily>;
extern template class interface_detail::ExportTable<interface_detail::PatternFamily>;
