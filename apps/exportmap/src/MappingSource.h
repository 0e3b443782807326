// The mapping file a command works on: read from disk or standard input, or the bundled
// example.
#pragma once

#include <optional>
#include <string>

#include <exportmap/MappingModel.h>
#include <exportmap/MappingReader.h>

#include "ProgressLine.h"

namespace exportmap {

// What messages call standard input, named "-" on the command line.
inline constexpr std::string_view kStandardInputName = "<stdin>";

struct MappingSource {
    std::string name; // as messages name it
    MappingFile mappings;
};

// Reads the file ("-": standard input; none: the bundled example), with a progress line on a
// terminal when that takes a while. Gives the mappings and the faults; nothing is printed.
struct SourceReading {
    std::string name;
    ReadResult result;
};
SourceReading readSourceFile(const std::optional<std::string>& file, ProgressLine& progress);

// Reads the file as readSourceFile does. A malformed file has its faults printed on stderr
// and gives nothing.
std::optional<MappingSource> readSource(const std::optional<std::string>& file,
                                        ProgressLine& progress);

} // namespace exportmap
