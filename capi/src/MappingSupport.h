// What the generated mapping functions stand on: paths, the diagnostics list, writing a file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <exportmap/MappingReader.h>
#include <interfaceapi/c/MappingFiles.h>
#include <interfaceapi/host/String.h>

#include "Errors.h"

struct iapi_diagnostics {
    struct Entry {
        std::int32_t line;
        std::int32_t column;
        host::String message;
    };
    std::vector<Entry> entries;
};

namespace interfaceapi_c {

// A file that could not be written: IAPI_IO.
struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A path argument as the file system takes it (UTF-8); NULL is refused by name.
std::string pathArgument(const char16_t* path, std::int32_t length, const Site& site,
                         std::int32_t line);

// The faults a read found, as a new list for the caller.
iapi_diagnostics* diagnosticsResult(const exportmap::ReadResult& result);

// Writes text to path whole, replacing what was there; WriteFailure when it cannot.
void writeFile(const std::string& path, const std::string& text);

} // namespace interfaceapi_c
