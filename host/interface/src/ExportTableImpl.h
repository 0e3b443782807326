// Definitions of the table and iterator templates; included by the sources that instantiate
// them, one per family.
#pragma once

#include <limits>
#include <utility>

#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/interface/detail/ExportTable.h>

#include "NativeCall.h"

namespace interface_detail {

// ----- iterator -----

template <class Traits>
ExportTableIterator<Traits>::ExportTableIterator(TableAccess,
                                                 std::shared_ptr<const Entries> entries)
    : m_entries(std::move(entries))
    , m_position(m_entries->map.begin()) {}

template <class Traits>
ExportTableIterator<Traits>::ExportTableIterator(const ExportTableIterator& other)
    : Tracked<Iterator>(other)
    , m_entries(other.m_entries)
    , m_position(other.m_position)
    , m_started(other.m_started) {
    checkedMap();
}

template <class Traits>
ExportTableIterator<Traits>::~ExportTableIterator() = default;

template <class Traits>
const std::map<typename Traits::Key, typename Traits::Info>&
ExportTableIterator<Traits>::checkedMap() const {
    // Acquire pairs with the table's release store: a table changed or destroyed on another
    // thread is seen here, and the mappings stay alive through m_entries either way.
    switch (m_entries->state.load(std::memory_order_acquire)) {
    case EntriesState::Current:
        break;
    case EntriesState::Changed:
        throw ApplicationException("The export mapping table was changed after this iterator "
                                   "was made; get a new iterator from the table.");
    case EntriesState::Destroyed:
        throw ApplicationException("The export mapping table of this iterator has been destroyed.");
    }
    return m_entries->map;
}

template <class Traits>
Owner<typename Traits::Iterator> ExportTableIterator<Traits>::copy() const {
    const NativeCallScope call;
    checkedMap();
    return Owner<Iterator>(new Iterator(static_cast<const Iterator&>(*this)));
}

template <class Traits>
bool ExportTableIterator<Traits>::moveNext() {
    const NativeCallScope call;
    const auto& map = checkedMap();
    if (!m_started) {
        m_started = true;
    } else if (m_position != map.end()) {
        ++m_position;
    }
    return m_position != map.end();
}

template <class Traits>
bool ExportTableIterator<Traits>::isDone() const {
    const NativeCallScope call;
    // Before the first step m_position is begin(), so this holds for every position.
    return m_position == checkedMap().end();
}

template <class Traits>
void ExportTableIterator<Traits>::reset() {
    const NativeCallScope call;
    m_position = checkedMap().begin();
    m_started = false;
}

template <class Traits>
OwnerReturn<typename Traits::Key> ExportTableIterator<Traits>::getKey() const {
    const NativeCallScope call;
    const auto& map = checkedMap();
    if (!m_started || m_position == map.end()) {
        return {};
    }
    return OwnerReturn<Key>(new Key(m_position->first));
}

template <class Traits>
OwnerReturn<typename Traits::Info> ExportTableIterator<Traits>::getValue() const {
    const NativeCallScope call;
    const auto& map = checkedMap();
    if (!m_started || m_position == map.end()) {
        return {};
    }
    return OwnerReturn<Info>(new Info(m_position->second));
}

// ----- table -----

template <class Traits>
ExportTable<Traits>::ExportTable()
    : m_entries(std::make_shared<Entries>()) {}

template <class Traits>
ExportTable<Traits>::~ExportTable() {
    // Iterators still sharing the mappings see this and refuse to go on; the mappings
    // themselves go with the last of them.
    m_entries->state.store(EntriesState::Destroyed, std::memory_order_release);
}

template <class Traits>
template <class Change>
void ExportTable<Traits>::changeEntries(Change&& change) {
    if (!m_entriesSeen.load(std::memory_order_relaxed)) {
        change(m_entries->map);
        return;
    }
    // An iterator may be reading the current mappings (possibly on another thread): leave
    // them untouched, change a copy, and only then tell the iterators.
    auto fresh = std::make_shared<Entries>();
    fresh->map = m_entries->map;
    change(fresh->map);
    m_entries->state.store(EntriesState::Changed, std::memory_order_release);
    m_entries = std::move(fresh);
    m_entriesSeen.store(false, std::memory_order_relaxed);
}

template <class Traits>
int32_t ExportTable<Traits>::getCount() const {
    const NativeCallScope call;
    return static_cast<int32_t>(m_entries->map.size());
}

template <class Traits>
bool ExportTable<Traits>::containsKey(const Key& key) const {
    const NativeCallScope call;
    return m_entries->map.contains(key);
}

template <class Traits>
ArrReturn<typename Traits::Key> ExportTable<Traits>::getKeys() const {
    const NativeCallScope call;
    Arr<Key> keys;
    keys.reserve(static_cast<int32_t>(m_entries->map.size()));
    for (const auto& entry : m_entries->map) {
        keys.append(entry.first);
    }
    return ArrReturn<Key>(std::move(keys));
}

template <class Traits>
ArrReturn<typename Traits::Info> ExportTable<Traits>::getValues() const {
    const NativeCallScope call;
    Arr<Info> infos;
    infos.reserve(static_cast<int32_t>(m_entries->map.size()));
    for (const auto& entry : m_entries->map) {
        infos.append(entry.second);
    }
    return ArrReturn<Info>(std::move(infos));
}

template <class Traits>
void ExportTable<Traits>::add(const Key& key, const Info& info) {
    const NativeCallScope call;
    if (m_entries->map.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) &&
        !m_entries->map.contains(key)) {
        throw ApplicationException("The export mapping table is full.");
    }
    changeEntries([&](std::map<Key, Info>& map) {
        // Both copies are made before the table changes, so a failure leaves it as it was.
        std::map<Key, Info> staged;
        staged.emplace(key, info);
        const auto present = map.find(key);
        const auto hint = present != map.end() ? map.erase(present) : map.upper_bound(key);
        map.insert(hint, staged.extract(staged.begin()));
    });
}

template <class Traits>
void ExportTable<Traits>::remove(const Key& key) {
    const NativeCallScope call;
    if (!m_entries->map.contains(key)) {
        return;
    }
    changeEntries([&](std::map<Key, Info>& map) { map.erase(key); });
}

template <class Traits>
void ExportTable<Traits>::clear() {
    const NativeCallScope call;
    if (m_entries->map.empty()) {
        return;
    }
    if (m_entriesSeen.load(std::memory_order_relaxed)) {
        // Iterators keep the old mappings; the table simply starts a new, empty generation.
        auto fresh = std::make_shared<Entries>();
        m_entries->state.store(EntriesState::Changed, std::memory_order_release);
        m_entries = std::move(fresh);
        m_entriesSeen.store(false, std::memory_order_relaxed);
        return;
    }
    m_entries->map.clear();
}

template <class Traits>
OwnerReturn<typename Traits::Info> ExportTable<Traits>::lookupInfo(const Key& key) const {
    const NativeCallScope call;
    const auto found = m_entries->map.find(key);
    if (found == m_entries->map.end()) {
        return {};
    }
    return OwnerReturn<Info>(new Info(found->second));
}

template <class Traits>
typename Traits::Iterator ExportTable<Traits>::makeIterator() const {
    const NativeCallScope call;
    m_entriesSeen.store(true, std::memory_order_relaxed);
    return Iterator(TableAccess{}, m_entries);
}

} // namespace interface_detail
