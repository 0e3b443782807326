// Family names and counts.
#include <exportmap/MappingModel.h>

namespace exportmap {

// Ties families to their names and counts their mappings. Names are looked up by the family's
// position, and the reverse search compares them exactly, case included; both counts go through
// forEachFamily, so a family added to the model's lists is counted without a change here.
std::string_view familyName(Family family) noexcept {
    return kFamilyNames[static_cast<std::size_t>(family)];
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
    return kFamilyNames;
}

std::size_t MappingFile::size() const noexcept {
    std::size_t count = 0;
    forEachFamily(*this, [&](Family, const auto& mappings) { count += mappings.size(); });
    return count;
}

std::size_t MappingFile::size(Family family) const noexcept {
    std::size_t count = 0;
    forEachFamily(*this, [&](Family each, const auto& mappings) {
        // The lists differ in type, so each is visited and only the requested one sets the count.
        if (each == family) {
            count = mappings.size();
        }
    });
    return count;
}

} // namespace exportmap
