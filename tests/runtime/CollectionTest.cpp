// host::List, host::IList, host::KeyValuePair and host::Box.
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

using namespace host::literals;
using Pair = host::KeyValuePair<host::String, int>;

// Calls MoveNext() before each read of Current(), the order the enumerator requires, and returns
// the items in walk order. The walk moves the caller's own enumerator, which is left past the end:
// it needs Reset() before it can be drained again.
template <class E>
std::vector<decltype(std::declval<E>().Current())> drain(const E& enumerator) {
    std::vector<decltype(enumerator.Current())> items;
    while (enumerator.MoveNext()) {
        items.push_back(enumerator.Current());
    }
    return items;
}

TEST(ListTest, CapacityAddCountAndIndexer) {
    const host::List<int> list = host::gcnew<host::List<int>>(3);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list.Count(), 0);
    // The fourth value exceeds the requested capacity of 3, so the list has to grow and keep what
    // it holds. Only a capacity of at least 4 is checked, which leaves the growth step free.
    for (int value : {10, 20, 30, 40}) {
        list.Add(value);
    }
    EXPECT_EQ(list.Count(), 4);
    EXPECT_GE(list.Capacity(), 4);
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list[3], 40);
    // With four items the valid indices are 0 to 3, so -1 and 4 are the nearest invalid ones on
    // either side.
    for (std::int32_t index : {-1, 4}) {
        EXPECT_THROW((void)list[index], host::ArgumentOutOfRangeException) << index;
    }
    EXPECT_EQ(host::gcnew<host::List<int>>(0).Capacity(), 0);
    EXPECT_EQ(host::gcnew<host::List<int>>().Count(), 0);
    EXPECT_THROW((void)host::gcnew<host::List<int>>(-1), host::ArgumentOutOfRangeException);
}

TEST(ListTest, HandsOutAsIListAndEnumerates) {
    const host::List<host::String> list = host::gcnew<host::List<host::String>>(2);
    list.Add(u"a"_hs);
    const host::IList<host::String> asInterface = list;
    asInterface.Add(host::String(u"b"));
    // The interface handle and the list refer to one object: they compare equal, and an item added
    // through either counts for both.
    EXPECT_EQ(asInterface, list);
    EXPECT_EQ(asInterface.Count(), 2);
    EXPECT_EQ(asInterface[1], u"b"_hs);

    const host::IEnumerator<host::String> enumerator = asInterface.GetEnumerator();
    // Current() is valid only between a successful MoveNext() and the end of the walk, so it
    // throws here and again after the drain.
    EXPECT_THROW((void)enumerator.Current(), host::InvalidOperationException);
    EXPECT_EQ(drain(enumerator), (std::vector<host::String>{u"a"_hs, u"b"_hs}));
    EXPECT_FALSE(enumerator.MoveNext());
    EXPECT_THROW((void)enumerator.Current(), host::InvalidOperationException);
    enumerator.Reset();
    EXPECT_EQ(drain(enumerator).size(), 2u);
    enumerator.Dispose();

    const host::IEnumerable<host::String> enumerable = list;
    EXPECT_EQ(drain(enumerable.GetEnumerator()).size(), 2u);

    // Calling through a null interface handle raises a host exception that can be caught.
    const host::IList<host::String> none = nullptr;
    EXPECT_THROW((void)none.Count(), host::NullReferenceException);
}

TEST(ListTest, NonGenericProtocolBoxesValuesAndPassesHandles) {
    const host::List<Pair> pairs = host::gcnew<host::List<Pair>>(1);
    pairs.Add(Pair(u"key"_hs, 5));
    const host::IEnumerable<> basic = pairs;
    const host::IEnumerator<> enumerator = basic.GetBasicIEnumerator();
    ASSERT_TRUE(enumerator.MoveNext());
    const host::Object boxed = enumerator.CurrentObject();
    const Pair pair = boxed.as<host::Box<Pair>>().Value();
    EXPECT_EQ(pair.Key(), u"key"_hs);
    EXPECT_EQ(pair.Value(), 5);
    // Unboxing needs the exact boxed type: the pair's value is an int, but the box holds the whole
    // Pair.
    EXPECT_THROW((void)boxed.as<host::Box<int>>(), host::InvalidCastException);
    EXPECT_FALSE(enumerator.MoveNext());

    const host::List<host::List<int>> lists = host::gcnew<host::List<host::List<int>>>(1);
    const host::List<int> inner = host::gcnew<host::List<int>>(1);
    lists.Add(inner);
    const host::IEnumerator<> handles = lists.GetBasicIEnumerator();
    ASSERT_TRUE(handles.MoveNext());
    EXPECT_EQ(handles.CurrentObject(), inner); // handles are not boxed
}

TEST(ListTest, ElementsAreReferences) {
    const host::List<host::List<int>> lists = host::gcnew<host::List<host::List<int>>>(1);
    const host::List<int> inner = host::gcnew<host::List<int>>(1);
    lists.Add(inner);
    // The indexer gives a handle to the inner list itself, so the added item shows through
    // `inner`. A copied element would leave its count at 0.
    lists[0].Add(3);
    EXPECT_EQ(inner.Count(), 1);
    EXPECT_EQ(lists[0], inner);
}

TEST(BoxTest, HoldsAValue) {
    const host::Box<int> box = host::gcnew<host::Box<int>>(42);
    EXPECT_EQ(box.Value(), 42);
    const host::Object asObject = box;
    EXPECT_EQ(asObject.as<host::Box<int>>().Value(), 42);
    // A default-constructed Box is a null handle, with no value to read.
    EXPECT_THROW((void)host::Box<int>().Value(), host::NullReferenceException);
}

} // namespace
