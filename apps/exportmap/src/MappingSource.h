// The mapping file a command works on: read from disk, or the bundled example.
#pragma once

#include <exportmap/MappingModel.h>
#include <optional>
#include <string>

namespace exportmap {

struct MappingSource {
    std::string name; // as messages name it
    MappingFile mappings;
};

// Reads the file (none: the bundled example). A malformed file has its faults printed on
// stderr and gives nothing.
std::optional<MappingSource> readSource(const std::optional<std::string>& file);

} // namespace exportmap
