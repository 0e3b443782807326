// Family names and counts.
#include <exportmap/MappingModel.h>

namespace exportmap {

std::string_view familyName(Family family) noexcept {
    switch (family) {
    case Family::Font:
        return "font";
    case Family::Linetype:
        return "linetype";
    case Family::Lineweight:
        return "lineweight";
    case Family::Pattern:
        return "pattern";
    case Family::Layer:
        break;
    }
    return "layer";
}

std::optional<Family> familyFromName(std::string_view name) noexcept {
    for (const Family family : kFamilies) {
        if (familyName(family) == name) {
            return family;
        }
    }
    return std::nullopt;
}

std::span<const std::string_view> familyNames() noexcept {
    static const std::array<std::string_view, kFamilies.size()> names = [] {
        std::array<std::string_view, kFamilies.size()> all{};
        for (std::size_t i = 0; i < kFamilies.size(); ++i) {
            all[i] = familyName(kFamilies[i]);
        }
        return all;
    }();
    return names;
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
        break;
    }
    return layers.size();
}

} // namespace exportmap
