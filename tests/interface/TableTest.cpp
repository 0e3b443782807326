// Tables of all five families: ordering, replace/remove/lookup semantics and copies.
#include <vector>

#include "FamilyCases.h"

namespace interface_test {
namespace {

// Runs one set of table tests for each family, with the family type supplying keys by rank, infos
// by text, the lookup and the changes. A rank is a key's expected place in the table's order, so
// tests can add keys in any order and compare plain integers. The helpers turn what a table hands
// out back into ranks and texts, and the tests use them to check order, replacement, removal and
// the independence of copies.
template <class Family>
class TableTest : public NativeTest {
protected:
    using Key = typename Family::Key;
    using Info = typename Family::Info;
    using Table = typename Family::Table;

    static void add(Table& table, int rank, std::u16string_view info) {
        table.add(Family::key(rank), Family::info(info));
    }
    // The info text mapped to the key of `rank`, or "<none>".
    static std::u16string infoAt(const Table& table, int rank) {
        // The lookup hands over an object that the caller owns, or null for an absent key; Owner
        // releases it on return.
        const Owner<Info> info(Family::lookup(table, Family::key(rank)));
        return info ? Family::infoText(*info) : u"<none>";
    }
    // Ranks of the keys as getKeys returns them (-1 for a key of no rank).
    static std::vector<int> keyRanks(const Table& table) {
        std::vector<int> ranks;
        Arr<Key> keys(table.getKeys());
        for (const Key& key : keys) {
            int found = -1;
            // Tries ranks 0 to 5 and stops at the first match. A table holding ranks 2 and 0 gives
            // {0, 2}, and an unknown key gives -1.
            for (int rank = 0; rank < 6 && found < 0; ++rank) {
                found = sameKey<Family>(key, Family::key(rank)) ? rank : -1;
            }
            ranks.push_back(found);
        }
        return ranks;
    }
};
TYPED_TEST_SUITE(TableTest, AllFamilies, FamilyName);

TYPED_TEST(TableTest, NewTableIsEmpty) {
    using Family = TypeParam;
    const typename Family::Table table;
    EXPECT_EQ(table.getCount(), 0);
    EXPECT_FALSE(table.containsKey(Family::key(0)));
    EXPECT_EQ(this->infoAt(table, 0), u"<none>");
    EXPECT_EQ(table.getKeys().count(), 0);
    EXPECT_EQ(table.getValues().count(), 0);
}

TYPED_TEST(TableTest, KeysAndValuesComeInKeyOrderWhateverTheOrderOfAdding) {
    using Family = TypeParam;
    typename Family::Table table;
    // Neither ascending nor descending, so neither insertion order nor its reverse could pass for
    // key order.
    for (const int rank : {3, 0, 5, 1, 4, 2}) {
        // The text ends in the rank's digit, "info 3" for rank 3, which ties each value to its
        // key. The call needs this-> because the base class depends on the type parameter.
        this->add(table, rank, std::u16string(u"info ") + static_cast<char16_t>(u'0' + rank));
    }
    ASSERT_EQ(table.getCount(), 6);
    EXPECT_EQ(this->keyRanks(table), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    Arr<typename Family::Info> values(table.getValues());
    ASSERT_EQ(values.count(), 6);
    EXPECT_EQ(storedCount(values), 6);
    // Value i has to belong to key i, so the two returned arrays can be read side by side.
    for (int rank = 0; rank < 6; ++rank) {
        EXPECT_EQ(Family::infoText(values[rank]),
                  std::u16string(u"info ") + static_cast<char16_t>(u'0' + rank));
    }
}

TYPED_TEST(TableTest, AddOfAPresentKeyReplacesItsInfo) {
    using Family = TypeParam;
    typename Family::Table table;
    this->add(table, 1, u"first");
    this->add(table, 2, u"other");
    this->add(table, 1, u"second"); // an equal key, not the same object
    // Three adds with two distinct keys leave two entries.
    EXPECT_EQ(table.getCount(), 2);
    EXPECT_EQ(this->infoAt(table, 1), u"second");
    EXPECT_EQ(this->infoAt(table, 2), u"other");
}

TYPED_TEST(TableTest, RemoveTakesOnlyItsKeyAndIgnoresAbsentKeys) {
    using Family = TypeParam;
    typename Family::Table table;
    this->add(table, 0, u"zero");
    this->add(table, 1, u"one");
    this->add(table, 2, u"two");

    table.remove(Family::key(1));
    EXPECT_EQ(this->keyRanks(table), (std::vector<int>{0, 2}));
    // Rank 1 is already gone and rank 5 was never added; both calls must leave the table as it is.
    table.remove(Family::key(1));
    table.remove(Family::key(5));
    EXPECT_EQ(this->keyRanks(table), (std::vector<int>{0, 2}));
    EXPECT_FALSE(table.containsKey(Family::key(1)));
    EXPECT_TRUE(table.containsKey(Family::key(2)));
    EXPECT_EQ(this->infoAt(table, 1), u"<none>");
}

TYPED_TEST(TableTest, ClearEmptiesAndTheTableStaysUsable) {
    using Family = TypeParam;
    typename Family::Table table;
    this->add(table, 0, u"zero");
    this->add(table, 1, u"one");
    table.clear();
    EXPECT_EQ(table.getCount(), 0);
    EXPECT_EQ(table.getKeys().count(), 0);
    this->add(table, 4, u"four");
    EXPECT_EQ(this->infoAt(table, 4), u"four");
}

TYPED_TEST(TableTest, TheTableKeepsCopiesAndHandsOutCopies) {
    using Family = TypeParam;
    typename Family::Table table;
    typename Family::Key key = Family::key(2);
    typename Family::Info info = Family::info(u"kept");
    table.add(key, info);

    // Changing what was added changes nothing in the table.
    Family::changeKey(key);
    EXPECT_TRUE(table.containsKey(Family::key(2)));
    // The changed key no longer equals the key of rank 2, and the table must not have followed the
    // change.
    EXPECT_FALSE(table.containsKey(key));

    // Nor does changing what came out: a lookup, a listed key, a listed value.
    Owner<typename Family::Info> looked(Family::lookup(table, Family::key(2)));
    // Both results are kept alive together, as otherwise the second could reuse the address of the
    // first and the comparison below would mean nothing.
    Owner<typename Family::Info> lookedAgain(Family::lookup(table, Family::key(2)));
    ASSERT_TRUE(looked && lookedAgain);
    EXPECT_NE(looked.get(), lookedAgain.get());
    Family::setInfoText(*looked, u"changed");
    Arr<typename Family::Key> keys(table.getKeys());
    Family::changeKey(keys[0]);
    Arr<typename Family::Info> values(table.getValues());
    Family::setInfoText(values[0], u"changed");

    EXPECT_EQ(this->infoAt(table, 2), u"kept");
    EXPECT_EQ(this->keyRanks(table), (std::vector<int>{2}));
    // The caller's own info must not be reached by changes to the objects that came out of the
    // table either.
    EXPECT_EQ(Family::infoText(info), u"kept");
}

} // namespace
} // namespace interface_test
