// Holds native objects discarded by the finaliser thread until the application destroys them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <interfaceapi/db/CriticalSection.h>

/// Fixed-capacity storage for hospice records. Finalised proxies place a record with addOne,
/// allocating nothing; the application destroys the records later on a thread of its choosing
/// with emptyHospice.
///
/// addOne is declared here and defined by its user, who owns the record type: the system
/// instantiates it for its native classes, which this library does not know. Its definition
/// builds a record (a class derived from MostlyDeadObject, at most kRecordSize bytes,
/// aligned to at most kRecordAlign) in a slot with placement new; a member template's
/// definition has the access it needs to the private slots and m_count. The hospice destroys
/// a record through the slot's address taken as a MostlyDeadObject, so a record derives from
/// MostlyDeadObject alone (single inheritance, base at its start).
///
/// Two ways in. On the finaliser thread addOne takes no lock per record: that thread takes up
/// to kStagedSlots free slots at once (under the lock), builds records in them without it
/// (built), and publishes them (to count() and emptyHospice) under the lock once
/// per batch of the host's finalisations, before the batch counts as finished (so
/// GC::WaitForPendingFinalizers still returns with every record in place), or when the slots
/// it took are used up; slots it took and did not use go back then. Any other thread holds
/// the lock across reserve, the record's construction and m_count's increment.
class DiscardedObjectsHospice {
public:
    /// A record is a vptr and one pointer to the discarded object.
    static constexpr std::size_t kRecordSize = 2 * sizeof(void*);
    /// The alignment of a record's slot.
    static constexpr std::size_t kRecordAlign = alignof(std::max_align_t);

    /// A hospice of `capacity` records; throws std::invalid_argument if it is negative.
    explicit DiscardedObjectsHospice(std::int32_t capacity);
    ~DiscardedObjectsHospice(); // destroys what is still held
    DiscardedObjectsHospice(const DiscardedObjectsHospice&) = delete;
    DiscardedObjectsHospice& operator=(const DiscardedObjectsHospice&) = delete;

    /// The lock that guards the records.
    CriticalSection& criticalSection() noexcept { return m_criticalSection; }

    /// Takes over pMostlyDead (null: nothing), or destroys it at once when the hospice is full.
    template <class T>
    void addOne(T* pMostlyDead);

    /// Destroys every record present when called, through its virtual destructor, and gives
    /// the slots back. Records are destroyed outside the lock, so a native destructor that
    /// drops host objects cannot deadlock against the finaliser thread. Callable from any
    /// thread except while holding criticalSection(); returns how many records it destroyed.
    std::int32_t emptyHospice();

    /// Records placed and not yet destroyed.
    std::int32_t count() const noexcept { return m_count.load(std::memory_order_acquire); }
    /// The number of records the hospice holds at most.
    std::int32_t capacity() const noexcept { return m_capacity; }

    /// The most slots the finaliser thread takes at once: it starts from kFirstStagedSlots,
    /// doubles when a batch uses them all and halves when a batch uses less than half.
    static constexpr std::int32_t kStagedSlots = 256;
    /// The slots the finaliser thread takes for its first batch.
    static constexpr std::int32_t kFirstStagedSlots = 8;

private:
    /// addOne's way when no slot taken beforehand is left, out of line; defined with addOne.
    template <class T>
    void addOneSlowly(T* pMostlyDead);

    /// One slot of kRecordSize bytes, or null when all are taken. Caller holds the lock.
    void* reserve() noexcept;
    void* slotAt(std::int32_t index) const noexcept {
        return m_slots[static_cast<std::size_t>(index)].bytes;
    }

    /// On the finaliser thread, addOne builds records without the lock in slots taken
    /// beforehand, [m_stagedBuilt, m_stagedTaken) of m_staged, and says so with built().
    /// takeStagedSlots publishes what the slots taken hold and takes more: a slot, or null
    /// (another thread, no free slot, or no batch to publish at the end of), when addOne goes
    /// the locked way.
    void built() noexcept { ++m_stagedBuilt; }
    void* takeStagedSlots() noexcept;
    /// Publishes the records built in taken slots and gives the unused ones back. Finaliser
    /// thread only.
    void publishStaged() noexcept;
    static void publishAtBatchEnd(void* hospice) noexcept;

    struct alignas(kRecordAlign) Slot {
        std::byte bytes[kRecordSize];
    };

    CriticalSection m_criticalSection;
    std::int32_t m_capacity;
    std::unique_ptr<Slot[]> m_slots;
    /// Both lists are reserved to the full capacity up front, so reserve never allocates.
    std::vector<std::int32_t> m_free;     // slots that can be handed out
    std::vector<std::int32_t> m_occupied; // slots that hold a record
    /// Raised under the lock (by addOne's locked way, and by publishStaged for a batch);
    /// read by anyone.
    std::atomic<std::int32_t> m_count{0};
    /// emptyHospice's list, reserved to the full capacity, lent to one emptying at a time so
    /// that emptying allocates nothing. Guarded by the lock.
    std::vector<std::int32_t> m_emptying;
    bool m_emptyingLent = false;

    /// The finaliser thread's slots: [0, m_stagedBuilt) hold records not yet published,
    /// [m_stagedBuilt, m_stagedTaken) are free. Touched by the finaliser thread only.
    std::unique_ptr<std::int32_t[]> m_staged;
    std::int32_t m_stagedTaken = 0;
    std::int32_t m_stagedBuilt = 0;
    std::int32_t m_stagedWanted = kFirstStagedSlots;
    bool m_stagedToPublish = false; // publishAtBatchEnd is registered for this batch
};
