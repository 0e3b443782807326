/*
 * Turns a command's file argument into named mappings. readSourceFile() picks the input and keeps
 * faults in its result, for callers that report them themselves; readSource() builds on it, prints
 * the faults and reduces them to an empty optional. Both report through the caller's progress
 * line.
 */
#include "MappingSource.h"

#include <iostream>

#include <fmt/core.h>

#include "BundledExample.h"
#include "Diagnostics.h"
#include "StandardOutput.h"

namespace exportmap {

SourceReading readSourceFile(const std::optional<std::string>& file, ProgressLine& progress) {
    SourceReading reading;
    if (!file) {
        reading.name = std::string(bundledExampleName());
        reading.result = readMappings(bundledExampleText());
        return reading;
    }
    reading.name = *file == "-" ? std::string(kStandardInputName) : *file;
    const std::string what = "reading " + reading.name;
    const ReadProgress tell = [&](std::uintmax_t done, std::uintmax_t total) {
        progress.bytes(what, done, total);
    };
    reading.result =
        *file == "-" ? readMappingStream(std::cin, tell) : readMappingFile(*file, tell);
    return reading;
}

std::optional<MappingSource> readSource(const std::optional<std::string>& file,
                                        ProgressLine& progress) {
    SourceReading reading = readSourceFile(file, progress);
    const ReadResult& result = reading.result;
    if (!result.ok()) {
        // The diagnostics go to stderr too, and would otherwise continue the progress line.
        progress.clear();
        printDiagnostics(stderr, reading.name, result.diagnostics);
        // A fault of the file as a whole (missing, a directory, ...) is not a malformed line.
        if (result.diagnostics.front().line != 0) {
            printUnchecked(stderr, "{}: {} malformed line{}\n", reading.name,
                           result.diagnostics.size(), result.diagnostics.size() == 1 ? "" : "s");
        }
        return std::nullopt;
    }
    return MappingSource{std::move(reading.name), std::move(reading.result.mappings)};
}

} // namespace exportmap
