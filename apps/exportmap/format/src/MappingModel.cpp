// Family names and counts.
#include <exportmap/MappingModel.h>

namespace exportmap {

// Gives families their names and counts a file's mappings by family, using the enumerator as an
// array index or a switch case.
std::string_view familyName(Family family) noexcept {
    return kFamilyNames[static_cast<std::size_t>(family)];
}

// Exact match, case included: "Font" does not find "font".
std::optional<Family> familyFromName(std::string_view name) noexcept {
    for (const Family family : kFamilies) {
        if (familyName(family) == name) {
            return family;
        }
    }
    return std::nullopt;
}

std::span<const std::string_view> familyNames() noexcept {
    // Views an inline constexpr array, so the span stays valid throughout the program.
    return kFamilyNames;
}

std::size_t MappingFile::size(Family family) const noexcept {
    switch (family) {
    case Family::Font:
        return fonts.size();
    case Family::Linetype:
        return linetypes.size();
    case Family::Lineweight:
        return lineweights.size();
    case Family::Pattern:
        return patterns.size();
    case Family::Layer:
        // Leaves the switch for the final return, so every path returns a value.
        break;
    }
    return layers.size();
}

} // namespace exportmap
