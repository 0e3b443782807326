// Sweep cases of the tables and iterators of the four simple families. Each works on a table
// holding one mapping, so a list result makes one element copy; iterators stand on it.
#include "SweepCase.h"
#include "TableFamilies.h"

#include <cstdint>
#include <interfaceapi/InterfaceAPI.h>

namespace reliability {

namespace {

using namespace table_families;

// The table a case works on, with key(0) mapped to "Mapped".
template <class F>
typename F::Table tableWithOneMapping(Scene& scene) {
    const auto table = scene.keep(host::gcnew<typename F::Table>());
    table.Add(scene.keep(F::key(0)), scene.keep(F::info(u"Mapped")));
    return table;
}

// What a failing call must leave as it was: the count and the info of key(0).
template <class F>
std::function<std::string()> tableState(const typename F::Table& table,
                                        const typename F::Key& key) {
    return [table, key] {
        const auto found = F::lookup(table, key);
        const std::string mapped = found ? F::infoText(found) : std::string("<none>");
        if (found) {
            found.Dispose();
        }
        return std::to_string(table.Count()) + " " + mapped;
    };
}

template <class F, class List>
void disposeAll(const List& list) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        list[i].Dispose();
    }
}

template <class F>
void addFamily(SweepCases& cases) {
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    using Run = std::function<void(const Table&, const typename F::Key&, const typename F::Info&)>;
    const auto table = [&cases](std::u16string member, Run run) {
        cases.push_back(
            {memberFunction(F::kTable, member), identity::Construction::None, [run](Scene& scene) {
                 const Table subject = tableWithOneMapping<F>(scene);
                 const auto key = scene.keep(F::key(0));
                 const auto info = scene.keep(F::info(u"Other"));
                 return PreparedCall{[=] { run(subject, key, info); }, tableState<F>(subject, key)};
             }});
    };
    cases.push_back(
        {constructionFunction(F::kNativeTable), identity::Construction::Default, [](Scene&) {
             return PreparedCall{[] { host::gcnew<Table>().Dispose(); }, {}};
         }});
    table(u"Count::get",
          [](const Table& t, const auto&, const auto&) { static_cast<void>(t.Count()); });
    table(u"ContainsKey", [](const Table& t, const auto& key, const auto&) {
        static_cast<void>(t.ContainsKey(key));
    });
    table(std::u16string(F::kLookup), [](const Table& t, const auto& key, const auto&) {
        if (const auto found = F::lookup(t, key)) {
            found.Dispose();
        }
    });
    table(u"GetKeys", [](const Table& t, const auto&, const auto&) { disposeAll<F>(t.GetKeys()); });
    table(u"GetValues",
          [](const Table& t, const auto&, const auto&) { disposeAll<F>(t.GetValues()); });
    table(u"Add", [](const Table& t, const auto& key, const auto& info) { t.Add(key, info); });
    table(u"Remove", [](const Table& t, const auto& key, const auto&) { t.Remove(key); });
    table(u"Clear", [](const Table& t, const auto&, const auto&) { t.Clear(); });
    table(std::u16string(F::kInternalGetter),
          [](const Table& t, const auto&, const auto&) { F::internalIterator(t).Dispose(); });

    const auto step = [&cases](std::u16string member, std::function<void(const Iterator&)> run) {
        cases.push_back({memberFunction(F::kIterator, member), identity::Construction::None,
                         [run](Scene& scene) {
                             const Iterator subject =
                                 scene.keep(F::publicIterator(tableWithOneMapping<F>(scene)));
                             subject.MoveNext();
                             return PreparedCall{[=] { run(subject); }, {}};
                         }});
    };
    step(u"MoveNext", [](const Iterator& it) { static_cast<void>(it.MoveNext()); });
    step(u"IsDone", [](const Iterator& it) { static_cast<void>(it.IsDone()); });
    step(u"Reset", [](const Iterator& it) { it.Reset(); });
    step(u"GetKey", [](const Iterator& it) {
        if (const auto key = it.GetKey()) {
            key.Dispose();
        }
    });
    step(u"GetValue", [](const Iterator& it) {
        if (const auto info = it.GetValue()) {
            info.Dispose();
        }
    });
}

} // namespace

void addTableCases(SweepCases& cases) {
    addFamily<FontTables>(cases);
    addFamily<LinetypeTables>(cases);
    addFamily<LineweightTables>(cases);
    addFamily<PatternTables>(cases);
}

} // namespace reliability
