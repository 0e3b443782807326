// The member names of the enumerations a mapping file spells out, with their numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <interfaceapi/proxies/ProxyFamilyTable.h>

namespace exportmap {

// The members as the family table lists them, in declaration order.
using EnumerationMember = Tavenor::Oskera::Proxy::DB::description::EnumerationMember;

// One enumeration of the proxies, as files and output name its members.
struct Enumeration {
    std::string_view description; // for messages: "fill pattern target", ...
    std::span<const EnumerationMember> members;

    std::optional<std::int32_t> valueOf(std::string_view name) const noexcept;
    // The member's name, or nothing for a number that names no member.
    std::optional<std::string_view> nameOf(std::int32_t value) const noexcept;
    // "Drafting, Model": for messages that say what was expected.
    std::string memberList() const;
};

extern const Enumeration kFillPatternTarget;
extern const Enumeration kSpecialType;
extern const Enumeration kLayerCategoryType;
extern const Enumeration kModifierType;

} // namespace exportmap
