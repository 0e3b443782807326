// Conversion kinds: the tag types and the trait that picks the kind for a (host, native) pair.
#pragma once

#include <cstdint>
#include <type_traits>

#include <interfaceapi/host/List.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/Owner.h>

namespace Tavenor::Oskera::Proxy::DB::detail {

// One empty tag per conversion kind (here, not at global scope, where a leading underscore is
// reserved); the kind alone decides which algorithm runs.
struct _api_proxytype_tag_implicit {};    // int32 <-> int32, bool <-> bool
struct _api_proxytype_tag_enum {};        // enumeration <-> enumeration, by number
struct _api_proxytype_tag_astring {};     // host::String <-> AString
struct _api_proxytype_tag_refclass {};    // proxy <-> native pointer
struct _api_proxytype_tag_owner {};       // Owner<T> -> proxy
struct _api_proxytype_tag_ownerreturn {}; // OwnerReturn<T> -> proxy
struct _api_proxytype_tag_arr {};         // Arr<T> <-> host list
struct _api_proxytype_tag_arrreturn {};   // ArrReturn<T> -> host list

// The per-class converter of a proxy class (API<Proxy>TypeConverter) and the proxy class of
// a native class. Each generated converter header specialises both:
// clang-format off
//     template <> struct converter_for<ExportFontKeyProxy> {
//         using type = APIExportFontKeyProxyTypeConverter;
//     };
//     template <> struct proxy_for<::ExportFontKey> {
//         using type = ExportFontKeyProxy;
//     };
// clang-format on
template <class Proxy>
struct converter_for;
template <class Native>
struct proxy_for;

// Whether arrays may move Native as raw bytes (RelocateOper<Native> is a memmove). False
// unless a header states and checks why it holds for that class: the list-to-array
// conversion builds arrays only of such classes.
template <class Native>
struct bitwise_relocatable : std::false_type {};
template <class Native>
inline constexpr bool bitwise_relocatable_v = bitwise_relocatable<Native>::value;

template <class Proxy>
using converter_for_t = typename converter_for<Proxy>::type;
template <class Native>
using proxy_for_t = typename proxy_for<Native>::type;

// A proxy handle class that has a per-class converter.
template <class Proxy>
concept ConvertibleProxy = requires {
    typename converter_for<Proxy>::type;
};

// Two enumerations that cross by number: both 32 bits wide.
template <class Managed, class Native>
concept EnumPair = std::is_enum_v<Managed> && std::is_enum_v<Native> &&
                       sizeof(std::underlying_type_t<Managed>) == sizeof(std::int32_t) &&
                   sizeof(std::underlying_type_t<Native>) == sizeof(std::int32_t);

// proxytype_tag<Managed, Native>::type is the kind of the pair; pairs that do not convert
// have no `type`, so a wrong pair fails to compile where it is converted.
template <class Managed, class Native>
struct proxytype_tag {};

template <>
struct proxytype_tag<std::int32_t, std::int32_t> {
    using type = _api_proxytype_tag_implicit;
};
template <>
struct proxytype_tag<bool, bool> {
    using type = _api_proxytype_tag_implicit;
};
template <class Managed, class Native>
requires EnumPair<Managed, Native>
struct proxytype_tag<Managed, Native> {
    using type = _api_proxytype_tag_enum;
};
template <>
struct proxytype_tag<host::String, AString> {
    using type = _api_proxytype_tag_astring;
};
template <ConvertibleProxy Proxy, class Native>
struct proxytype_tag<Proxy, Native*> {
    using type = _api_proxytype_tag_refclass;
};
template <ConvertibleProxy Proxy, class Native>
struct proxytype_tag<Proxy, Owner<Native>> {
    using type = _api_proxytype_tag_owner;
};
template <ConvertibleProxy Proxy, class Native>
struct proxytype_tag<Proxy, OwnerReturn<Native>> {
    using type = _api_proxytype_tag_ownerreturn;
};
template <ConvertibleProxy Proxy, class Native>
struct proxytype_tag<host::IList<Proxy>, Arr<Native>> {
    using type = _api_proxytype_tag_arr;
};
template <ConvertibleProxy Proxy, class Native>
struct proxytype_tag<host::IList<Proxy>, ArrReturn<Native>> {
    using type = _api_proxytype_tag_arrreturn;
};

// The kind for a pair as the converters see it: references and cv-qualifiers dropped.
template <class Managed, class Native>
using proxytype_tag_t =
    typename proxytype_tag<std::remove_cvref_t<Managed>, std::remove_cvref_t<Native>>::type;

} // namespace Tavenor::Oskera::Proxy::DB::detail
