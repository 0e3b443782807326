// Weak links: staleness on destruction, null links, copies, redirection, cell lifetime.
#include <memory>
#include <new>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/utility/Allocators.h>

#include "LinkedTable.h"

namespace {

using Cells = Allor::AlloType<Allor::kLinkPool>;

// Follows links to LinkedTable objects through destruction, copying, assignment and redirection,
// checking what ptr() yields at each stage. A link reaches its object through a cell from the link
// pool, and the cell can outlive the object so that remaining links read null. The fixture
// compares the number of live cells before and after a test, which also catches a cell that stays
// behind when its last link is gone.
class ProxyLinkTest : public ::testing::Test {
protected:
    void SetUp() override { m_cellsBefore = Cells::liveBlocks(); }
    void TearDown() override { EXPECT_EQ(Cells::liveBlocks(), m_cellsBefore) << "cells leaked"; }

private:
    std::int64_t m_cellsBefore = 0;
};

TEST_F(ProxyLinkTest, YieldsTheObjectUntilItIsDestroyed) {
    auto table = std::make_unique<LinkedTable>(7);
    const ProxyLink link = table->link();
    ASSERT_EQ(link.ptr(), table->asReferenceableClass());
    // ptr() yields the ReferenceableClass part, and from() casts it back down to the whole object.
    EXPECT_EQ(LinkedTable::from(link.ptr()), table.get());
    table.reset();
    EXPECT_EQ(link.ptr(), nullptr);
}

TEST_F(ProxyLinkTest, NullLinkAlwaysYieldsNull) {
    const std::uint64_t allocations = Cells::allocationCount();
    const ProxyLink defaulted;
    const ProxyLink overNull(nullptr);
    const ProxyLink copy = overNull;
    EXPECT_EQ(defaulted.ptr(), nullptr);
    EXPECT_EQ(overNull.ptr(), nullptr);
    EXPECT_EQ(copy.ptr(), nullptr);
    EXPECT_EQ(Cells::allocationCount(), allocations) << "a null link needs no cell";
}

TEST_F(ProxyLinkTest, AsReferenceableClassYieldsTheObjectsOwnPart) {
    const LinkedTable table;
    ReferenceableClass* part = table.asReferenceableClass();
    EXPECT_EQ(part, static_cast<const ReferenceableClass*>(&table));
    EXPECT_EQ(LinkedTable::from(part), &table);
}

TEST_F(ProxyLinkTest, EndingALinkLeavesTheObjectAndOtherLinksAlone) {
    LinkedTable table(3);
    ProxyLink first = table.link();
    auto second = std::make_unique<ProxyLink>(table.link());
    // A copy stays valid by itself, even after both links made directly from the table have ended.
    const ProxyLink copyOfFirst = first;

    first.reset();
    EXPECT_EQ(first.ptr(), nullptr);
    EXPECT_EQ(second->ptr(), &table);
    EXPECT_EQ(copyOfFirst.ptr(), &table);
    second.reset();
    EXPECT_EQ(copyOfFirst.ptr(), &table);
    EXPECT_EQ(table.value(), 3);
}

TEST_F(ProxyLinkTest, LinksOutliveTheirObjectAndCopiesGoStaleTogether) {
    auto table = std::make_unique<LinkedTable>();
    ProxyLink link = table->link();
    ProxyLink copy = link;
    ProxyLink moved = std::move(copy);
    table.reset();
    EXPECT_EQ(link.ptr(), nullptr);
    EXPECT_EQ(moved.ptr(), nullptr);
    EXPECT_EQ(copy.ptr(), nullptr); // NOLINT(bugprone-use-after-move): moved-from is null
}

TEST_F(ProxyLinkTest, CopyingAnObjectDoesNotCarryItsLinks) {
    auto original = std::make_unique<LinkedTable>(1);
    const ProxyLink toOriginal = original->link();
    // The copy must get a cell of its own; sharing the original's would make links to the copy go
    // stale when the original dies.
    LinkedTable copy(*original);
    const ProxyLink toCopy = copy.link();
    EXPECT_EQ(toCopy.ptr(), &copy);

    LinkedTable assigned(2);
    const ProxyLink toAssigned = assigned.link();
    // Takes over the value but not the link state, so the existing link still leads to `assigned`.
    assigned = *original;
    EXPECT_EQ(toAssigned.ptr(), &assigned) << "assignment keeps each object's own links";

    original.reset();
    EXPECT_EQ(toOriginal.ptr(), nullptr);
    EXPECT_EQ(toCopy.ptr(), &copy);
    EXPECT_EQ(toAssigned.ptr(), &assigned);
}

TEST_F(ProxyLinkTest, InvalidateRedirectsExistingLinksOnly) {
    LinkedTable table, replacement;
    const ProxyLink before = table.link();
    // Existing links now lead to the replacement, while the table is cut off from them and gives
    // the next link a fresh start.
    table.proxyHolder().invalidate(replacement.asReferenceableClass());
    EXPECT_EQ(before.ptr(), &replacement);
    const ProxyLink after = table.link();
    EXPECT_EQ(after.ptr(), &table);

    // Affects only links made since the previous call: `after` becomes null, and `before` keeps
    // leading to the replacement.
    table.proxyHolder().invalidate(nullptr);
    EXPECT_EQ(after.ptr(), nullptr);
    EXPECT_EQ(before.ptr(), &replacement);
}

TEST_F(ProxyLinkTest, FailingToMakeTheCellThrowsAndChangesNothing) {
    LinkedTable table;
    // The cell is requested when the first link is made, not when the table is constructed, so the
    // failure hits the ProxyLink below.
    Cells::failAllocation();
    EXPECT_THROW(ProxyLink(table.asReferenceableClass()), std::bad_alloc);
    // The failure is used up, and the table can still be linked normally.
    const ProxyLink link = table.link();
    EXPECT_EQ(link.ptr(), &table);
}

TEST_F(ProxyLinkTest, OnlyTheHolderCanMakeAPassKey) {
    static_assert(!std::is_default_constructible_v<FriendOf<ReferenceableClass::ProxyHolder>>);
    // Outside code cannot build a cell from a bare object pointer.
    static_assert(!std::is_constructible_v<ProxyObject, ReferenceableClass*>);
}

} // namespace
