// Sweep cases of the tables and iterators of the five families. A failing call must leave
// the whole table (or the walk's position) as it was; list results run over two mappings, so
// a failure also comes after the first element's proxy exists.
#include <cstdint>

#include <interfaceapi/InterfaceAPI.h>

#include "SweepCase.h"
#include "support/TableFamilies.h"

namespace reliability {
namespace {

using namespace table_families;

// The info mapped to key(rank) in the scenes.
template <class F>
typename F::Info rankedInfo(int rank) {
    // Rank 0 gives "Info A" and rank 5 "Info F". A different text for each rank lets contents()
    // show an info that ended up under the wrong key. Ranks above 25 would run past the letter Z.
    return F::info(std::u16string(u"Info ") + static_cast<char16_t>(u'A' + rank));
}

// The null test lets callers pass a getter's or lookup's result straight in, without first
// checking that it found something.
template <class Proxy>
void disposeIfAny(const Proxy& proxy) {
    if (proxy != nullptr) {
        proxy.Dispose();
    }
}

// Disposes the elements, not the list itself; null elements are skipped.
template <class Proxy>
void disposeAll(const host::IList<Proxy>& list) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        disposeIfAny(list[i]);
    }
}

// The whole table as text: its count and each mapping in key order.
template <class F>
std::string contents(const typename F::Table& table) {
    // Keys and infos are fetched as two separate lists and paired by index below, so the text is
    // meaningful as long as both lists come in the same order. Two mappings read as "2: key0=info0
    // key1=info1", and an empty table as "0:".
    const auto keys = table.GetKeys();
    const auto values = table.GetValues();
    std::string text = std::to_string(table.Count()) + ":";
    for (std::int32_t i = 0; i < keys.Count(); ++i) {
        text += " " + F::keyText(keys[i]) + "=" + F::infoText(values[i]);
    }
    // The elements are disposed at once, so that observing a table before and after a call does
    // not leave proxies for the finaliser.
    disposeAll(keys);
    disposeAll(values);
    return text;
}

// Where an iterator stands, read without moving it.
template <class F>
std::string position(const typename F::Iterator& iterator) {
    // A null key is a valid answer here and reads as "nothing". The text combines the done flag
    // with the key, so a change in either one shows in the comparison.
    const auto key = iterator.GetKey();
    std::string text = std::string(iterator.IsDone() ? "done" : "not done") + " at " +
                       (key == nullptr ? std::string("nothing") : F::keyText(key));
    disposeIfAny(key);
    return text;
}

// A table with mappings of ranks 0 .. count-1, kept by the scene.
template <class F>
typename F::Table filledTable(Scene& scene, int count) {
    // The table is kept first because the scene disposes in reverse order: the infos and keys go
    // before the table, and so does an iterator that a case keeps later.
    const auto table = scene.keep(host::gcnew<typename F::Table>());
    for (int rank = 0; rank < count; ++rank) {
        const auto key = scene.keep(F::key(rank));
        const auto info = scene.keep(rankedInfo<F>(rank));
        table.Add(key, info);
    }
    return table;
}

// Adds one case for each enveloped operation of the family. Each case holds a `prepare` function
// that builds the table and arguments in the scene and returns two closures: the bare operation,
// which runs while the failure is armed, and the reading of the state to compare. Anything that is
// not part of the operation therefore belongs in `prepare`, not in the returned closure.
template <class F>
void addFamily(SweepCases& cases) {
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    const auto member = [](std::u16string_view name) {
        return memberFunction(F::kTable, name);
    };
    const auto iteratorMember = [](std::u16string_view name) {
        return memberFunction(F::kIterator, name);
    };
    // A case on a table of `rows` mappings; `call` gets the table and the scene.
    const auto onTable = [](int rows, auto call) {
        // `rows` and `call` are captured by value because the closure is stored in `cases` and
        // runs after addFamily has returned.
        return [rows, call](Scene& scene) {
            const Table table = filledTable<F>(scene, rows);
            // `call` runs here, during preparation, and makes its arguments; what it returns is
            // the operation to run later. Both closures hold their own handle to the table.
            return PreparedCall{call(scene, table), [table] {
                                    return contents<F>(table);
                                }};
        };
    };

    cases.push_back(
        {constructionFunction(F::kNativeTable), identity::Construction::Default, [](Scene&) {
             // No subject exists before a construction, so there is nothing to observe and the
             // second closure is empty. The new table is disposed within the call because the
             // scene does not know it.
             return PreparedCall{[] { host::gcnew<Table>().Dispose(); }, {}};
         }});
    cases.push_back({member(u"Count::get"), identity::Construction::None,
                     onTable(1, [](Scene&, const Table& table) {
                         return [table] {
                             static_cast<void>(table.Count());
                         };
                     })});
    cases.push_back({member(u"ContainsKey"), identity::Construction::None,
                     onTable(1, [](Scene& scene, const Table& table) {
                         // A new key of rank 0, not the one used to fill the table, so the
                         // operation has to match by value.
                         const auto key = scene.keep(F::key(0));
                         return [table, key] {
                             static_cast<void>(table.ContainsKey(key));
                         };
                     })});
    cases.push_back({member(F::kLookup), identity::Construction::None,
                     onTable(1, [](Scene& scene, const Table& table) {
                         const auto key = scene.keep(F::key(0));
                         return [table, key] {
                             // The found info is disposed inside the run. If the lookup throws, no
                             // result reaches disposeIfAny.
                             disposeIfAny(F::lookup(table, key));
                         };
                     })});
    // The closing values set `repeatedCall` to 1 and `elements` to 2. The element count must equal
    // the number of rows given to onTable, since the sequence of native calls is built from it.
    cases.push_back({member(u"GetKeys"), identity::Construction::None,
                     onTable(2,
                             [](Scene&, const Table& table) {
                                 return [table] {
                                     disposeAll(table.GetKeys());
                                 };
                             }),
                     1, 2});
    cases.push_back({member(u"GetValues"), identity::Construction::None,
                     onTable(2,
                             [](Scene&, const Table& table) {
                                 return [table] {
                                     disposeAll(table.GetValues());
                                 };
                             }),
                     1, 2});
    // A new key: a failing Add adds nothing.
    cases.push_back({member(u"Add"), identity::Construction::None,
                     onTable(1, [](Scene& scene, const Table& table) {
                         // The table holds rank 0 alone, so rank 5 is new and a mapping added
                         // despite the failure would change the count from 1 to 2.
                         const auto key = scene.keep(F::key(5));
                         const auto info = scene.keep(rankedInfo<F>(5));
                         return [table, key, info] {
                             table.Add(key, info);
                         };
                     })});
    cases.push_back({member(u"Remove"), identity::Construction::None,
                     onTable(2, [](Scene& scene, const Table& table) {
                         // Rank 1 is the second of the two mappings. If the removal took effect
                         // although it failed, the text would go from two mappings to one.
                         const auto key = scene.keep(F::key(1));
                         return [table, key] {
                             table.Remove(key);
                         };
                     })});
    cases.push_back(
        {member(u"Clear"), identity::Construction::None, onTable(2, [](Scene&, const Table& table) {
             // Two mappings make a partial clearing visible as well as a complete one.
             return [table] {
                 table.Clear();
             };
         })});
    cases.push_back({member(F::kInternalGetter), identity::Construction::None,
                     onTable(1, [](Scene&, const Table& table) {
                         return [table] {
                             F::internalIterator(table).Dispose();
                         };
                     })});

    // Iterator operations on a walk over two mappings, standing on the first when `started`.
    const auto onIterator = [](bool started, auto call) {
        // As with onTable, the captures are by value, but here `call` gets just the iterator,
        // since these operations need no further arguments.
        return [started, call](Scene& scene) {
            const Table table = filledTable<F>(scene, 2);
            // The iterator is kept after its table and is therefore disposed before it.
            const Iterator iterator = scene.keep(F::internalIterator(table));
            if (started) {
                // This step happens before the failure is armed. It puts the walk on the first of
                // two mappings, leaving MoveNext a second one to reach and Reset a position to
                // give up.
                iterator.MoveNext();
            }
            return PreparedCall{call(iterator), [iterator] {
                                    return position<F>(iterator);
                                }};
        };
    };
    cases.push_back({iteratorMember(u"MoveNext"), identity::Construction::None,
                     onIterator(true, [](const Iterator& iterator) {
                         // If the walk advanced despite the failure, position() would report the
                         // second key instead of the first.
                         return [iterator] {
                             static_cast<void>(iterator.MoveNext());
                         };
                     })});
    cases.push_back({iteratorMember(u"IsDone"), identity::Construction::None,
                     onIterator(true, [](const Iterator& iterator) {
                         return [iterator] {
                             static_cast<void>(iterator.IsDone());
                         };
                     })});
    cases.push_back({iteratorMember(u"Reset"), identity::Construction::None,
                     onIterator(true, [](const Iterator& iterator) {
                         // Starting from a mapping is what gives this case its meaning: on an
                         // iterator that had not moved, a reset that took effect would look the
                         // same as one that did not.
                         return [iterator] {
                             iterator.Reset();
                         };
                     })});
    cases.push_back({iteratorMember(u"GetKey"), identity::Construction::None,
                     onIterator(true, [](const Iterator& iterator) {
                         return [iterator] {
                             disposeIfAny(iterator.GetKey());
                         };
                     })});
    cases.push_back({iteratorMember(u"GetValue"), identity::Construction::None,
                     onIterator(true, [](const Iterator& iterator) {
                         return [iterator] {
                             disposeIfAny(iterator.GetValue());
                         };
                     })});
}

// Members that reach enveloped operations: Current and CurrentObject (GetKey, then GetValue),
// the public iterator getter and GetEnumerator (the internal getter).
template <class F>
void addCompositeFamily(SweepCases& cases) {
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    // `cases` can be captured by reference because this lambda is used just while
    // addCompositeFamily runs; the `prepare` functions it stores outlive it and so capture by
    // value.
    const auto composite = [&cases](std::u16string_view proxyClass, std::u16string_view name,
                                    std::function<PreparedCall(Scene&)> prepare,
                                    std::vector<std::u16string_view> reached) {
        // The remaining fields keep their defaults, so no native call is repeated for these cases.
        SweepCase c{memberFunction(proxyClass, name), identity::Construction::None,
                    std::move(prepare)};
        for (const std::u16string_view operation : reached) {
            // The reached names are resolved against the class of the member itself: Current on
            // the iterator becomes the iterator's GetKey and GetValue, and GetEnumerator on the
            // table becomes the table's internal getter.
            c.reaches.push_back(
                memberFunction(proxyClass == F::kIterator ? F::kIterator : F::kTable, operation));
        }
        cases.push_back(std::move(c));
    };
    const auto onWalk = [](auto call) {
        // Unlike in addFamily, `call` is the operation itself and not a maker of it, so it must
        // not run until the returned closure does.
        return [call](Scene& scene) {
            const Table table = filledTable<F>(scene, 2);
            const Iterator iterator = scene.keep(F::internalIterator(table));
            iterator.MoveNext();
            return PreparedCall{[iterator, call] { call(iterator); },
                                [iterator] {
                                    return position<F>(iterator);
                                }};
        };
    };
    const auto onTable = [](auto call) {
        return [call](Scene& scene) {
            const Table table = filledTable<F>(scene, 2);
            return PreparedCall{[table, call] { call(table); },
                                [table] {
                                    return contents<F>(table);
                                }};
        };
    };
    // The reached operations are listed in call order. A failure in GetValue comes when the key's
    // proxy already exists, and that proxy must not stay alive.
    composite(F::kIterator, u"Current", onWalk([](const Iterator& iterator) {
                  const auto pair = iterator.Current();
                  disposeIfAny(pair.Key());
                  disposeIfAny(pair.Value());
              }),
              {u"GetKey", u"GetValue"});
    // Nothing is disposed here, so after a successful call the key and value proxies are left to
    // the finaliser.
    composite(F::kIterator, u"CurrentObject", onWalk([](const Iterator& iterator) {
                  static_cast<void>(iterator.CurrentObject()); // the boxed pair is dropped
              }),
              {u"GetKey", u"GetValue"});
    // This name is a label for the member and not a row to look up; the row comes from the reached
    // internal getter. The returned iterator is disposed within the call, as the scene does not
    // keep it.
    composite(F::kTable, u"public iterator getter",
              onTable([](const Table& table) { F::publicIterator(table).Dispose(); }),
              {F::kInternalGetter});
    composite(F::kTable, u"GetEnumerator",
              onTable([](const Table& table) { table.GetEnumerator().Dispose(); }),
              {F::kInternalGetter});
}

} // namespace

// Each family is listed by hand, so a new one has to be added here and in addTableCases to be
// swept in both ways.
void addCompositeTableCases(SweepCases& cases) {
    addCompositeFamily<FontTables>(cases);
    addCompositeFamily<LinetypeTables>(cases);
    addCompositeFamily<LineweightTables>(cases);
    addCompositeFamily<PatternTables>(cases);
    addCompositeFamily<LayerTables>(cases);
}

void addTableCases(SweepCases& cases) {
    addFamily<FontTables>(cases);
    addFamily<LinetypeTables>(cases);
    addFamily<LineweightTables>(cases);
    addFamily<PatternTables>(cases);
    addFamily<LayerTables>(cases);
}

} // namespace reliability
