// host::KeyValuePair<K, V>: a key and its value, held by value.
#pragma once

#include <utility>

namespace host {

template <class K, class V>
class KeyValuePair {
public:
    KeyValuePair() = default;
    KeyValuePair(K key, V value)
        : m_key(std::move(key))
        , m_value(std::move(value)) {}

    K Key() const { return m_key; }
    V Value() const { return m_value; }

    // For handles this is identity of both parts.
    friend bool operator==(const KeyValuePair&, const KeyValuePair&) = default;

private:
    K m_key{};
    V m_value{};
};

} // namespace host
