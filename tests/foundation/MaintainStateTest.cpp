// The state guard: per-thread open counts on every path, and no way onto the heap.
#include <stdexcept>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/MaintainState.h>

namespace {

// Checks a scope guard that counts its open instances per thread and cannot be created with new.
// The concepts ask whether each form of new compiles for a type, and static assertions apply them
// to the guard. The tests compare openOnThisThread before, inside and after guarded scopes,
// including scopes left by an exception and a second thread.
template <class T>
concept HeapAllocatable = requires {
    new T();
};
template <class T>
concept ArrayAllocatable = requires {
    new T[2];
};
template <class T>
concept PlacementConstructible = requires(void* storage) {
    new (storage) T();
};

// Proves that the concepts can be true, so their false results for the guard below say something
// about the guard.
struct Ordinary {};
static_assert(HeapAllocatable<Ordinary> && ArrayAllocatable<Ordinary> &&
              PlacementConstructible<Ordinary>);
static_assert(!HeapAllocatable<OSKERA_MAINTAIN_STATE>);
static_assert(!ArrayAllocatable<OSKERA_MAINTAIN_STATE>);
static_assert(!PlacementConstructible<OSKERA_MAINTAIN_STATE>);
static_assert(!std::is_copy_constructible_v<OSKERA_MAINTAIN_STATE>);
static_assert(!std::is_move_constructible_v<OSKERA_MAINTAIN_STATE>);

TEST(MaintainState, NestedGuardsCountOpenAndClose) {
    // Counts are compared with this starting value, so the test does not depend on guards already
    // open on the thread. From 0 the readings are 1, 2, 1 and 0.
    const int before = OSKERA_MAINTAIN_STATE::openOnThisThread();
    {
        OSKERA_MAINTAIN_STATE outer;
        EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), before + 1);
        {
            OSKERA_MAINTAIN_STATE inner;
            EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), before + 2);
        }
        EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), before + 1);
    }
    EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), before);
}

TEST(MaintainState, ExceptionLeavingNestedGuardsClosesThemAll) {
    const int before = OSKERA_MAINTAIN_STATE::openOnThisThread();
    int openAtThrow = 0;
    EXPECT_THROW(
        {
            OSKERA_MAINTAIN_STATE outer;
            OSKERA_MAINTAIN_STATE inner;
            openAtThrow = OSKERA_MAINTAIN_STATE::openOnThisThread();
            throw std::runtime_error("native failure");
        },
        std::runtime_error);
    // Shows that both guards were counted when the exception left. Without it, guards that never
    // counted would pass the final check too.
    EXPECT_EQ(openAtThrow, before + 2);
    EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), before);
}

TEST(MaintainState, CountsAreKeptPerThread) {
    OSKERA_MAINTAIN_STATE mine;
    const int here = OSKERA_MAINTAIN_STATE::openOnThisThread();
    // Since -1 matches neither expected count, a value the thread never wrote fails the checks.
    int otherBefore = -1;
    int otherInside = -1;
    std::thread other([&] {
        otherBefore = OSKERA_MAINTAIN_STATE::openOnThisThread();
        OSKERA_MAINTAIN_STATE theirs;
        OSKERA_MAINTAIN_STATE nested;
        otherInside = OSKERA_MAINTAIN_STATE::openOnThisThread();
    });
    // Joining first makes the thread's writes visible here and free of a data race.
    other.join();
    EXPECT_EQ(otherBefore, 0);
    EXPECT_EQ(otherInside, 2);
    EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), here);
}

} // namespace
