// How a family crosses between mapping values and proxies, for every family of the family
// table alike: a key (and an info that has one) through its value constructor, any other
// info through its setters and lists, and every value back through the getters.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <exportmap/tables/MappingFields.h>

namespace exportmap {

namespace DB = Tavenor::Oskera::Proxy::DB;

// Names are UTF-8 in mapping values and UTF-16 in host strings; the reader has checked that
// they are valid and free of U+0000, so they cross unchanged.
inline host::String hostText(const std::string& text) {
    return host::String::FromUtf8(text);
}
inline std::string utf8Text(const host::String& text) {
    return text.ToUtf8();
}

namespace bridge {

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

// A mapping field as the proxies take it. Numbers cross unchanged, into an enumeration too,
// also one that names no member.
template <class Host, class Field>
Host toHost(const Field& field) {
    if constexpr (std::is_same_v<Host, host::String>) {
        return hostText(field);
    } else {
        return static_cast<Host>(field);
    }
}

template <class Field, class Host>
Field fromHost(const Host& value) {
    if constexpr (std::is_same_v<Host, host::String>) {
        return utf8Text(value);
    } else {
        return static_cast<Field>(value);
    }
}

template <class Value, class FieldPointer>
using FieldType =
    std::remove_cvref_t<decltype(std::declval<Value&>().*std::declval<FieldPointer>())>;

// A new Proxy from its value constructor, one argument per field.
template <class Proxy, class Value, class Fields>
Proxy construct(const Value& value, const Fields& fields) {
    using Arguments = std::remove_cvref_t<decltype(families::Class<Proxy>::kArguments)>;
    static_assert(kSize<Arguments> == kSize<Fields>, "one field per constructor argument");
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return host::gcnew<Proxy>(toHost<typename std::tuple_element_t<I, Arguments>::Type>(
            value.*std::get<I>(fields))...);
    }
    (std::make_index_sequence<kSize<Fields>>{});
}

// Sets every property of proxy from its field.
template <class Proxy, class Value, class Fields>
void write(const Proxy& proxy, const Value& value, const Fields& fields) {
    constexpr auto& properties = families::Class<Proxy>::kProperties;
    static_assert(kSize<decltype(properties)> == kSize<Fields>, "one field per property");
    forEachIndex<kSize<Fields>>([&](auto i) {
        const auto& property = std::get<i>(properties);
        using Host = typename std::remove_cvref_t<decltype(property)>::Type;
        (proxy.*property.set)(toHost<Host>(value.*std::get<i>(fields)));
    });
}

// Reads every property of proxy into its field.
template <class Proxy, class Value, class Fields>
void read(const Proxy& proxy, Value& value, const Fields& fields) {
    constexpr auto& properties = families::Class<Proxy>::kProperties;
    static_assert(kSize<decltype(properties)> == kSize<Fields>, "one field per property");
    forEachIndex<kSize<Fields>>([&](auto i) {
        const auto& property = std::get<i>(properties);
        value.*std::get<i>(fields) =
            fromHost<FieldType<Value, decltype(std::get<i>(fields))>>((proxy.*property.get)());
    });
}

} // namespace bridge

template <class Traits>
struct FamilyBridge {
    using Fields = MappingFields<Traits>;
    using Mapping = typename Fields::Mapping;
    using Table = typename Traits::Table;
    using Key = typename Traits::Key;
    using Info = typename Traits::Info;
    static constexpr Family kFamily = Fields::kFamily;

    static const std::vector<Mapping>& of(const MappingFile& file) {
        return file.*Fields::kMappings;
    }
    static std::vector<Mapping>& of(MappingFile& file) { return file.*Fields::kMappings; }

    static Key makeKey(const Mapping& m) {
        return bridge::construct<Key>(Fields::key(m), Fields::kKeyFields);
    }

    static Info makeInfo(const Mapping& m) {
        if constexpr (families::Class<Info>::kValueConstructor) {
            return bridge::construct<Info>(Fields::info(m), Fields::kInfoFields);
        } else {
            const Info info = host::gcnew<Info>();
            bridge::write(info, Fields::info(m), Fields::kInfoFields);
            forEachList(
                [&](const auto& list, auto field) { setList(info, list, Fields::info(m).*field); });
            return info;
        }
    }

    static Mapping mapping(const Key& key, const Info& info) {
        Mapping m;
        bridge::read(key, Fields::key(m), Fields::kKeyFields);
        bridge::read(info, Fields::info(m), Fields::kInfoFields);
        forEachList([&](const auto& list, auto field) {
            auto& values = Fields::info(m).*field;
            values = listValues<typename std::remove_cvref_t<decltype(values)>::value_type>(
                (info.*list.get)());
        });
        return m;
    }

    static Info lookup(const Table& table, const Key& key) {
        return (table.*Traits::kLookupMember)(key);
    }
    static auto iterator(const Table& table) { return (table.*Traits::kPublicIteratorMember)(); }

    // The proxies a walk hands out for one mapping: its key, its info and every listed one.
    static std::size_t proxiesIn(const Mapping& m) {
        std::size_t count = 2;
        forEachList([&](const auto&, auto field) { count += (Fields::info(m).*field).size(); });
        return count;
    }

private:
    // f(list member of the info class, the info value's field for it), for every list.
    template <class F>
    static void forEachList(F&& f) {
        constexpr auto& lists = families::Class<Info>::kLists;
        static_assert(bridge::kSize<decltype(lists)> == bridge::kSize<decltype(Fields::kInfoLists)>,
                      "one field per list");
        bridge::forEachIndex<bridge::kSize<decltype(lists)>>(
            [&](auto i) { f(std::get<i>(lists), std::get<i>(Fields::kInfoLists)); });
    }

    // Hands the info a list of new element proxies; the info keeps copies, so the proxies
    // are released as soon as it has them.
    template <class List, class Value>
    static void setList(const Info& info, const List& member, const std::vector<Value>& values) {
        using Element = typename List::Type;
        if (values.empty()) {
            return; // a new info has no elements
        }
        const auto list =
            host::gcnew<host::List<Element>>(static_cast<std::int32_t>(values.size()));
        for (const Value& value : values) {
            list.Add(bridge::construct<Element>(value, Fields::kModifierFields));
        }
        (info.*member.set)(host::IList<Element>(list));
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            list[i].Dispose();
        }
    }

    // The values of a list the info handed out: copies, left to the collector.
    template <class Value, class Element>
    static std::vector<Value> listValues(const host::IList<Element>& list) {
        std::vector<Value> values;
        values.reserve(static_cast<std::size_t>(list.Count()));
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            Value value;
            bridge::read(list[i], value, Fields::kModifierFields);
            values.push_back(std::move(value));
        }
        return values;
    }
};

} // namespace exportmap
