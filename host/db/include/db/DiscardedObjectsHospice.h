// Holds native objects discarded by the finaliser thread until the application destroys them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <db/CriticalSection.h>
#include <memory>
#include <vector>

// Fixed-capacity storage for hospice records. The finaliser thread places a record with
// addOne (under the critical section, allocating nothing); the application destroys the
// records later on a thread of its choosing with emptyHospice.
//
// addOne is declared here and defined by its user, who owns the record type: its definition
// enters criticalSection(), calls reserve(), builds a record (a class derived from
// MostlyDeadObject, at most kRecordSize bytes, aligned to at most kRecordAlign) in the
// storage with placement new, and increments m_count, all before leaving the lock. A member
// template's definition has the access it needs to the private reserve and m_count.
// The hospice destroys a record through the slot's address taken as a MostlyDeadObject, so
// a record derives from MostlyDeadObject alone (single inheritance, base at its start).
class DiscardedObjectsHospice {
public:
    // A record is a vptr and one pointer to the discarded object.
    static constexpr std::size_t kRecordSize = 2 * sizeof(void*);
    static constexpr std::size_t kRecordAlign = alignof(std::max_align_t);

    explicit DiscardedObjectsHospice(std::int32_t capacity);
    ~DiscardedObjectsHospice(); // destroys what is still held
    DiscardedObjectsHospice(const DiscardedObjectsHospice&) = delete;
    DiscardedObjectsHospice& operator=(const DiscardedObjectsHospice&) = delete;

    CriticalSection& criticalSection() noexcept { return m_criticalSection; }

    // Takes over pMostlyDead (null: nothing), or destroys it at once when the hospice is full.
    template <class T>
    void addOne(T* pMostlyDead);

    // Destroys every record present when called, through its virtual destructor, and gives
    // the slots back. Records are destroyed outside the lock, so a native destructor that
    // drops host objects cannot deadlock against the finaliser thread. Callable from any
    // thread except while holding criticalSection(); returns how many records it destroyed.
    std::int32_t emptyHospice();

    // Records placed and not yet destroyed.
    std::int32_t count() const noexcept { return m_count.load(std::memory_order_acquire); }
    std::int32_t capacity() const noexcept { return m_capacity; }

private:
    // One slot of kRecordSize bytes, or null when all are taken. Caller holds the lock.
    void* reserve() noexcept;
    void* slotAt(std::int32_t index) const noexcept;

    struct alignas(kRecordAlign) Slot {
        std::byte bytes[kRecordSize];
    };

    CriticalSection m_criticalSection;
    std::int32_t m_capacity;
    std::unique_ptr<Slot[]> m_slots;
    // Both lists are reserved to the full capacity up front, so reserve never allocates.
    std::vector<std::int32_t> m_free;     // slots that can be handed out
    std::vector<std::int32_t> m_occupied; // slots that hold a record
    // Incremented by addOne under the lock; read by anyone.
    std::atomic<std::int32_t> m_count{0};
};
