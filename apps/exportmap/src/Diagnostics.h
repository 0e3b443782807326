// How the tool reports faults of a mapping file: "FILE:LINE:COLUMN: error: MESSAGE".
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include <exportmap/MappingReader.h>

namespace exportmap {

void printDiagnostics(std::FILE* out, std::string_view fileName,
                      const std::vector<Diagnostic>& diagnostics);

} // namespace exportmap
