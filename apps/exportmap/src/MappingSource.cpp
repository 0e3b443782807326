#include "MappingSource.h"

#include "BundledExample.h"
#include "Diagnostics.h"

#include <exportmap/MappingReader.h>
#include <fmt/core.h>

namespace exportmap {

std::optional<MappingSource> readSource(const std::optional<std::string>& file) {
    MappingSource source;
    ReadResult result;
    if (file) {
        source.name = *file;
        result = readMappingFile(*file);
    } else {
        source.name = std::string(bundledExampleName());
        result = readMappings(bundledExampleText());
    }
    if (!result.ok()) {
        printDiagnostics(stderr, source.name, result.diagnostics);
        // A fault of the file as a whole (missing, a directory, ...) is not a malformed line.
        if (result.diagnostics.front().line != 0) {
            fmt::print(stderr, "{}: {} malformed line{}\n", source.name, result.diagnostics.size(),
                       result.diagnostics.size() == 1 ? "" : "s");
        }
        return std::nullopt;
    }
    source.mappings = std::move(result.mappings);
    return source;
}

} // namespace exportmap
