// The hospice: fixed storage handed out until full, records destroyed virtually, slots reused.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/db/DiscardedObjectsHospice.h>
#include <interfaceapi/db/MostlyDeadObject.h>

#include "Discarded.h"
#include "HospiceRecordForTests.h"

namespace {

// Hands raw pointers to a hospice through addOne and judges the outcome by its count and by an
// atomic counter that the objects' destructors bump. Discarded adds 1 and DiscardedTable adds 10,
// so a total also tells which destructors ran. From addOne on, the object belongs to the hospice:
// it lives until emptyHospice or the hospice's own destructor, or is deleted at once when no slot
// is left. Counters are declared before the hospice, because records still held at scope end write
// to them.
template <class T>
concept HeapAllocatable = requires(Discarded* object) {
    new T(object);
};

struct Ordinary {
    explicit Ordinary(Discarded*) {}
};
// Shows that the concept can hold, so its negation below is not true of just any type.
static_assert(HeapAllocatable<Ordinary>);
static_assert(std::is_abstract_v<MostlyDeadObject>);
static_assert(std::has_virtual_destructor_v<MostlyDeadObject>);
// The record's constructor does take a Discarded*, so it is the plain allocation that is rejected,
// not the argument.
static_assert(!HeapAllocatable<TestMostlyDeadType<Discarded>>,
              "records are placed, never allocated");
static_assert(sizeof(TestMostlyDeadType<Discarded>) == DiscardedObjectsHospice::kRecordSize);
// With 8-byte pointers that is one for virtual dispatch and one for the object; other pointer
// sizes pass unchecked.
static_assert(DiscardedObjectsHospice::kRecordSize == 16 || sizeof(void*) != 8);

TEST(DiscardedObjectsHospice, TakesObjectsUntilFullThenDestroysThemAtOnce) {
    // With capacity 0 the loop adds nothing and the very first object is deleted inside addOne.
    // With 3, three are held and the fourth is deleted, leaving the count at 3.
    for (const std::int32_t capacity : {0, 1, 3}) {
        SCOPED_TRACE(capacity);
        std::atomic<int> destroyed{0};
        DiscardedObjectsHospice hospice(capacity);
        EXPECT_EQ(hospice.capacity(), capacity);
        for (std::int32_t i = 0; i < capacity; ++i) {
            hospice.addOne(new Discarded(destroyed));
        }
        EXPECT_EQ(hospice.count(), capacity);
        EXPECT_EQ(destroyed, 0);
        hospice.addOne(new Discarded(destroyed)); // no slot left
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(hospice.count(), capacity);
    }
}

TEST(DiscardedObjectsHospice, NullIsIgnored) {
    DiscardedObjectsHospice hospice(2);
    // The cast gives addOne a type to deduce T from, which a bare nullptr would not.
    hospice.addOne(static_cast<Discarded*>(nullptr));
    EXPECT_EQ(hospice.count(), 0);
}

TEST(DiscardedObjectsHospice, EmptyingDestroysEveryRecordThroughItsOwnDestructor) {
    std::atomic<int> destroyed{0};
    DiscardedObjectsHospice hospice(4);
    hospice.addOne(new Discarded(destroyed));
    hospice.addOne(new DiscardedTable(destroyed));
    hospice.addOne(new Discarded(destroyed));
    // 1 + 10 + 1 makes 12. The second emptying finds nothing and leaves the total alone, so no
    // record is destroyed twice.
    EXPECT_EQ(hospice.emptyHospice(), 3);
    EXPECT_EQ(destroyed, 12); // two keys and one table, each by its own destructor
    EXPECT_EQ(hospice.count(), 0);
    EXPECT_EQ(hospice.emptyHospice(), 0);
    EXPECT_EQ(destroyed, 12);
}

TEST(DiscardedObjectsHospice, SlotsAreReusedAfterEmptying) {
    std::atomic<int> destroyed{0};
    DiscardedObjectsHospice hospice(2);
    for (int round = 0; round < 3; ++round) {
        hospice.addOne(new Discarded(destroyed));
        hospice.addOne(new Discarded(destroyed));
        // Round 1 expects 2, from round 0. Had the slots stayed taken, addOne would have deleted
        // both new objects at once and the total would be 4.
        EXPECT_EQ(destroyed, 2 * round) << "a slot was not given back";
        EXPECT_EQ(hospice.emptyHospice(), 2);
    }
    EXPECT_EQ(destroyed, 6);
}

TEST(DiscardedObjectsHospice, EmptiesFromAnyThread) {
    std::atomic<int> destroyed{0};
    DiscardedObjectsHospice hospice(8);
    std::thread finaliserLike([&] {
        for (int i = 0; i < 5; ++i) {
            hospice.addOne(new Discarded(destroyed));
        }
    });
    finaliserLike.join();
    std::int32_t emptied = 0;
    std::thread other([&] { emptied = hospice.emptyHospice(); });
    // The join orders the write to emptied before the read below, so a plain integer is enough.
    other.join();
    EXPECT_EQ(emptied, 5);
    EXPECT_EQ(destroyed, 5);
}

// A native object whose destructor discards another one into the same hospice, as a table
// holding a key would.
class Owning {
public:
    Owning(DiscardedObjectsHospice& hospice, std::atomic<int>& destroyed)
        : m_hospice(hospice)
        , m_destroyed(destroyed) {}
    // Runs while emptyHospice is destroying the record, and re-enters addOne, which takes the
    // hospice's lock.
    ~Owning() { m_hospice.addOne(new Discarded(m_destroyed)); }

private:
    DiscardedObjectsHospice& m_hospice;
    std::atomic<int>& m_destroyed;
};

TEST(DiscardedObjectsHospice, RecordDestructorsRunOutsideTheLock) {
    std::atomic<int> destroyed{0};
    // Two slots leave room for the new object even if the slot of the Owning is still taken.
    DiscardedObjectsHospice hospice(2);
    hospice.addOne(new Owning(hospice, destroyed));
    EXPECT_EQ(hospice.emptyHospice(), 1); // would deadlock if the lock were held
    EXPECT_EQ(hospice.count(), 1);        // the object it discarded on the way
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(hospice.emptyHospice(), 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(DiscardedObjectsHospice, DestroyingTheHospiceDestroysWhatItHolds) {
    std::atomic<int> destroyed{0};
    {
        DiscardedObjectsHospice hospice(3);
        hospice.addOne(new Discarded(destroyed));
        hospice.addOne(new DiscardedTable(destroyed));
    }
    // 1 + 10, counted as the inner scope ended.
    EXPECT_EQ(destroyed, 11);
}

TEST(DiscardedObjectsHospice, NegativeCapacityIsRefused) {
    EXPECT_THROW(DiscardedObjectsHospice(-1), std::invalid_argument);
}

TEST(MostlyDeadObject, DeletingARecordRunsItsDestructorAndLeavesTheStorage) {
    std::atomic<int> destroyed{0};
    // Stack storage: a real deallocation here would be caught by AddressSanitizer.
    alignas(DiscardedObjectsHospice::kRecordAlign)
        std::byte storage[DiscardedObjectsHospice::kRecordSize];
    MostlyDeadObject* record =
        new (storage) TestMostlyDeadType<Discarded>(new Discarded(destroyed));
    // Deletes through the base pointer, so the virtual destructor must reach the derived record
    // for the Discarded to be counted.
    delete record;
    EXPECT_EQ(destroyed, 1);
    // The storage is still ours: build another record in it.
    record = new (storage) TestMostlyDeadType<Discarded>(new Discarded(destroyed));
    // Ends the second record without any operator delete; nothing else would destroy an object
    // built in a byte array.
    record->~MostlyDeadObject();
    EXPECT_EQ(destroyed, 2);
}

} // namespace
