// The ordered table and its iterator, shared by the five export mapping table families.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include <interfaceapi/interface/detail/NativeObject.h>
#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/Owner.h>

namespace interface_detail {

// What became of the mappings an iterator walks.
enum class EntriesState : int {
    Current,   // still the table's mappings
    Changed,   // the table was changed (add, remove, clear) after the iterator was made
    Destroyed, // the table was destroyed
};

// One generation of a table's mappings, owned jointly by the table and its iterators. The
// table changes a generation in place only while no iterator has seen it; otherwise it
// marks the generation Changed and goes on with a copy. Its destructor marks the generation
// Destroyed and leaves the mappings to the last iterator, so an iterator never reads freed
// memory, whichever thread destroys the table.
template <class Key, class Info>
struct TableEntries {
    std::map<Key, Info> map;
    std::atomic<EntriesState> state{EntriesState::Current};
};

template <class Traits>
class ExportTable;

// Pass key: only a table can make an iterator over its mappings.
class TableAccess {
    template <class Traits>
    friend class ExportTable;
    TableAccess() noexcept = default;
};

// The walk over one generation of a table's mappings, in key order. A new or reset iterator
// stands before the first mapping. Every operation (copy included) throws ApplicationException
// once the table has been changed or destroyed.
template <class Traits>
class ExportTableIterator : private Tracked<typename Traits::Iterator> {
public:
    using Key = typename Traits::Key;
    using Info = typename Traits::Info;
    using Iterator = typename Traits::Iterator;
    using Entries = TableEntries<Key, Info>;

    ExportTableIterator(TableAccess, std::shared_ptr<const Entries> entries);
    // Copies the position and the view of the table.
    ExportTableIterator(const ExportTableIterator& other);
    ExportTableIterator& operator=(const ExportTableIterator&) = delete;
    ~ExportTableIterator();

    Owner<Iterator> copy() const;
    // Steps to the next mapping; true when the iterator now stands on one.
    bool moveNext();
    // True exactly when no mapping remains at or after the current position.
    bool isDone() const;
    // Goes back to before the first mapping.
    void reset();
    // Copies of the mapping the iterator stands on; empty before the first and past the last.
    OwnerReturn<Key> getKey() const;
    OwnerReturn<Info> getValue() const;

private:
    // The mappings, after checking that the table still has them.
    const std::map<Key, Info>& checkedMap() const;

    std::shared_ptr<const Entries> m_entries;
    // Before the first step this is begin(); `m_started` tells it from standing on it.
    typename std::map<Key, Info>::const_iterator m_position;
    bool m_started = false;
};

// An ordered map from key to info (one info per key, keys ordered by their operator<).
// Tables store copies of what they are given and hand out copies. A change (add, a remove
// that finds its key, a clear of a non-empty table) ends every iterator made before it.
template <class Traits>
class ExportTable : private Tracked<typename Traits::Table>, public NativeAllocated {
public:
    using Key = typename Traits::Key;
    using Info = typename Traits::Info;
    using Iterator = typename Traits::Iterator;
    using Entries = TableEntries<Key, Info>;

    ExportTable(const ExportTable&) = delete;
    ExportTable& operator=(const ExportTable&) = delete;

    int32_t getCount() const;
    bool containsKey(const Key& key) const;
    // Copies of all keys (or infos), in key order.
    ArrReturn<Key> getKeys() const;
    ArrReturn<Info> getValues() const;
    // Maps a copy of `key` to a copy of `info`; a key already present gets the new info.
    void add(const Key& key, const Info& info);
    // Removes the mapping of `key`; an absent key is no change.
    void remove(const Key& key);
    // Removes every mapping; clearing an empty table is no change.
    void clear();

protected:
    ExportTable();
    ~ExportTable();

    // A copy of the info mapped to `key`; empty when there is none.
    OwnerReturn<Info> lookupInfo(const Key& key) const;
    Iterator makeIterator() const;

private:
    // Runs `change` on the mappings, first moving to a copy if an iterator has seen them.
    template <class Change>
    void changeEntries(Change&& change);

    std::shared_ptr<Entries> m_entries;
    // Set once an iterator has been made over the current generation.
    mutable std::atomic<bool> m_entriesSeen{false};
};

} // namespace interface_detail
