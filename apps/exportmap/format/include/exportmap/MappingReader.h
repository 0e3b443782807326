// Reads export mapping files: text in, mappings and diagnostics out. Never throws on bad
// input; every malformed line yields one diagnostic and the rest of the file is still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <exportmap/MappingModel.h>

namespace exportmap {

// Lines longer than this are refused without being read; no name needs more.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
// Files larger than this are refused before anything is read.
inline constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

// What is wrong where. Line and column count from 1, the column in characters (Unicode
// scalar values, a tab counts one); both are 0 for a fault of the file as a whole.
struct Diagnostic {
    int line = 0;
    int column = 0;
    std::string message; // what is wrong, then what was expected
};

struct ReadResult {
    MappingFile mappings; // what the well-formed lines hold
    std::vector<Diagnostic> diagnostics;

    bool ok() const noexcept { return diagnostics.empty(); }
};

// Told now and then how far reading has come: bytes done out of `total` (0 when the size is
// not known, as for a pipe still being read).
using ReadProgress = std::function<void(std::uintmax_t done, std::uintmax_t total)>;

// Reads the text of a mapping file. A file in UTF-16 or UTF-32 (by its byte order mark, or by
// the NUL bytes of its first characters) gives one diagnostic of the file as a whole.
ReadResult readMappings(std::string_view text, const ReadProgress& progress = {});

// Reads a mapping file from disk. A regular file over kMaxFileBytes is refused before
// anything is read; anything else but a directory (a pipe, a terminal, a device) is read as
// a stream and refused once it passes kMaxFileBytes. A missing or unreadable file, a
// directory or a file too large give one diagnostic of the file as a whole.
ReadResult readMappingFile(const std::filesystem::path& path, const ReadProgress& progress = {});

// Reads a mapping file from a stream (standard input), to its end or until it passes
// kMaxFileBytes.
ReadResult readMappingStream(std::istream& in, const ReadProgress& progress = {});

// Single values as the file spells them, for command-line arguments: on success `error` is
// empty; otherwise it says what is wrong and what was expected.
struct ParsedNumber {
    std::int32_t value = 0;
    std::string error;
};
// A decimal 32-bit signed integer: an optional '-' and digits.
ParsedNumber parseInt32(std::string_view text);

struct Enumeration;
// A member name of `enumeration` or a 32-bit number (for values that name no member).
ParsedNumber parseEnumeration(const Enumeration& enumeration, std::string_view text);

// Whether `text` is UTF-8 without U+0000, as every name in a mapping must be.
bool isValidName(std::string_view text) noexcept;

} // namespace exportmap
