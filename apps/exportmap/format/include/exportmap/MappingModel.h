// The mappings of one export mapping file as plain values, family by family.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <interfaceapi/proxies/ProxyFamilyTable.h>

namespace exportmap {

// The five families of export mapping tables, in the order files and output list them: the
// family table's order, each with its own mapping values below.
enum class Family { Font, Linetype, Lineweight, Pattern, Layer };
inline constexpr std::array<Family, 5> kFamilies{Family::Font, Family::Linetype, Family::Lineweight,
                                                 Family::Pattern, Family::Layer};
// The format's families are the family table's first ones, in its order; a family the table
// adds after them has no mapping values, and the tool leaves it out.
static_assert(kFamilies.size() <= Tavenor::Oskera::Proxy::DB::description::kFamilies.size(),
              "every family of the format is a family of the family table");

// The families' names in words, from the family table ("font", "linetype", ...): section and
// command-line names.
inline constexpr std::array<std::string_view, kFamilies.size()> kFamilyNames = [] {
    std::array<std::string_view, kFamilies.size()> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = Tavenor::Oskera::Proxy::DB::description::kFamilies[i].words;
    }
    return names;
}();

std::string_view familyName(Family family) noexcept;
std::optional<Family> familyFromName(std::string_view name) noexcept;
// The five names in family order, for messages that list them or suggest one.
std::span<const std::string_view> familyNames() noexcept;

// The line a mapping was read from (0 when it did not come from a file). It is where the
// mapping came from, not part of its value, so it never makes two mappings unequal.
struct SourceLine {
    int number = 0;
    friend bool operator==(SourceLine, SourceLine) noexcept { return true; }
};

// All text is UTF-8 without U+0000. Enumerations are kept as their numbers, so a value that
// names no member survives a round trip unchanged.
struct FontMapping {
    std::string originalFontName;
    std::string destinationFontName;
    SourceLine line{};
    friend bool operator==(const FontMapping&, const FontMapping&) = default;
};

struct LinetypeMapping {
    std::string originalLinetypeName;
    std::string destinationLinetypeName;
    SourceLine line{};
    friend bool operator==(const LinetypeMapping&, const LinetypeMapping&) = default;
};

struct LineweightMapping {
    std::int32_t originalLineweight = 0;
    std::string destinationLineweightName;
    SourceLine line{};
    friend bool operator==(const LineweightMapping&, const LineweightMapping&) = default;
};

struct PatternMapping {
    std::int32_t originalFillPatternType = 0;
    std::string originalFillPatternName;
    std::string destinationPatternName;
    SourceLine line{};
    friend bool operator==(const PatternMapping&, const PatternMapping&) = default;
};

struct LayerModifierValue {
    std::int32_t modifierType = -1;
    std::string separator;
    friend bool operator==(const LayerModifierValue&, const LayerModifierValue&) = default;
};

struct LayerKeyValue {
    std::string categoryName;
    std::string subCategoryName;
    std::int32_t specialType = -1; // Default
    friend bool operator==(const LayerKeyValue&, const LayerKeyValue&) = default;
};

// A field the file leaves out keeps the value given here, which is also what a new native
// layer info holds.
struct LayerInfoValue {
    std::int32_t categoryType = -1; // Unsorted
    std::string layerName;
    std::string cutLayerName;
    std::string colorName;
    std::int32_t colorNumber = 0;
    std::int32_t cutColorNumber = 0;
    std::vector<LayerModifierValue> layerModifiers;
    std::vector<LayerModifierValue> cutLayerModifiers;
    friend bool operator==(const LayerInfoValue&, const LayerInfoValue&) = default;
};

struct LayerMapping {
    LayerKeyValue key;
    LayerInfoValue info;
    SourceLine line{};
    friend bool operator==(const LayerMapping&, const LayerMapping&) = default;
};

// Mappings in file order (as read) or in table order (as read back from tables).
struct MappingFile {
    std::vector<FontMapping> fonts;
    std::vector<LinetypeMapping> linetypes;
    std::vector<LineweightMapping> lineweights;
    std::vector<PatternMapping> patterns;
    std::vector<LayerMapping> layers;
    friend bool operator==(const MappingFile&, const MappingFile&) = default;

    std::size_t size() const noexcept;
    std::size_t size(Family family) const noexcept;
};

// Where MappingFile keeps each family's mappings, in kFamilies' order: the one place that
// ties the families to the model's members.
inline constexpr std::tuple kFamilyMappings{&MappingFile::fonts, &MappingFile::linetypes,
                                            &MappingFile::lineweights, &MappingFile::patterns,
                                            &MappingFile::layers};
static_assert(std::tuple_size_v<decltype(kFamilyMappings)> == kFamilies.size(),
              "a list of mappings for every family");

// Calls visit(family, mappings) for every family of `file` (const or not), in family order.
template <class File, class Visit>
void forEachFamily(File& file, Visit&& visit) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (visit(kFamilies[I], file.*std::get<I>(kFamilyMappings)), ...);
    }
    (std::make_index_sequence<kFamilies.size()>{});
}

} // namespace exportmap
