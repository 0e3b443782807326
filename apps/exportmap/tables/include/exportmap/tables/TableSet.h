// A table proxy per mapped family, in table order, as a host hands them to its callers: made
// from a mapping file's values and read back into them. The tables belong to the caller.
#pragma once

#include <tuple>

#include <exportmap/MappingModel.h>
#include <exportmap/tables/MappedFamilies.h>

namespace exportmap {

namespace detail {
template <class... Bridges>
using TableTuple = std::tuple<typename Bridges::Table...>;
} // namespace detail

using TableSet = MappedFamilies<detail::TableTuple>;

// New tables holding the file's mappings. The key and info proxies made for each mapping are
// disposed as soon as the table has its copies.
TableSet loadTables(const MappingFile& file);

// Every table's mappings in table order. The key and info proxies the walk hands out are
// disposed as each mapping is read; a layer info's modifier proxies are left to the collector.
MappingFile readTables(const TableSet& tables);

} // namespace exportmap
