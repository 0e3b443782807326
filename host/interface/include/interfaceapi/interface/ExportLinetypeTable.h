// The linetype family of export mapping classes: key, info, table and table iterator.
#pragma once

#include <interfaceapi/interface/detail/ExportTable.h>
#include <interfaceapi/interface/detail/NativeObject.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Owner.h>
#include <interfaceapi/utility/ReferenceableClass.h>

class ExportLinetypeKey;
class ExportLinetypeInfo;
class ExportLinetypeTable;
class ExportLinetypeTableIterator;

namespace interface_detail {
struct LinetypeFamily {
    using Key = ExportLinetypeKey;
    using Info = ExportLinetypeInfo;
    using Table = ExportLinetypeTable;
    using Iterator = ExportLinetypeTableIterator;
};
} // namespace interface_detail

// The product's linetype being mapped, by its original name.
class ExportLinetypeKey : public interface_detail::ExportValue<ExportLinetypeKey, AString> {
public:
    ExportLinetypeKey();
    explicit ExportLinetypeKey(const AString& originalLinetypeName);
    ExportLinetypeKey(const ExportLinetypeKey& other);
    ~ExportLinetypeKey() override;

    AString getOriginalLinetypeName() const;
    void setOriginalLinetypeName(AString originalLinetypeName);

    // Orders by name, UTF-16 code unit by code unit, case-sensitively.
    bool operator<(const ExportLinetypeKey& other) const noexcept;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

// The linetype name written to the export for a key.
class ExportLinetypeInfo : public interface_detail::ExportValue<ExportLinetypeInfo, AString> {
public:
    ExportLinetypeInfo();
    explicit ExportLinetypeInfo(const AString& destinationLinetypeName);
    ExportLinetypeInfo(const ExportLinetypeInfo& other);
    ~ExportLinetypeInfo() override;

    AString getDestinationLinetypeName() const;
    void setDestinationLinetypeName(AString destinationLinetypeName);

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

class ExportLinetypeTableIterator
    : public interface_detail::ExportTableIterator<interface_detail::LinetypeFamily> {
public:
    using ExportTableIterator::ExportTableIterator;
};

class ExportLinetypeTable : public interface_detail::ExportTable<interface_detail::LinetypeFamily>,
                            public ARuntimeClassOf<ExportLinetypeTable, AObject>,
                            public ReferenceableClass {
public:
    ExportLinetypeTable();
    ~ExportLinetypeTable() override;

    // A copy of the info mapped to a key equal to `key`; empty when there is none.
    OwnerReturn<ExportLinetypeInfo> getExportLinetypeInfo(const ExportLinetypeKey& key) const;
    // An iterator standing before the first mapping.
    ExportLinetypeTableIterator getExportLinetypeTableIterator() const;

    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};

extern template class interface_detail::NativeValue<ExportLinetypeKey>;
extern template class interface_detail::NativeValue<ExportLinetypeInfo>;
extern template class interface_detail::ExportValue<ExportLinetypeKey, AString>;
extern template class interface_detail::ExportValue<ExportLinetypeInfo, AString>;
extern template class interface_detail::ExportTableIterator<interface_detail::LinetypeFamily>;
extern template class interface_detail::ExportTable<interface_detail::LinetypeFamily>;
