// Writes mappings in the mapping file format, so that reading the text back gives them again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <exportmap/MappingModel.h>

namespace exportmap {

// The whole file: header, then the five sections in family order, mappings in the order
// given. Names must be valid UTF-8 without U+0000 (what the reader yields).
std::string writeMappings(const MappingFile& mappings);
// The same, handed to `write` a line at a time, so that a large file is never held whole.
using WrittenText = std::function<void(std::string_view)>;
void writeMappings(const MappingFile& mappings, const WrittenText& write);

// The pieces of a file, for writers that go one mapping at a time: the header lines, a
// section's header (after a blank line), and a mapping's line, each with its line end.
std::string_view mappingFileHeader() noexcept;
void appendSectionHeader(std::string& out, Family family);
void appendMappingLine(std::string& out, const FontMapping& m);
void appendMappingLine(std::string& out, const LinetypeMapping& m);
void appendMappingLine(std::string& out, const LineweightMapping& m);
void appendMappingLine(std::string& out, const PatternMapping& m);
void appendMappingLine(std::string& out, const LayerMapping& m);

// A name as a file spells it: unquoted when that reads back the same, otherwise quoted with
// escapes.
std::string spellName(std::string_view name);
// Always quoted: "..." with \\, \", \n, \r, \t, and \u{hex} for other control characters and
// for the characters a reader cannot see (exportmap/InvisibleCharacters.h).
std::string quoteName(std::string_view name);
// An enumeration value: its member name, or its number when it names no member.
struct Enumeration;
std::string spellEnumeration(const Enumeration& enumeration, std::int32_t value);

} // namespace exportmap
