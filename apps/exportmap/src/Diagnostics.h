// How the tool reports faults of a mapping file: "FILE:LINE:COLUMN: error: MESSAGE".
#pragma once

#include <cstdio>
#include <exportmap/MappingReader.h>
#include <string_view>
#include <vector>

namespace exportmap {

void printDiagnostics(std::FILE* out, std::string_view fileName,
                      const std::vector<Diagnostic>& diagnostics);

} // namespace exportmap
