// The member tables; their numbers are those of the proxies' enumerations.
#include <array>
#include <exportmap/EnumerationNames.h>

namespace exportmap {
namespace {

constexpr std::array<EnumerationMember, 2> kFillPatternTargetMembers{{
    {"Drafting", 0},
    {"Model", 1},
}};

constexpr std::array<EnumerationMember, 5> kSpecialTypeMembers{{
    {"Default", -1},
    {"InteriorWall", 1},
    {"ExteriorWall", 2},
    {"FoundationWall", 3},
    {"RetainingWall", 4},
}};

constexpr std::array<EnumerationMember, 6> kLayerCategoryTypeMembers{{
    {"Unsorted", -1},
    {"Model", 0},
    {"Annotation", 1},
    {"AnalyticalModel", 2},
    {"Imported", 3},
    {"Modifier", 4},
}};

constexpr std::array<EnumerationMember, 22> kModifierTypeMembers{{
    {"UnknownType", -1},     {"Category", 0},
    {"Custom1", 1},          {"Custom2", 2},
    {"Custom3", 3},          {"FireRating", 4},
    {"Function", 5},         {"Level", 6},
    {"PhaseCreated", 7},     {"PhaseDemolished", 8},
    {"PhaseStatus", 9},      {"StructuralMaterialType", 10},
    {"StructuralUsage", 11}, {"SystemName", 12},
    {"SystemType", 13},      {"Underlay", 14},
    {"ViewType", 15},        {"Workset", 16},
    {"AnalyzesAs", 17},      {"SystemClassification", 18},
    {"DomainType", 19},      {"FabricationService", 20},
}};

} // namespace

const Enumeration kFillPatternTarget{"fill pattern target", kFillPatternTargetMembers};
const Enumeration kSpecialType{"special type", kSpecialTypeMembers};
const Enumeration kLayerCategoryType{"layer category type", kLayerCategoryTypeMembers};
const Enumeration kModifierType{"modifier type", kModifierTypeMembers};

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
        if (!list.empty()) {
            list += ", ";
        }
        list += member.name;
    }
    return list;
}

} // namespace exportmap
