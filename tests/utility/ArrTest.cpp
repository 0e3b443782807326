// Native arrays: layout, growth, insertion, relocation, destruction and failure consistency.
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/utility/Allocators.h>
#include <interfaceapi/utility/Arr.h>

#include "TrackedElement.h"

namespace {

using Arrays = Allor::AlloType<Allor::kArrayPool>;

// Exercises the one-pointer array through its typed interface and through the ArrImpl functions,
// which take the element operations as function pointers. The fixture resets the shared
// elementLog() before a test and checks afterwards that no element is still live, so arrays must
// be gone when the test body ends. makeArray() builds contents whose ids equal their positions,
// ids() reads them back, and storedCount() looks straight into the block. Counts of copies and
// destructions in the log reveal how elements were moved, and armed copy or allocation failures
// reveal what state remains afterwards.
class ArrTest : public ::testing::Test {
protected:
    // The log is a single static object, so this also disarms a copy failure left over from an
    // earlier test.
    void SetUp() override { elementLog() = ElementLog{}; }
    void TearDown() override { EXPECT_EQ(elementLog().live, 0) << "elements leaked"; }

    // Elements 0..n-1 in storage for exactly `capacity` elements (at least n).
    static Arr<TrackedElement> makeArray(int n, int32_t capacity = 0) {
        Arr<TrackedElement> arr;
        // With the default capacity of 0 the appends grow the storage themselves; a capacity equal
        // to n leaves the array full, so the next insertion must grow it.
        arr.reserve(capacity);
        for (int i = 0; i < n; ++i) {
            // The temporary is copied into the array and then destroyed, so its id lands in the
            // destruction log too. Tests that check destruction order therefore clear that list
            // after building the array.
            arr.append(TrackedElement(i));
        }
        return arr;
    }

    static std::vector<int> ids(const Arr<TrackedElement>& arr) {
        std::vector<int> result;
        for (const TrackedElement& e : arr) {
            result.push_back(e.id());
            // The name is heap-backed, so comparing it catches an element whose bytes were moved
            // wrongly even when its id survived.
            EXPECT_EQ(e.name(), AString(("element-" + std::to_string(e.id())).c_str()));
        }
        return result;
    }

    static std::vector<int> range(int n) {
        std::vector<int> v(static_cast<std::size_t>(n));
        std::iota(v.begin(), v.end(), 0);
        return v;
    }

    // The 32-bit count as stored in the block, 16 bytes before the first element.
    static int32_t storedCount(const ArrBase& arr) {
        int32_t n = 0;
        std::memcpy(&n, static_cast<const std::byte*>(arr.storage()) - 16, sizeof n);
        return n;
    }
};

TEST_F(ArrTest, ArrayWithoutStorageIsEmptyEverywhere) {
    Arr<TrackedElement> arr;
    EXPECT_EQ(arr.storage(), nullptr);
    EXPECT_EQ(arr.count(), 0);
    EXPECT_EQ(arr.begin(), arr.end());
    EXPECT_EQ(ArrImpl::end(nullptr), nullptr);
    EXPECT_TRUE(ArrImpl::relocatable(nullptr));
    // Destroying an array that has no storage must do nothing, and the pointer stays null.
    ArrImpl::destroy(arr, DestructOper<TrackedElement>::FN);
    EXPECT_EQ(arr.storage(), nullptr);
    // The handle holds nothing but the pointer; the count lives in the block it points to.
    static_assert(sizeof(Arr<TrackedElement>) == sizeof(void*));
    static_assert(sizeof(ArrReturn<TrackedElement>) == sizeof(void*));
}

TEST_F(ArrTest, ManyAppendsKeepOrderAlignmentAndTheCountInItsPlace) {
    Arr<TrackedElement> arr = makeArray(200);
    EXPECT_EQ(arr.count(), 200);
    EXPECT_EQ(storedCount(arr), 200);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arr.data()) % 16, 0U);
    EXPECT_EQ(static_cast<void*>(arr.end()), ArrImpl::end(arr.storage()));
    EXPECT_EQ(arr.end() - arr.begin(), 200);
    EXPECT_EQ(ids(arr), range(200));
    EXPECT_TRUE(ArrImpl::relocatable(arr.storage()));
    // Growth relocates by bytes: only the appended temporaries were ever copied.
    EXPECT_EQ(elementLog().copies, 200);
    EXPECT_EQ(elementLog().placementNews, 200);
}

TEST_F(ArrTest, ReservedButEmptyStorageCountsZero) {
    Arr<TrackedElement> arr;
    arr.reserve(5);
    ASSERT_NE(arr.storage(), nullptr);
    EXPECT_EQ(arr.count(), 0);
    EXPECT_EQ(storedCount(arr), 0);
    EXPECT_EQ(ArrImpl::capacity(arr.storage()), 5);
    // With a count of zero the end coincides with the first element slot, so iterating over
    // reserved storage visits nothing.
    EXPECT_EQ(ArrImpl::end(arr.storage()), arr.storage());
}

TEST_F(ArrTest, InsertPlacesCopiesAtThePosition) {
    struct Case {
        int32_t position;
        int32_t count;
        std::vector<int> expected; // 9 marks the inserted element
    };
    // The array starts as 0, 1, 2, 3. Position 4 and position -1 both append, and three copies at
    // position 1 give 0, 9, 9, 9, 1, 2, 3.
    const Case cases[] = {
        {0, 1, {9, 0, 1, 2, 3}},  {2, 1, {0, 1, 9, 2, 3}},       {4, 1, {0, 1, 2, 3, 9}},
        {-1, 1, {0, 1, 2, 3, 9}}, {1, 3, {0, 9, 9, 9, 1, 2, 3}}, {2, 0, {0, 1, 2, 3}},
    };
    for (bool grow : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "position " << c.position << " count " << c.count
                                              << (grow ? " growing" : " in place"));
            // Capacity 4 is already full, while 8 has room for the longest result of 7 elements.
            Arr<TrackedElement> arr = makeArray(4, grow ? 4 : 8);
            const void* before = arr.storage();
            const TrackedElement nine(9);
            ArrImpl::insert(arr, nullptr, CopyConstructOper<TrackedElement>::FN,
                            RelocateOper<TrackedElement>::FN, &nine, c.position, c.count,
                            sizeof(TrackedElement), 2);
            EXPECT_EQ(ids(arr), c.expected);
            EXPECT_EQ(storedCount(arr), static_cast<int32_t>(c.expected.size()));
            // The block changes only when the array is full and something is really added;
            // inserting zero elements keeps it even at full capacity.
            EXPECT_EQ(arr.storage() == before, !grow || c.count == 0);
        }
    }
}

TEST_F(ArrTest, InsertCopiesAnElementOfTheSameArray) {
    // The source moves while the gap opens (in place) or its block is released (growth).
    for (int32_t spare : {0, 4}) {
        SCOPED_TRACE(::testing::Message() << "spare slots " << spare);
        Arr<TrackedElement> arr = makeArray(3, 3 + spare);
        // The argument is a reference into the array itself, so the value 2 has to survive the
        // shift or the change of block. Reading the source slot after the shift could yield a
        // different element.
        arr.insert(0, arr[2]);
        EXPECT_EQ(ids(arr), (std::vector<int>{2, 0, 1, 2}));
        // Element 0 is now the 2 inserted above, so a second 2 appears at the end.
        arr.append(arr[0]);
        EXPECT_EQ(ids(arr), (std::vector<int>{2, 0, 1, 2, 2}));
    }
}

TEST_F(ArrTest, InsertMakesDefaultElementsWithTheConstructOperation) {
    Arr<TrackedElement> arr = makeArray(2);
    // There is no source element and no copy operation here, so the gap is filled by the construct
    // operation, and default elements carry the id -1.
    ArrImpl::insert(arr, ConstructOper<TrackedElement>::FN, nullptr,
                    RelocateOper<TrackedElement>::FN, nullptr, 1, 2, sizeof(TrackedElement), 2);
    EXPECT_EQ(ids(arr), (std::vector<int>{0, -1, -1, 1}));
}

TEST_F(ArrTest, ReserveMovesElementsWithTheRelocateOperation) {
    // Static because a lambda without captures is needed to convert to a function pointer, and it
    // can still reach static variables. They outlive the call, so they are zeroed before use.
    static int relocations;
    static uint64_t relocated;
    relocations = 0;
    relocated = 0;
    ArrRelocateFn countingRelocate = [](void* dst, const void* src, uint64_t n, bool flag) {
        ++relocations;
        relocated += n;
        // Forwards to the real operation, so the elements do arrive in the new block and can be
        // checked at the end.
        RelocateOper<TrackedElement>::FN(dst, src, n, flag);
    };
    Arr<TrackedElement> arr = makeArray(3);
    const int copiesBefore = elementLog().copies;

    ArrImpl::reserve(arr, countingRelocate, 2, sizeof(TrackedElement), 2);
    EXPECT_EQ(relocations, 0) << "enough room already: nothing moves";

    ArrImpl::reserve(arr, countingRelocate, 50, sizeof(TrackedElement), 2);
    // A single call moves the three elements together, and the copy counter stays where it was.
    EXPECT_EQ(relocations, 1);
    EXPECT_EQ(relocated, 3U);
    EXPECT_EQ(ArrImpl::capacity(arr.storage()), 50);
    EXPECT_EQ(elementLog().copies, copiesBefore);
    EXPECT_EQ(ids(arr), range(3));
}

TEST_F(ArrTest, DestroyRunsDestructorsFirstToLastAndReleasesStorage) {
    const int64_t blocksBefore = Arrays::liveBlocks();
    Arr<TrackedElement> arr = makeArray(6);
    // Drops the ids logged by the temporaries in makeArray(), leaving only what destroy() adds.
    elementLog().destroyed.clear();
    ArrImpl::destroy(arr, DestructOper<TrackedElement>::FN);
    EXPECT_EQ(elementLog().destroyed, range(6));
    EXPECT_EQ(arr.storage(), nullptr);
    EXPECT_EQ(Arrays::liveBlocks(), blocksBefore);
}

TEST_F(ArrTest, ReturnedArrayIsTakenOverOrDestroyedInOrder) {
    {
        ArrReturn<TrackedElement> returned(makeArray(3));
        Arr<TrackedElement> local;
        // The swap hands the block to the local array and leaves the returned one null, so the
        // elements are destroyed only once.
        local.swap(returned);
        EXPECT_EQ(returned.storage(), nullptr);
        EXPECT_EQ(ids(local), range(3));
        Arr<TrackedElement> taken(ArrReturn<TrackedElement>(makeArray(2)));
        EXPECT_EQ(ids(taken), range(2));
    }
    {
        ArrReturn<TrackedElement> dropped(makeArray(4));
        EXPECT_EQ(dropped.count(), 4);
        // Cleared while the array is still alive, so that the list checked after the scope holds
        // just the four destructions made by the ArrReturn destructor.
        elementLog().destroyed.clear();
    }
    EXPECT_EQ(elementLog().destroyed, range(4));
}

TEST_F(ArrTest, FailingCopyLeavesTheArrayConsistent) {
    struct Case {
        int32_t position;
        bool grow;
    };
    // Covers appending, where no tail moves, and inserting at 1, where the elements 1 and 2 must
    // end up back in place after the failure, both with spare room and with a full block.
    for (Case c : {Case{-1, false}, Case{1, false}, Case{-1, true}, Case{1, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << "position " << c.position << (c.grow ? " growing" : ""));
        Arr<TrackedElement> arr = makeArray(3, c.grow ? 3 : 8);
        // The log is not reset between cases, so the check works on the difference.
        const int placementDeletes = elementLog().placementDeletes;
        // Armed after makeArray(), whose own appends make copies and would use up the failure.
        // Building `nine` is not a copy and does not count.
        elementLog().copiesUntilFailure = 1;
        const TrackedElement nine(9);
        EXPECT_THROW(arr.insert(c.position, nine), CopyFailure);
        // When a constructor throws inside a placement new expression, the language calls the
        // matching placement delete, here exactly once.
        EXPECT_EQ(elementLog().placementDeletes, placementDeletes + 1);
        EXPECT_EQ(arr.count(), 3);
        EXPECT_EQ(ids(arr), range(3));
        // The failure counter has reached zero, so this copy succeeds and shows that the count and
        // the slots still agree.
        arr.append(nine); // still usable
        EXPECT_EQ(arr.count(), 4);
    }
}

TEST_F(ArrTest, FailureInsideAMultipleInsertKeepsTheCopiesMadeBefore) {
    Arr<TrackedElement> arr = makeArray(3);
    const TrackedElement nine(9);
    // Four copies are requested at position 1 and the third throws. The two finished ones stay,
    // and the tail 1, 2 closes up behind them, which makes 3 + 2 = 5 elements.
    elementLog().copiesUntilFailure = 3;
    EXPECT_THROW(ArrImpl::insert(arr, nullptr, CopyConstructOper<TrackedElement>::FN,
                                 RelocateOper<TrackedElement>::FN, &nine, 1, 4,
                                 sizeof(TrackedElement), 2),
                 CopyFailure);
    EXPECT_EQ(ids(arr), (std::vector<int>{0, 9, 9, 1, 2}));
    EXPECT_EQ(storedCount(arr), 5);
}

TEST_F(ArrTest, CopyConstructOperKeepsEarlierCopiesWhenOneThrows) {
    // Raw bytes, so no element exists in a slot until the operation constructs one and nothing is
    // destroyed automatically.
    alignas(TrackedElement) std::byte slots[3 * sizeof(TrackedElement)];
    const TrackedElement source[3] = {TrackedElement(0), TrackedElement(1), TrackedElement(2)};
    elementLog().copiesUntilFailure = 2;
    EXPECT_THROW(CopyConstructOper<TrackedElement>::FN(slots, source, 3), CopyFailure);
    // Two constructions were started and the second failed, so slot 0 holds an element and the
    // third slot was never touched.
    EXPECT_EQ(elementLog().placementNews, 2);
    EXPECT_EQ(elementLog().placementDeletes, 1);
    EXPECT_EQ(std::launder(reinterpret_cast<TrackedElement*>(slots))->id(), 0);
    // The surviving copy belongs to the caller; without this call TearDown() would report it as
    // leaked.
    DestructOper<TrackedElement>::FN(1, slots);
}

TEST_F(ArrTest, StorageFailureLeavesTheArrayUnchanged) {
    // Filled to its exact capacity of 2, so the next append has to request a new block.
    Arr<TrackedElement> arr = makeArray(2, 2);
    const void* before = arr.storage();
    Arrays::failAllocation();
    EXPECT_THROW(arr.append(TrackedElement(2)), std::bad_alloc);
    // The first failure was used up by the append, so it has to be armed again for reserve().
    Arrays::failAllocation();
    EXPECT_THROW(arr.reserve(10), std::bad_alloc);
    EXPECT_EQ(arr.storage(), before);
    EXPECT_EQ(ids(arr), range(2));
}

TEST_F(ArrTest, EraseDestroysTheRangeAndClosesTheGap) {
    Arr<TrackedElement> arr = makeArray(6);
    elementLog().destroyed.clear();
    // Removes two elements starting at index 1. Only their ids are logged, so closing the gap runs
    // no destructor on the elements 3, 4 and 5 that move down.
    arr.erase(1, 2);
    EXPECT_EQ(elementLog().destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(arr), (std::vector<int>{0, 3, 4, 5}));
    arr.erase(3);
    EXPECT_EQ(ids(arr), (std::vector<int>{0, 3, 4}));
}

TEST_F(ArrTest, CopyIsIndependent) {
    Arr<TrackedElement> original = makeArray(3);
    Arr<TrackedElement> copy = original.copy();
    EXPECT_NE(copy.storage(), original.storage());
    // Clearing the original first would expose a copy that still shared its block.
    original.clear();
    EXPECT_EQ(ids(copy), range(3));
}

TEST_F(ArrTest, FixedStorageIsNotRelocatableAndMovesToTheHeapWhenOutgrown) {
    // Declared before the array that uses it, so it is destroyed after that array.
    ArrFixedStorage<TrackedElement, 2> buffer;
    Arr<TrackedElement> arr;
    buffer.attach(arr);
    EXPECT_FALSE(ArrImpl::relocatable(arr.storage()));
    EXPECT_EQ(ArrImpl::capacity(arr.storage()), 2);
    const int64_t blocksBefore = Arrays::liveBlocks();
    arr.append(TrackedElement(0));
    arr.append(TrackedElement(1));
    EXPECT_EQ(Arrays::liveBlocks(), blocksBefore) << "two elements fit the buffer";
    // The third element exceeds the two slots, so the contents move to a heap block, which is
    // relocatable again.
    arr.append(TrackedElement(2));
    EXPECT_TRUE(ArrImpl::relocatable(arr.storage()));
    EXPECT_EQ(ids(arr), range(3));

    Arr<TrackedElement> inPlace;
    ArrFixedStorage<TrackedElement, 4> second;
    second.attach(inPlace);
    inPlace.append(TrackedElement(7));
    elementLog().destroyed.clear();
    // Clearing also detaches the array: its storage becomes null, so it holds no pointer into
    // `second`, which is destroyed before it.
    inPlace.clear(); // destroys the element, leaves the buffer
    EXPECT_EQ(elementLog().destroyed, (std::vector<int>{7}));
    EXPECT_EQ(inPlace.storage(), nullptr);
}

TEST_F(ArrTest, HandingOverFixedStorageIsABrokenPrecondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Kept in a lambda because the comma in the template argument list would otherwise split the
    // macro's arguments.
    auto handOver = [] {
        ArrFixedStorage<TrackedElement, 2> buffer;
        Arr<TrackedElement> fixed;
        buffer.attach(fixed);
        Arr<TrackedElement> other;
        // Swapping would leave `other` pointing into a buffer that it does not own, so the call
        // must abort.
        other.swap(fixed);
    };
    EXPECT_DEATH(handOver(), "not relocatable");
}

TEST(ArrOfPlainValues, UsesTheGlobalPlacementNew) {
    Arr<int64_t> arr;
    for (int64_t i = 0; i < 40; ++i) {
        // Inserting at the front reverses the order: the last value, 39, ends up first and 0 ends
        // up last.
        arr.insert(0, i);
    }
    EXPECT_EQ(arr.count(), 40);
    EXPECT_EQ(arr[0], 39);
    EXPECT_EQ(arr[39], 0);
}

} // namespace
