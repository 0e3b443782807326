// host::KeyValuePair<K, V>: a key and its value, held by value; a tuple of two for structured
// bindings (`auto [key, value] = pair;`).
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace host {

/// A key and its value, held by value (for handles: two references).
template <class K, class V>
class KeyValuePair {
public:
    /// Both parts default (null for handles).
    KeyValuePair() = default;
    /// A pair of the two values.
    KeyValuePair(K key, V value)
        : m_key(std::move(key))
        , m_value(std::move(value)) {}

    /// The key.
    K Key() const { return m_key; }
    /// The value.
    V Value() const { return m_value; }

    /// Both parts compare equal; for handles this is identity of both parts.
    friend bool operator==(const KeyValuePair&, const KeyValuePair&) = default;

    /// Part I (0: the key, 1: the value), for structured bindings.
    template <std::size_t I>
    requires(I < 2) friend const auto& get(const KeyValuePair& pair) noexcept {
        if constexpr (I == 0) {
            return pair.m_key;
        } else {
            return pair.m_value;
        }
    }
    /// Part I of a pair that is going away, moved out.
    template <std::size_t I>
    requires(I < 2) friend auto&& get(KeyValuePair&& pair) noexcept {
        if constexpr (I == 0) {
            return std::move(pair.m_key);
        } else {
            return std::move(pair.m_value);
        }
    }

private:
    K m_key{};
    V m_value{};
};

} // namespace host

/// A pair is a tuple of two: the key and the value.
template <class K, class V>
struct std::tuple_size<host::KeyValuePair<K, V>> : std::integral_constant<std::size_t, 2> {};

// A pair is a value that does not change: its parts bind const, also through `auto&`.

/// The key's type, const.
template <class K, class V>
struct std::tuple_element<0, host::KeyValuePair<K, V>> {
    /// const K.
    using type = const K;
};

/// The value's type, const.
template <class K, class V>
struct std::tuple_element<1, host::KeyValuePair<K, V>> {
    /// const V.
    using type = const V;
};
