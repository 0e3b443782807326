// The five table families as traits, made from the family table (TableFamilies lists the ones
// with document tables, which the typed suites run over), so that table and iterator suites
// and case tables cover them all: their proxy classes and names from the table, and values to
// fill them with, made the same way in every family.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/interface/testing/DocumentTables.h>
#include <interfaceapi/utility/ReferenceableClass.h>

namespace table_families {

namespace DB = Tavenor::Oskera::Proxy::DB;
namespace families = DB::families;

namespace detail {

template <class Tuple>
inline constexpr std::size_t kSize = std::tuple_size_v<std::remove_cvref_t<Tuple>>;

template <class Host>
inline constexpr bool kIsString = std::is_same_v<Host, host::String>;

// Calls f(index constant) for every index below N, in order.
template <std::size_t N, class F>
constexpr void forEachIndex(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<N>{});
}

// The index of the first property of Proxy whose type satisfies Pick, or the count.
template <class Proxy, template <class> class Pick>
constexpr std::size_t firstProperty() {
    using Properties = std::remove_cvref_t<decltype(families::Class<Proxy>::kProperties)>;
    std::size_t found = kSize<Properties>;
    forEachIndex<kSize<Properties>>([&](auto i) {
        if (found == kSize<Properties> &&
            Pick<typename std::tuple_element_t<i, Properties>::Type>::value) {
            found = i;
        }
    });
    return found;
}

template <class Host>
struct IsString : std::bool_constant<kIsString<Host>> {};
template <class Host>
struct IsText : std::bool_constant<kIsString<Host> || std::is_same_v<Host, std::int32_t>> {};

// The property that tells values of Proxy apart: its first string, else its first number.
template <class Proxy>
inline constexpr std::size_t kRankProperty = firstProperty<Proxy, IsText>();

template <class Proxy>
constexpr const auto& rankProperty() {
    return std::get<kRankProperty<Proxy>>(families::Class<Proxy>::kProperties);
}

template <class Proxy>
using RankType = typename std::remove_cvref_t<decltype(rankProperty<Proxy>())>::Type;

// Argument `index` of a value: the rank property's is `number` or `text`; every other
// argument is the same in all values.
template <class Host>
Host argument(std::size_t index, std::size_t rankIndex, std::int32_t number,
              std::u16string_view text) {
    if constexpr (kIsString<Host>) {
        return index == rankIndex ? host::String(text) : host::String(u"Common");
    } else if constexpr (std::is_enum_v<Host>) {
        return static_cast<Host>(families::Enumeration<Host>::kDescription.members.front().value);
    } else {
        return index == rankIndex ? number : std::int32_t{0};
    }
}

// A new Proxy whose rank property holds `number` (numbers) or `text` (strings): through its
// value constructor, or made empty and given the one property.
template <class Proxy>
Proxy make(std::int32_t number, std::u16string_view text) {
    using Description = families::Class<Proxy>;
    constexpr std::size_t rankIndex = kRankProperty<Proxy>;
    if constexpr (Description::kValueConstructor) {
        using Arguments = std::remove_cvref_t<decltype(Description::kArguments)>;
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return host::gcnew<Proxy>(argument<typename std::tuple_element_t<I, Arguments>::Type>(
                I, rankIndex, number, text)...);
        }
        (std::make_index_sequence<kSize<Arguments>>{});
    } else {
        const Proxy made = host::gcnew<Proxy>();
        (made.*rankProperty<Proxy>().set)(argument<RankType<Proxy>>(0, 0, number, text));
        return made;
    }
}

template <class Host>
std::string text(const Host& value) {
    if constexpr (kIsString<Host>) {
        return value.ToUtf8();
    } else {
        return std::to_string(static_cast<std::int32_t>(value));
    }
}

// Every property's value, separated by "/".
template <class Proxy>
std::string allText(const Proxy& proxy) {
    std::string joined;
    constexpr auto& properties = families::Class<Proxy>::kProperties;
    forEachIndex<kSize<decltype(properties)>>([&](auto i) {
        joined += (i == 0 ? "" : "/") + text((proxy.*std::get<i>(properties).get)());
    });
    return joined;
}

template <class Proxy>
void change(const Proxy& proxy) {
    (proxy.*rankProperty<Proxy>().set)(argument<RankType<Proxy>>(0, 0, 999, u"Changed"));
}

} // namespace detail

// Ranks order as the keys they make do, in every family. Infos whose class holds lists carry
// one element in each, so every copy of an info copies elements too.
template <class Traits>
struct TableFamily : Traits {
    using typename Traits::Info;
    using typename Traits::Iterator;
    using typename Traits::Key;
    using typename Traits::NativeIterator;
    using typename Traits::NativeTable;
    using typename Traits::Table;

    static Key key(int rank) {
        // Strings by a letter, numbers negative first.
        return detail::make<Key>(rank * 7 - 20,
                                 std::u16string(u"Key ") + static_cast<char16_t>(u'A' + rank));
    }
    // Every field of the key.
    static std::string keyText(const Key& key) { return detail::allText(key); }
    static void changeKey(const Key& key) { detail::change(key); }

    static Info info(std::u16string_view text) {
        const Info info = detail::make<Info>(0, text);
        constexpr auto& lists = families::Class<Info>::kLists;
        detail::forEachIndex<detail::kSize<decltype(lists)>>([&](auto i) {
            const auto& list = std::get<i>(lists);
            using Element = typename std::remove_cvref_t<decltype(list)>::Type;
            const Element element = detail::make<Element>(0, u"-");
            (info.*list.add)(element);
            element.Dispose();
        });
        return info;
    }
    // The field info() was given. The lists that come with every copy are checked by the
    // suites of the families that have them.
    static std::string infoText(const Info& info) {
        return detail::text((info.*detail::rankProperty<Info>().get)());
    }
    static void changeInfo(const Info& info) { detail::change(info); }

    static Info lookup(const Table& table, const Key& key) {
        return (table.*Traits::kLookupMember)(key);
    }
    static Iterator publicIterator(const Table& table) {
        return (table.*Traits::kPublicIteratorMember)();
    }
    static Iterator internalIterator(const Table& table) {
        return (table.*Traits::kInternalIteratorMember)();
    }
    static NativeIterator walk(const NativeTable& table) {
        return (table.*Traits::kNativeWalkMember)();
    }
    static void setReference(const Iterator& iterator, const Table& table) {
        (iterator.*Traits::kSetTableReferenceMember)(table);
    }
    static NativeTable* nativeOf(const Table& table) {
        return (table.*Traits::kNativeTableMember)();
    }
    static NativeIterator* nativeOf(const Iterator& iterator) {
        return (iterator.*Traits::kNativeIteratorMember)();
    }
};

using FontTables = TableFamily<families::Font>;
using LinetypeTables = TableFamily<families::Linetype>;
using LineweightTables = TableFamily<families::Lineweight>;
using PatternTables = TableFamily<families::Pattern>;
using LayerTables = TableFamily<families::Layer>;

// Whether a family's table can be a document's, reached through a weak reference: read from
// the native class, not from the family table.
template <class F>
inline constexpr bool kDocumentTables =
    std::is_base_of_v<ReferenceableClass, typename F::NativeTable>;

template <class... Traits>
using TypesOf = ::testing::Types<TableFamily<Traits>...>;

using TableFamilies = families::DocumentTableFamilies<TypesOf>;
// All five, for the suites that need neither document tables nor creators.
using AllTableFamilies = families::AllFamilies<TypesOf>;

// Calls f.template operator()<F>() for every family, in table order.
template <class F>
void forEachFamily(F&& f) {
    [&]<class... T>(::testing::Types<T...>*) {
        (f.template operator()<T>(), ...);
    }(static_cast<AllTableFamilies*>(nullptr));
}

// Names typed cases after the family.
struct TableFamilyName {
    template <class F>
    static std::string GetName(int) {
        return host::String(F::kNativeTable).ToUtf8();
    }
};

} // namespace table_families
