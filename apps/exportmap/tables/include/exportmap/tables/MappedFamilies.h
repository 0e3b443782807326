// The families the mapping format has values for, as the bridges of a family list: what the
// tool's tables, the hosts' table sets and every loop over the families are instantiated with.
#pragma once

#include <type_traits>

#include <exportmap/tables/FamilyBridge.h>

namespace exportmap {

// A family with a MappingFields binding. A family of the family table without one is left
// out of the mapping format's hosts, not an error.
template <class Traits>
concept Mapped = requires {
    typename MappingFields<Traits>::Mapping;
};

namespace detail {

template <class... T>
struct TypeList {};

template <template <class...> class Into, class Done, class... Rest>
struct SelectMapped;
template <template <class...> class Into, class... Done>
struct SelectMapped<Into, TypeList<Done...>> {
    using type = Into<FamilyBridge<Done>...>;
};
template <template <class...> class Into, class... Done, class Head, class... Rest>
struct SelectMapped<Into, TypeList<Done...>, Head, Rest...>
    : std::conditional_t<Mapped<Head>, SelectMapped<Into, TypeList<Done..., Head>, Rest...>,
                         SelectMapped<Into, TypeList<Done...>, Rest...>> {};

template <template <class...> class Into>
struct BridgesOf {
    template <class... Traits>
    using type = typename SelectMapped<Into, TypeList<>, Traits...>::type;
};

} // namespace detail

// Into<FamilyBridge<Traits>...> for every mapped family of the family table, in table order.
template <template <class...> class Into>
using MappedFamilies = families::AllFamilies<detail::BridgesOf<Into>::template type>;

} // namespace exportmap
