// Every key, info and modifier class as a value class of the model, made from the family
// table: a field per property in the property's order, with the names the proxies declare.
#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <interfaceapi/InterfaceAPI.h>

#include "ValueModel.h"

namespace fuzz {

namespace DB = Tavenor::Oskera::Proxy::DB;
namespace families = DB::families;

template <class Tuple>
inline constexpr std::size_t kSize = std::tuple_size_v<std::remove_cvref_t<Tuple>>;

// Calls f(index constant) for every index below N, in order.
template <std::size_t N, class F>
void forEachIndex(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<N>{});
}

// Names in the family table are ASCII.
inline std::string ascii(std::u16string_view name) {
    return std::string(name.begin(), name.end());
}

template <class Host>
inline constexpr bool kIsString = std::is_same_v<Host, host::String>;

// An argument as the proxies take it: numbers cross unchanged, into an enumeration too.
template <class Host>
Host toHost(const Argument& argument) {
    if constexpr (kIsString<Host>) {
        return hostString(argument);
    } else {
        return static_cast<Host>(argument.number);
    }
}

template <class Host>
FieldValue fromHost(const Host& value) {
    if constexpr (kIsString<Host>) {
        return read(value);
    } else {
        return static_cast<std::int32_t>(value);
    }
}

// What a new native object holds: an empty string, zero, an enumeration's first member.
template <class Host>
FieldValue defaultOf() {
    if constexpr (kIsString<Host>) {
        return std::u16string();
    } else if constexpr (std::is_enum_v<Host>) {
        return families::Enumeration<Host>::kDescription.members.front().value;
    } else {
        return std::int32_t{0};
    }
}

template <class Host>
std::span<const DB::description::EnumerationMember> membersOf() {
    if constexpr (std::is_enum_v<Host>) {
        return families::Enumeration<Host>::kDescription.members;
    } else {
        return {};
    }
}

template <class Proxy>
ValueClass<Proxy> makeValueClass() {
    using Description = families::Class<Proxy>;
    constexpr auto& properties = Description::kProperties;
    constexpr std::size_t kFields = kSize<decltype(properties)>;
    ValueClass<Proxy> cls;
    cls.proxyClass = ascii(Description::kName);
    forEachIndex<kFields>([&](auto i) {
        const auto& property = std::get<i>(properties);
        using Host = typename std::remove_cvref_t<decltype(property)>::Type;
        std::string constructorArgument;
        if constexpr (Description::kValueConstructor) {
            constructorArgument = ascii(std::get<i>(Description::kArguments).name);
        }
        cls.fields.push_back(
            {kIsString<Host>, constructorArgument, ascii(property.argument), membersOf<Host>()});
        cls.defaults.push_back(defaultOf<Host>());
    });
    if constexpr (Description::kValueConstructor) {
        using Arguments = std::remove_cvref_t<decltype(Description::kArguments)>;
        cls.construct = [](const std::vector<Argument>& args) {
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                return host::gcnew<Proxy>(
                    toHost<typename std::tuple_element_t<I, Arguments>::Type>(args[I])...);
            }
            (std::make_index_sequence<kSize<Arguments>>{});
        };
    }
    cls.get = [](const Proxy& proxy) {
        Value value;
        forEachIndex<kFields>(
            [&](auto i) { value.push_back(fromHost((proxy.*std::get<i>(properties).get)())); });
        return value;
    };
    cls.set = [](const Proxy& proxy, std::size_t index, const Argument& argument) {
        forEachIndex<kFields>([&](auto i) {
            const auto& property = std::get<i>(properties);
            using Host = typename std::remove_cvref_t<decltype(property)>::Type;
            if (index == i) {
                (proxy.*property.set)(toHost<Host>(argument));
            }
        });
    };
    cls.lists = kSize<decltype(Description::kLists)>;
    return cls;
}

// The value class of Proxy, made once.
template <class Proxy>
const ValueClass<Proxy>& valueClass() {
    static const ValueClass<Proxy> cls = makeValueClass<Proxy>();
    return cls;
}

} // namespace fuzz
