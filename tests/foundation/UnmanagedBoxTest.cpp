// APIUnmanagedBox holds one strong reference per box, released on every way a box is destroyed.
#include <memory>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/APIUnmanagedBox.h>
#include <interfaceapi/host/Handle.h>

#include "ProbeObject.h"

namespace {

using testing_probe::Probe;
using Box = APIUnmanagedBox<Probe>;

// Checks that each box owns one strong reference to its object and gives it up exactly once. The
// tests hand probes to boxes, which are then copied, assigned, moved or destroyed, and watch a
// counter that the probe's destructor increments. Because a probe dies as soon as its last handle
// goes, the counter shows at which step the final reference was released.
static_assert(std::has_virtual_destructor_v<Box>);
static_assert(sizeof(Box) == sizeof(void*) + sizeof(Probe), "a vptr and the one handle");

// A derived box, to destroy through the base class.
class TaggedBox : public Box {
public:
    TaggedBox(const Probe& probe, int& tagDestroyed)
        : Box(probe)
        , m_tagDestroyed(tagDestroyed) {}
    ~TaggedBox() override { ++m_tagDestroyed; }

private:
    // Refers to the test's own counter, which must be declared before the box so that it outlives
    // it.
    int& m_tagDestroyed;
};

TEST(UnmanagedBox, BoxKeepsTheObjectAfterTheLastOutsideHandleGoes) {
    int destroyed = 0;
    Probe probe = host::gcnew<Probe>(destroyed);
    // A plain pointer holds no reference, so it serves for comparison without keeping the probe
    // alive.
    auto* raw = probe.get();
    auto box = std::make_unique<Box>(probe);
    probe = nullptr;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(box->get().get(), raw);
    box.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(UnmanagedBox, CopiesShareTheObjectAndEachHoldsItsOwnReference) {
    int destroyed = 0;
    auto original = std::make_unique<Box>(host::gcnew<Probe>(destroyed));
    auto copy = std::make_unique<Box>(*original);
    EXPECT_EQ(copy->get(), original->get());
    original.reset();
    EXPECT_EQ(destroyed, 0);
    // This second probe shares the counter with the first. Assigning over it brings the count to
    // 1, and it stays there after copy is reset because assigned still holds the first probe.
    Box assigned(host::gcnew<Probe>(destroyed));
    assigned = *copy; // releases the second probe, takes another reference to the first
    EXPECT_EQ(destroyed, 1);
    copy.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(assigned.get());
}

TEST(UnmanagedBox, MovingHandsTheReferenceOver) {
    int destroyed = 0;
    Box source(host::gcnew<Probe>(destroyed));
    auto* raw = source.get().get();
    {
        Box target(std::move(source));
        EXPECT_EQ(target.get().get(), raw);
        EXPECT_FALSE(source.get()); // a moved-from box is empty
    }
    // The count is already 1 while source is still in scope, so the moved-from box was not keeping
    // the probe alive.
    EXPECT_EQ(destroyed, 1);
}

TEST(UnmanagedBox, DestroyingThroughTheBaseOrAsAnArrayReleasesEveryReference) {
    int destroyed = 0;
    int tagDestroyed = 0;
    Probe probe = host::gcnew<Probe>(destroyed);
    std::unique_ptr<Box> derived = std::make_unique<TaggedBox>(probe, tagDestroyed);
    // Together with derived, four boxes now hold the probe. Resetting derived leaves three
    // references and a count of 0; only deleting the whole array brings it to 1.
    std::unique_ptr<Box[]> boxes(new Box[3]{Box(probe), Box(probe), Box(probe)});
    probe = nullptr;
    derived.reset();
    EXPECT_EQ(tagDestroyed, 1);
    EXPECT_EQ(destroyed, 0);
    boxes.reset();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
