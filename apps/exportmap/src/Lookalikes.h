// Warnings for names a reader cannot tell apart: keys of one table that differ only by
// Unicode normalisation, invisible characters or spaces, and names that hold bidirectional
// controls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <exportmap/MappingModel.h>

namespace exportmap {

struct Warning {
    int line = 0;
    std::string message;
};

// What a reader sees of a name: its NFC form without invisible characters, each run of
// spaces of any kind one U+0020, none at either end.
std::string visibleForm(std::string_view name);

// The warnings of a file's mappings, in line order.
std::vector<Warning> lookalikeWarnings(const MappingFile& mappings);

} // namespace exportmap
