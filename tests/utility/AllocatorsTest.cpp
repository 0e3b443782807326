// Storage pools and the node allocator: a std::map drawing its nodes from the registry pool.
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Allocators.h>

namespace {

using Registry = Allor::AlloType<Allor::kRegistryPool>;
using Map = std::map<int, AString, std::less<>, TreeNodeAllocator<std::pair<const int, AString>>>;

// Counts live blocks in the registry pool to show that what goes out comes back, first with direct
// calls and then through a std::map whose nodes use TreeNodeAllocator. The tests compare against a
// count taken at their start, because the pool is shared by the whole process. An armed failure
// makes a chosen allocation throw, which shows what state is left behind.
TEST(AllocatorsTest, PoolBlocksAreAlignedAndCounted) {
    const std::int64_t live = Registry::liveBlocks();
    void* empty = Registry::allocate(0);
    void* block = Registry::allocate(40);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0U);
    EXPECT_EQ(Registry::liveBlocks(), live + 2);
    Registry::deallocate(block, 40);
    Registry::deallocate(empty, 0);
    Registry::deallocate(nullptr, 8);
    EXPECT_EQ(Registry::liveBlocks(), live);
}

TEST(AllocatorsTest, FailureHookFailsTheNthAllocationOnce) {
    // The hook counts allocations: the first succeeds, the second throws, and the third succeeds
    // because the failure is used up.
    Registry::failAllocation(2);
    void* first = Registry::allocate(8);
    EXPECT_THROW(static_cast<void>(Registry::allocate(8)), std::bad_alloc);
    void* third = Registry::allocate(8);
    Registry::deallocate(first, 8);
    Registry::deallocate(third, 8);

    Registry::failAllocation();
    // Cancels the failure armed just above; otherwise the next allocate() would throw out of the
    // test.
    Registry::failAllocation(0); // disarmed
    Registry::deallocate(Registry::allocate(8), 8);
}

TEST(AllocatorsTest, MapNodesComeFromTheRegistryPool) {
    static_assert(std::allocator_traits<TreeNodeAllocator<int>>::is_always_equal::value);
    static_assert(std::is_same_v<std::allocator_traits<TreeNodeAllocator<int>>::rebind_alloc<char>,
                                 TreeNodeAllocator<char>>);
    EXPECT_TRUE(TreeNodeAllocator<int>() == TreeNodeAllocator<double>());

    const std::int64_t live = Registry::liveBlocks();
    {
        Map map;
        for (int i = 0; i < 20; ++i) {
            map.emplace(i, AString("entry"));
        }
        // One block per node: neither the strings nor the empty map add to this pool's count.
        EXPECT_EQ(Registry::liveBlocks(), live + 20);
        EXPECT_EQ(map.at(7), AString("entry"));

        Registry::failAllocation();
        EXPECT_THROW(map.emplace(99, AString("lost")), std::bad_alloc);
        EXPECT_EQ(map.size(), 20U);
        EXPECT_EQ(map.count(99), 0U);

        // A map in storage from the pool, the way the registry keeps its own.
        void* storage = Registry::allocate(sizeof(Map));
        // Placement new does not own the storage, so the destructor must run first to free the
        // copied nodes, and the block is then returned with the size it was requested with.
        auto* pooled = new (storage) Map(map);
        EXPECT_EQ(pooled->size(), 20U);
        pooled->~Map();
        Registry::deallocate(storage, sizeof(Map));
    }
    EXPECT_EQ(Registry::liveBlocks(), live);
}

} // namespace
