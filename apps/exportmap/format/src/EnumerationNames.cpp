// The enumerations as the family table lists them, under the names messages use.
#include <exportmap/EnumerationNames.h>

namespace exportmap {
namespace {

namespace description = Tavenor::Oskera::Proxy::DB::description;

// Gives the family table's enumerations the lookups that files and messages need, from name to
// number and back. The constants only view the table's words and members, and a lookup walks those
// members in order, so the first match wins.
constexpr Enumeration named(const description::Enumeration& enumeration) {
    return {enumeration.words, enumeration.members};
}

} // namespace

// constinit demands compile-time initialisation, so static initialisers in other files can already
// use these.
constinit const Enumeration kFillPatternTarget = named(description::kFillPatternTargetProxy);
constinit const Enumeration kSpecialType = named(description::kSpecialTypeProxy);
constinit const Enumeration kLayerCategoryType = named(description::kLayerCategoryTypeProxy);
constinit const Enumeration kModifierType = named(description::kModifierTypeProxy);

// The match is exact, case included: "model" does not find "Model".
std::optional<std::int32_t> Enumeration::valueOf(std::string_view name) const noexcept {
    for (const EnumerationMember& member : members) {
        if (member.name == name) {
            return member.value;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> Enumeration::nameOf(std::int32_t value) const noexcept {
    for (const EnumerationMember& member : members) {
        if (member.value == value) {
            return member.name;
        }
    }
    return std::nullopt;
}

std::string Enumeration::memberList() const {
    std::string list;
    for (const EnumerationMember& member : members) {
        // Empty only before the first name, so no separator leads the list.
        if (!list.empty()) {
            list += ", ";
        }
        list += member.name;
    }
    return list;
}

} // namespace exportmap
