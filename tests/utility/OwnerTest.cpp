// Owner<T> and OwnerReturn<T>: ownership transfer and the deallocation function they use.
#include <cstddef>
#include <new>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/utility/Owner.h>

namespace {

// Counts destructor calls and class-level deallocations to show who destroys an owned object,
// when, and with which delete. The two counters are shared by the helper types and reset by the
// fixture before a test. WithClassDelete raises both counters, while WithGlobalDelete raises only
// the first, so comparing them tells the deallocation paths apart.
int destroyed = 0;
int classDeletes = 0;

// Has class-level allocation functions, like the native export classes.
struct WithClassDelete {
    // Virtual, so an owner typed on the base can correctly delete a derived object.
    virtual ~WithClassDelete() { ++destroyed; }
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) noexcept {
        ++classDeletes;
        ::operator delete(p);
    }
};
struct DerivedWithClassDelete : WithClassDelete {
    int extra = 0;
};

// Uses the global allocation functions, like the iterators.
struct WithGlobalDelete {
    ~WithGlobalDelete() { ++destroyed; }
};

class OwnerTest : public ::testing::Test {
protected:
    void SetUp() override { destroyed = classDeletes = 0; }
};

TEST_F(OwnerTest, DestructionUsesTheClassDeallocationFunctionWhenThereIsOne) {
    {
        Owner<WithClassDelete> owner(new WithClassDelete);
        OwnerReturn<WithClassDelete> returned(new WithClassDelete);
        // Ownership converts from derived to base; the temporary gives its object up, so the scope
        // destroys three objects in total and not four.
        Owner<WithClassDelete> fromDerived(
            Owner<DerivedWithClassDelete>(new DerivedWithClassDelete));
    }
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(classDeletes, 3);
    {
        Owner<WithGlobalDelete> owner(new WithGlobalDelete);
        OwnerReturn<WithGlobalDelete> returned(new WithGlobalDelete);
    }
    EXPECT_EQ(destroyed, 5);
    // Unchanged, because the last two objects went through the global delete.
    EXPECT_EQ(classDeletes, 3);
}

TEST_F(OwnerTest, OwnershipMovesWithoutDestroying) {
    auto* object = new WithClassDelete;
    OwnerReturn<WithClassDelete> returned(object);
    EXPECT_EQ(returned.get(), object);

    Owner<WithClassDelete> owner(std::move(returned));
    // Reading the moved-from object is intended: a transfer leaves null behind, which prevents a
    // second delete.
    EXPECT_EQ(returned.get(), nullptr);
    EXPECT_EQ(owner.get(), object);

    Owner<WithClassDelete> second(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(second.get(), object);
    EXPECT_EQ(destroyed, 0);

    // Gives the object up without destroying it, so the caller has to delete it, as happens at the
    // end.
    WithClassDelete* released = second.relinquish();
    EXPECT_EQ(released, object);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(destroyed, 0);
    delete released;
}

TEST_F(OwnerTest, ReplacingDestroysThePreviousObjectOnce) {
    Owner<WithClassDelete> owner(new WithClassDelete);
    // The old object is destroyed during the assignment, and the temporary ends up owning nothing,
    // so the count rises by one only.
    owner = Owner<WithClassDelete>(new WithClassDelete);
    EXPECT_EQ(destroyed, 1);
    owner.reset();
    EXPECT_EQ(destroyed, 2);
    OwnerReturn<WithClassDelete> returned(new WithClassDelete);
    // Assigning an empty return value destroys the held object in the same way.
    returned = OwnerReturn<WithClassDelete>();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(classDeletes, 3);
    static_assert(sizeof(Owner<WithClassDelete>) == sizeof(void*));
    static_assert(!std::is_copy_constructible_v<Owner<WithClassDelete>>);
    static_assert(!std::is_copy_constructible_v<OwnerReturn<WithClassDelete>>);
}

} // namespace
