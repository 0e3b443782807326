/*
 * Prints one line per diagnostic to the given stream, in the order of the list.
 */
#include "Diagnostics.h"

#include <fmt/core.h>

#include "StandardOutput.h"

namespace exportmap {

void printDiagnostics(std::FILE* out, std::string_view fileName,
                      const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.line == 0) {
            printUnchecked(out, "{}: error: {}\n", fileName, d.message);
        } else {
            printUnchecked(out, "{}:{}:{}: error: {}\n", fileName, d.line, d.column, d.message);
        }
    }
}

} // namespace exportmap
