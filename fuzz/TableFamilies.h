// The table families for the model, from the family table: their proxy classes, the value
// classes of their keys and infos, and what the model keeps of an info.
#pragma once

#include <string>
#include <vector>

#include "ValueClasses.h"
#include "ValuePool.h"

namespace fuzz {

// Values as one string field: each number as two code units, each string as its length and
// its units. Lists of element values fold into one field this way, so an info's whole state
// is a Value.
inline std::u16string encodeValues(const std::vector<Value>& values) {
    std::u16string encoded;
    for (const Value& value : values) {
        for (const FieldValue& field : value) {
            if (const auto* number = std::get_if<std::int32_t>(&field)) {
                const auto bits = static_cast<std::uint32_t>(*number);
                encoded += static_cast<char16_t>(bits >> 16);
                encoded += static_cast<char16_t>(bits & 0xFFFFU);
            } else {
                const std::u16string& text = std::get<std::u16string>(field);
                encoded += static_cast<char16_t>(text.size());
                encoded += text;
            }
        }
    }
    return encoded;
}

template <class Element>
std::vector<Value> readValues(const host::IList<Element>& list) {
    std::vector<Value> values;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        values.push_back(valueClass<Element>().get(list[i]));
    }
    return values;
}

template <class Traits>
struct TableFamily {
    using Table = typename Traits::Table;
    using Iterator = typename Traits::Iterator;
    using Key = typename Traits::Key;
    using Info = typename Traits::Info;
    using NativeTable = typename Traits::NativeTable;
    static constexpr bool kHasDocumentTables = Traits::kDocumentTables;
    static constexpr std::u16string_view kTable = Traits::kTable;
    static constexpr std::u16string_view kIterator = Traits::kIterator;
    static constexpr std::u16string_view kLookup = Traits::kLookup;
    static constexpr auto& kLists = families::Class<Info>::kLists;

    static const ValueClass<Key>& keyClass() { return valueClass<Key>(); }

    // What the model keeps of an info: its fields, then each of its lists as one field.
    static Value infoState(const ModelSlot<Info>& info) {
        Value state = info.value;
        for (const std::vector<Value>& list : info.lists) {
            state.emplace_back(encodeValues(list));
        }
        return state;
    }
    static Value readInfo(const Info& info) {
        Value state = valueClass<Info>().get(info);
        forEachIndex<kSize<decltype(kLists)>>([&](auto i) {
            state.emplace_back(encodeValues(readValues((info.*std::get<i>(kLists).get)())));
        });
        return state;
    }
    static Info lookup(const Table& t, const Key& k) { return (t.*Traits::kLookupMember)(k); }
    static Iterator iterator(const Table& t) { return (t.*Traits::kPublicIteratorMember)(); }
};

} // namespace fuzz
