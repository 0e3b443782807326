// Host enumerables as input ranges: the walk, and disposal of the enumerator on every exit,
// through range-for and through the standard library's range algorithms.
#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

using namespace host::literals;

// What one enumerator does, and what happened to it.
struct Script {
    // The number of items: the walk yields 1 up to `count`, so the default gives 1, 2, 3.
    int count = 3;
    // Compared with the zero-based position after it has advanced: 2 makes the third MoveNext
    // throw, once 1 and 2 have been delivered. The position is never negative then, so -1 means no
    // throw.
    int moveNextThrowsAt = -1; // 0: the first MoveNext
    bool disposeThrows = false;
    int disposals = 0;
};

// Plays back a Script and counts its disposals there. The script is held by raw pointer and must
// outlive the enumerator.
class ScriptedEnumerator : public host::implementation::Object,
                           public virtual host::implementation::IEnumerator<int> {
public:
    explicit ScriptedEnumerator(Script* script)
        : m_script(script) {
        // Without a finaliser the object dies with its last handle, on the releasing thread, so
        // none is left in the finaliser queue holding a pointer to a test's local script.
        host::GC::SuppressFinalize(*this);
    }
    bool MoveNext() override {
        ++m_position;
        if (m_position == m_script->moveNextThrowsAt) {
            throw host::Exception(u"move"_hs);
        }
        return m_position < m_script->count;
    }
    // The position starts at -1 and the first MoveNext makes it 0, so the first item is 1.
    int Current() override { return m_position + 1; }
    host::Object CurrentObject() override { return host::ToObject(Current()); }
    void Reset() override { m_position = -1; }
    void Dispose() override {
        // Counted before the throw, so a Dispose that fails is counted too.
        ++m_script->disposals;
        if (m_script->disposeThrows) {
            throw host::Exception(u"dispose"_hs);
        }
    }

private:
    Script* m_script;
    int m_position = -1;
};

class Sequence : public host::implementation::Object,
                 public virtual host::implementation::IEnumerable<int> {
public:
    explicit Sequence(Script* script)
        : m_script(script) {
        host::GC::SuppressFinalize(*this);
    }
    host::IEnumerator<int> GetEnumerator() override {
        // Each walk gets its own enumerator with its own position, but all of them share one
        // script, so `disposals` adds up over the walks of a sequence.
        return host::gcnew<host::Handle<ScriptedEnumerator>>(m_script);
    }
    host::IEnumerator<> GetBasicIEnumerator() override { return GetEnumerator(); }

private:
    Script* m_script;
};

// A user handle with its own GetEnumerator, as proxies have.
class SequenceHandle : public host::Handle<Sequence> {
public:
    using Handle::Handle;
    host::IEnumerator<int> GetEnumerator() const { return deref().GetEnumerator(); }
};

static_assert(std::ranges::input_range<SequenceHandle>);
static_assert(std::ranges::input_range<const SequenceHandle>);
static_assert(std::ranges::input_range<host::IEnumerable<host::String>>);
static_assert(std::ranges::input_range<host::IList<host::String>>);
static_assert(std::ranges::sized_range<host::List<host::String>>);
static_assert(std::ranges::sized_range<host::IList<host::String>>);
static_assert(std::same_as<std::ranges::range_value_t<host::IList<host::String>>, host::String>);
// Items come by value, as Current() returns them, so there is no element to refer to or change in
// place.
static_assert(std::same_as<std::ranges::range_reference_t<SequenceHandle>, int>);
static_assert(std::same_as<std::ranges::sentinel_t<SequenceHandle>, std::default_sentinel_t>);
// Single pass: an iterator moves, and is never copied (copies would share one position).
static_assert(!std::copyable<std::ranges::iterator_t<SequenceHandle>>);

// What the loop body does. The last two act on item 2 after recording it, so 2 is still among the
// items seen.
enum class Body { Runs, BreaksAt2, ThrowsAt2 };

struct Case {
    const char* name;
    Script script;
    Body body;
    std::vector<int> seen;
    std::string error; // message of the host exception that leaves the loop, or ""
};

TEST(EnumerationTest, DisposesTheEnumeratorOnEveryExit) {
    // Covers the ways out of a loop, with and without a failing Dispose. When two exceptions
    // compete, the one already unwinding is the one that arrives: with moveNextThrowsAt = 1 the
    // second MoveNext throws after item 1, and "move" is caught, not "dispose".
    const Case cases[] = {
        {"normal end", {}, Body::Runs, {1, 2, 3}, ""},
        {"empty", {.count = 0}, Body::Runs, {}, ""},
        {"break", {}, Body::BreaksAt2, {1, 2}, ""},
        {"body throws", {}, Body::ThrowsAt2, {1, 2}, "body"},
        {"first MoveNext throws", {.moveNextThrowsAt = 0}, Body::Runs, {}, "move"},
        {"later MoveNext throws", {.moveNextThrowsAt = 2}, Body::Runs, {1, 2}, "move"},
        {"Dispose throws at the end", {.disposeThrows = true}, Body::Runs, {1, 2, 3}, "dispose"},
        // An iterator of a standard range never throws from its destructor.
        {"Dispose throws after break", {.disposeThrows = true}, Body::BreaksAt2, {1, 2}, ""},
        {"Dispose throws while the body's exception unwinds",
         {.disposeThrows = true},
         Body::ThrowsAt2,
         {1, 2},
         "body"},
        {"Dispose throws while MoveNext's exception unwinds",
         {.moveNextThrowsAt = 1, .disposeThrows = true},
         Body::Runs,
         {1},
         "move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, since the table is const and the enumerator writes its disposals into the
        // script.
        Script script = c.script;
        const SequenceHandle sequence = host::gcnew<SequenceHandle>(&script);
        std::vector<int> seen;
        std::string error;
        try {
            for (int item : sequence) {
                seen.push_back(item);
                if (item == 2 && c.body == Body::BreaksAt2) {
                    break;
                }
                if (item == 2 && c.body == Body::ThrowsAt2) {
                    throw host::Exception(u"body"_hs);
                }
            }
        } catch (const host::Exception& exception) {
            error = exception.Message().ToUtf8();
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(error, c.error);
        // Exactly one on every path: a Dispose that threw is not tried again.
        EXPECT_EQ(script.disposals, 1);
    }
}

TEST(EnumerationTest, WalksHostCollectionsAndInterfaces) {
    const host::List<host::String> list = host::gcnew<host::List<host::String>>(3);
    for (const char16_t* text : {u"x", u"y", u"z"}) {
        list.Add(host::String(text));
    }
    // Collects three walks in a row, over the list and two interface handles to it. Each adds
    // "xyz", so a walk that started late or resumed an earlier position would show.
    std::u16string joined;
    for (const host::String& item : list) {
        joined += item.View();
    }
    const host::IEnumerable<host::String> enumerable = list;
    for (host::String item : enumerable) {
        joined += item.View();
    }
    for (const auto& item : host::IList<host::String>(list)) {
        joined += item.View();
    }
    EXPECT_EQ(joined, u"xyzxyzxyz");

    // A null handle, not an empty collection: starting the loop throws instead of running it zero
    // times.
    const host::IEnumerable<host::String> none;
    EXPECT_THROW(
        {
            for (const auto& item : none) {
                (void)item;
            }
        },
        host::NullReferenceException);
}

// An algorithm that stops at a match hands the walk to its result, which disposes the
// enumerator when it ends; one that walks to the end disposes it at the end.
TEST(EnumerationTest, RangeAlgorithmsDisposeTheEnumeratorOnce) {
    Script script;
    const SequenceHandle sequence = host::gcnew<SequenceHandle>(&script);
    {
        // The scope matters: `found` owns the unfinished walk, and its end is what triggers the
        // last disposal checked after the block.
        auto found = std::ranges::find_if(sequence, [](int item) { return item == 2; });
        ASSERT_FALSE(found == std::ranges::end(sequence));
        EXPECT_EQ(*found, 2);
        EXPECT_EQ(script.disposals, 0) << "the result still walks";
        // Assigning moves a new walk in and disposes the old enumerator, the first disposal. The
        // new walk already stands on its first item, 1. Its own disposal, when `found` goes out of
        // scope, is the second.
        found = host::begin(sequence); // the walk it replaces ends
        EXPECT_EQ(script.disposals, 1);
        EXPECT_EQ(*found, 1);
    }
    EXPECT_EQ(script.disposals, 2);

    script.disposals = 0;
    // No item is 9, so the search runs to the end and disposes there. The finished iterator it
    // returns must not dispose again.
    EXPECT_TRUE(std::ranges::find(sequence, 9) == std::ranges::end(sequence));
    EXPECT_EQ(script.disposals, 1);
    // Items 2 and 3 match. The disposal count checked next is also 2, but for another reason: one
    // from the search above and one from this walk.
    EXPECT_EQ(std::ranges::count_if(sequence, [](int item) { return item > 1; }), 2);
    EXPECT_EQ(script.disposals, 2);

    const host::List<host::String> list = host::gcnew<host::List<host::String>>(2);
    list.Add(host::String(u"b"));
    list.Add(host::String(u"a"));
    EXPECT_EQ(list.size(), 2U);
    EXPECT_EQ(host::IList<host::String>(list).size(), 2U);
    std::vector<host::String> copied;
    std::ranges::copy(list, std::back_inserter(copied));
    EXPECT_EQ(copied, (std::vector{host::String(u"b"), host::String(u"a")}));
    // Walks the list a second time: copying from it used up one enumerator, not the list.
    EXPECT_TRUE(std::ranges::equal(list, copied));
}

} // namespace
