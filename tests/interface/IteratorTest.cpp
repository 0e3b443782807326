// Table iterators of all five families: the walk, its ends, copies, and invalidation.
#include <functional>
#include <vector>

#include "FamilyCases.h"

namespace interface_test {
namespace {

// Runs one set of iterator checks over each table family, reaching keys, infos and tables only
// through the functions of the Family type. Mappings carry the texts i0, i1 and so on by rank, so
// a position reads as a short text and a walk as a list of them. An iterator starts before the
// first mapping and needs moveNext before it has anything to hand out. Once its table has really
// changed or is gone, using it throws; a new iterator has to be taken from the table.
template <class Family>
class IteratorTest : public NativeTest {
protected:
    using Table = typename Family::Table;
    using Iterator = typename Family::Iterator;

    // A table holding the keys of ranks 0..count-1 (added backwards), info "i<rank>".
    static void fill(Table& table, int count) {
        // Adding in reverse makes insertion order the opposite of key order, so an ascending walk
        // can only come from the table's own sorting.
        for (int rank = count - 1; rank >= 0; --rank) {
            table.add(Family::key(rank), Family::info(infoFor(rank)));
        }
    }
    static std::u16string infoFor(int rank) {
        // One digit per rank, which holds for ranks 0 to 9; rank 2 gives "i2".
        return std::u16string(u"i") + static_cast<char16_t>(u'0' + rank);
    }
    // Where the iterator stands: the info text, or "" when it stands on no mapping (and then
    // both holders must be empty).
    static std::u16string standing(const Iterator& iterator) {
        // Both calls hand out new objects, and the holders free them when the function ends.
        Owner<typename Family::Key> key(iterator.getKey());
        Owner<typename Family::Info> info(iterator.getValue());
        EXPECT_EQ(static_cast<bool>(key), static_cast<bool>(info));
        // An info with an empty text would look like no mapping at all, so test infos need a text.
        return info ? Family::infoText(*info) : std::u16string();
    }
    // Walks to the end, returning the info texts met.
    static std::vector<std::u16string> walk(Iterator& iterator) {
        std::vector<std::u16string> met;
        // Steps before it reads, so the walk begins after the current position: from i0 of three
        // mappings it returns i1 and i2.
        while (iterator.moveNext()) {
            // Standing on the last mapping is not yet done; isDone turns true only when a further
            // moveNext has returned false.
            EXPECT_FALSE(iterator.isDone());
            met.push_back(standing(iterator));
        }
        return met;
    }
};
TYPED_TEST_SUITE(IteratorTest, AllFamilies, FamilyName);

TYPED_TEST(IteratorTest, WalksInKeyOrderFromBeforeTheFirstMapping) {
    using Family = TypeParam;
    typename Family::Table table;
    this->fill(table, 3);
    auto iterator = Family::iterate(table);

    // There is something ahead, so the iterator is not done although it stands on no mapping.
    EXPECT_FALSE(iterator.isDone());
    EXPECT_EQ(this->standing(iterator), u""); // before the first mapping
    EXPECT_EQ(this->walk(iterator), (std::vector<std::u16string>{u"i0", u"i1", u"i2"}));
    EXPECT_TRUE(iterator.isDone());
    EXPECT_EQ(this->standing(iterator), u""); // past the last
    // Another step past the end stays there and does not wrap round to the first mapping.
    EXPECT_FALSE(iterator.moveNext());
    EXPECT_TRUE(iterator.isDone());

    // Keys come with their own infos.
    iterator.reset();
    ASSERT_TRUE(iterator.moveNext());
    const Owner<typename Family::Key> key(iterator.getKey());
    // The key belongs to rank 0, so key and info are not shifted against each other.
    EXPECT_TRUE(sameKey<Family>(*key, Family::key(0)));
}

TYPED_TEST(IteratorTest, AnEmptyTableIsDoneAtOnce) {
    using Family = TypeParam;
    const typename Family::Table table;
    auto iterator = Family::iterate(table);
    // True before a single moveNext, unlike a table with mappings, where the start position is not
    // done.
    EXPECT_TRUE(iterator.isDone());
    EXPECT_FALSE(iterator.moveNext());
    EXPECT_EQ(this->standing(iterator), u"");
}

TYPED_TEST(IteratorTest, ResetGoesBackToBeforeTheFirstMapping) {
    using Family = TypeParam;
    typename Family::Table table;
    this->fill(table, 2);
    auto iterator = Family::iterate(table);
    // Goes past the end first, so that reset has to undo the finished state and not just a step.
    this->walk(iterator);

    iterator.reset();
    EXPECT_FALSE(iterator.isDone());
    EXPECT_EQ(this->standing(iterator), u"");
    EXPECT_EQ(this->walk(iterator), (std::vector<std::u16string>{u"i0", u"i1"}));
}

TYPED_TEST(IteratorTest, CopiesTakeThePositionAndThenWalkOnTheirOwn) {
    using Family = TypeParam;
    typename Family::Table table;
    this->fill(table, 3);
    auto iterator = Family::iterate(table);
    ASSERT_TRUE(iterator.moveNext());

    // Both ways of copying are tried: copy() gives a heap object to be owned, the copy constructor
    // a local one.
    const Owner<typename Family::Iterator> copied(iterator.copy());
    typename Family::Iterator constructed(iterator);
    EXPECT_EQ(this->standing(*copied), u"i0");
    EXPECT_EQ(this->standing(constructed), u"i0");

    // Two steps take this copy from i0 to i2. The original must still stand on i0, which shows
    // that the position is not shared.
    ASSERT_TRUE(copied->moveNext());
    ASSERT_TRUE(copied->moveNext());
    EXPECT_EQ(this->standing(*copied), u"i2");
    EXPECT_EQ(this->standing(iterator), u"i0");
    EXPECT_EQ(this->walk(constructed), (std::vector<std::u16string>{u"i1", u"i2"}));

    // Two iterators from the table walk independently too.
    auto second = Family::iterate(table);
    // A second iterator from the table starts before the first mapping, wherever the others stand,
    // so one step brings it to i0.
    ASSERT_TRUE(second.moveNext());
    EXPECT_EQ(this->standing(second), u"i0");
}

TYPED_TEST(IteratorTest, GetKeyAndGetValueHandOutNewCopies) {
    using Family = TypeParam;
    typename Family::Table table;
    this->fill(table, 1);
    auto iterator = Family::iterate(table);
    ASSERT_TRUE(iterator.moveNext());
    Owner<typename Family::Info> first(iterator.getValue());
    const Owner<typename Family::Info> second(iterator.getValue());
    EXPECT_NE(first.get(), second.get());
    // Changes only the copy in hand. standing then fetches another copy, which must still read i0.
    Family::setInfoText(*first, u"changed");
    EXPECT_EQ(this->standing(iterator), u"i0");
}

// Each way of changing a table, and whether it really changes it.
template <class Family>
struct TableChange {
    const char* name;
    std::function<void(typename Family::Table&)> change;
    // Decides which check applies: true means the old iterator must fail, false that it must go on
    // from where it stood.
    bool changes;
};

// Relies on fill having added ranks 0 to 2, so ranks 4 and 5 are absent. Adding a present key
// counts as a change although the number of mappings stays the same. Rank 5 is the highest the
// layer family has.
template <class Family>
std::vector<TableChange<Family>> tableChanges() {
    using Table = typename Family::Table;
    return {
        {"add of a new key", [](Table& t) { t.add(Family::key(4), Family::info(u"n")); }, true},
        {"add of a present key", [](Table& t) { t.add(Family::key(0), Family::info(u"n")); }, true},
        {"remove of a present key", [](Table& t) { t.remove(Family::key(1)); }, true},
        {"remove of an absent key", [](Table& t) { t.remove(Family::key(5)); }, false},
        {"clear", [](Table& t) { t.clear(); }, true},
    };
}

TYPED_TEST(IteratorTest, EveryUseFailsOnceTheTableHasChanged) {
    using Family = TypeParam;
    for (const auto& c : tableChanges<Family>()) {
        SCOPED_TRACE(c.name);
        // A new table for each change, so the changes do not build on one another.
        typename Family::Table table;
        this->fill(table, 3);
        auto iterator = Family::iterate(table);
        ASSERT_TRUE(iterator.moveNext());
        c.change(table);

        if (!c.changes) {
            // Removing an absent key leaves the iterator valid and its position untouched, so from
            // i0 it still meets i1 and i2.
            EXPECT_EQ(this->walk(iterator), (std::vector<std::u16string>{u"i1", u"i2"}));
            continue;
        }
        // Copying is among the uses that fail, so a stale iterator cannot be turned into a fresh
        // one. The holders free the result should a call return after all.
        const std::vector<std::function<void()>> uses = {
            [&] { iterator.moveNext(); },
            [&] { iterator.isDone(); },
            [&] { iterator.reset(); },
            [&] { Owner<typename Family::Key> k(iterator.getKey()); },
            [&] { Owner<typename Family::Info> i(iterator.getValue()); },
            [&] { Owner<typename Family::Iterator> copy(iterator.copy()); },
            [&] { typename Family::Iterator copy(iterator); },
        };
        for (const auto& use : uses) {
            EXPECT_EQ(applicationErrorOf(use),
                      u"The export mapping table was changed after this iterator was made; get "
                      u"a new iterator from the table.");
        }
        // A new iterator sees the changed table.
        auto fresh = Family::iterate(table);
        // With three mappings at first, the new walk meets 4, 3, 2 or 0 of them, depending on the
        // change.
        EXPECT_EQ(this->walk(fresh).size(), static_cast<std::size_t>(table.getCount()));
    }
}

TYPED_TEST(IteratorTest, ChangesAfterANewIteratorLeaveOnlyOlderIteratorsBehind) {
    using Family = TypeParam;
    typename Family::Table table;
    this->fill(table, 2);
    // Never moved before the table changes: an iterator goes stale even if it has not been stepped
    // yet.
    auto old = Family::iterate(table);
    table.remove(Family::key(0));
    auto current = Family::iterate(table);
    // Emptying and refilling the table does not bring an older iterator back, whatever the table
    // holds afterwards.
    table.clear();
    table.add(Family::key(3), Family::info(u"i3"));
    auto latest = Family::iterate(table);

    EXPECT_EQ(this->walk(latest), (std::vector<std::u16string>{u"i3"}));
    // Only the presence of a message matters here; its wording is checked in the test above.
    EXPECT_FALSE(applicationErrorOf([&] { old.moveNext(); }).empty());
    EXPECT_FALSE(applicationErrorOf([&] { current.moveNext(); }).empty());
}

TYPED_TEST(IteratorTest, AnIteratorOutlivingItsTableFailsAndStillFreesEverything) {
    using Family = TypeParam;
    // Made with new so that the table can be deleted while the iterator is still in scope.
    auto* table = new typename Family::Table();
    this->fill(*table, 2);
    auto iterator = Family::iterate(*table);
    ASSERT_TRUE(iterator.moveNext());
    delete table;

    // A destroyed table gives a different message from a changed one, so callers can tell the two
    // apart.
    EXPECT_EQ(applicationErrorOf([&] { iterator.moveNext(); }),
              u"The export mapping table of this iterator has been destroyed.");
    // getValue is refused too, even though the mapping it stood on still exists.
    EXPECT_EQ(applicationErrorOf([&] { Owner<typename Family::Info> i(iterator.getValue()); }),
              u"The export mapping table of this iterator has been destroyed.");
    // The mappings live on with the iterator alone; the fixture checks they go with it.
    EXPECT_EQ(interface_diagnostics::liveInstances<typename Family::Key>(), 2);
}

} // namespace
} // namespace interface_test
