// ExportLayerTable and its iterator.
#include <interfaceapi/interface/ExportLayerTable.h>

#include "ExportTableImpl.h"

// Instantiates the shared table and iterator templates for the layer family and forwards the
// layer-named lookup and iteration to them.
template class interface_detail::ExportTableIterator<interface_detail::LayerFamily>;
template class interface_detail::ExportTable<interface_detail::LayerFamily>;

ExportLayerTable::ExportLayerTable() = default;
ExportLayerTable::~ExportLayerTable() = default;

// The info comes back in an OwnerReturn rather than as a reference into the table.
OwnerReturn<ExportLayerInfo> ExportLayerTable::getExportLayerInfo(const ExportLayerKey& key) const {
    return lookupInfo(key);
}

ExportLayerTableIterator ExportLayerTable::getExportLayerTableIterator() const {
    return makeIterator();
}
