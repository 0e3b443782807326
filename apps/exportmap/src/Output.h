// The three ways `show` prints the tables, and how `lookup` prints one info.
#pragma once

#include <string>

#include <exportmap/MappingModel.h>

#include "StandardOutput.h"

namespace exportmap {

// Each table under its name and count, as aligned columns with a heading row.
void printColumns(StandardOutput& out, const MappingFile& tables);

// A name as a cell of a column: as it is, unless it is empty, has a space at either end,
// starts with a quote or holds a control or invisible character; then quoted as the mapping
// file format quotes it, invisible characters as escapes.
std::string cellText(std::string_view name);
// Columns a UTF-8 text takes on a terminal: one per character, two for East Asian wide
// characters, none for combining marks.
std::size_t displayWidth(std::string_view text);

// The info of one layer mapping, a field per line, in the file format's field names.
void printLayerInfo(StandardOutput& out, const LayerInfoValue& info);

} // namespace exportmap
