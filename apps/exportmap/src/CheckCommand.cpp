// exportmap check: every malformed line, with file, line and column.
#include "Commands.h"
#include "Diagnostics.h"
#include "ExitStatus.h"

#include <exportmap/MappingReader.h>
#include <fmt/core.h>

namespace exportmap {

int runCheck(const CheckRequest& request) {
    const ReadResult result = readMappingFile(request.file);
    if (!result.ok()) {
        printDiagnostics(stderr, request.file, result.diagnostics);
        fmt::print(stderr, "{}: {} malformed line{}\n", request.file, result.diagnostics.size(),
                   result.diagnostics.size() == 1 ? "" : "s");
        return kNotFoundOrInvalid;
    }
    const MappingFile& m = result.mappings;
    fmt::print("{}: well-formed, {} mappings (font {}, linetype {}, lineweight {}, pattern {}, "
               "layer {})\n",
               request.file, m.size(), m.fonts.size(), m.linetypes.size(), m.lineweights.size(),
               m.patterns.size(), m.layers.size());
    return kSuccess;
}

} // namespace exportmap
