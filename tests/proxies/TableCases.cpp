// The case tables of the five families' tables and iterators: each class, and a runner
// for each operation of the identity table. Table operations work on a table that maps key(0)
// to "Mapped"; iterator operations on an iterator standing on that one mapping.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <interfaceapi/interface/testing/DocumentTables.h>

#include "ProxyCases.h"
#include "support/TableFamilies.h"

namespace proxies_test {
namespace {

using namespace table_families;

// Adds the mapping of key(0) to "Mapped" and returns the handle it was given, not a new table, so
// the caller can fill a table and use it in one expression. The key and info proxies serve only
// this call and are disposed here; the table stays the caller's to dispose.
template <class F>
typename F::Table withOneMapping(const typename F::Table& table) {
    const typename F::Key key = F::key(0);
    const typename F::Info info = F::info(u"Mapped");
    table.Add(key, info);
    key.Dispose();
    info.Dispose();
    return table;
}

// The document table that the iterator cases walk: one mapping, never changed, so iterators
// over it stay valid. The document destroys it at exit.
template <class F>
typename F::NativeTable& walkedDocumentTable() {
    // Being static in a template, there is one document table for each family. It is declared
    // before the flag below because filling the table needs it.
    static interface_testing::DocumentTable<typename F::NativeTable> document;
    // A static initializer runs once, so however often this function is called, the mapping is
    // added a single time. The proxy used for filling is disposed at once; the table it refers to
    // belongs to the document and stays.
    static const bool filled = [] {
        withOneMapping<F>(host::gcnew<typename F::Table>(document.get())).Dispose();
        return true;
    }();
    // Only the initializer's effect is wanted; the cast keeps the compiler from warning about an
    // unused variable.
    static_cast<void>(filled);
    return *document.get();
}

// The native table that the iterator cases walk: the document table where the family has
// them; otherwise (the layer table) one this process keeps, filled through its own members.
template <class F>
typename F::NativeTable& walkedTable() {
    // The choice has to be made at compile time. The other branch calls the layer classes' own
    // getters, which the keys and infos of the remaining families do not have, so it must be
    // discarded for them.
    if constexpr (kDocumentTables<F>) {
        return walkedDocumentTable<F>();
    } else {
        // Static, so it outlives the iterators made over it, and it must not be changed after
        // filling, just like the document table.
        static typename F::NativeTable table;
        static const bool filled = [] {
            const typename F::Key key = F::key(0);
            const typename F::Info info = F::info(u"Mapped");
            // Filled through the native add, so no table proxy is involved; the key and info
            // proxies only lend their native objects for the call.
            table.add(*key.getNativeObjectAsExportLayerKey(),
                      *info.getNativeObjectAsExportLayerInfo());
            key.Dispose();
            info.Dispose();
            return true;
        }();
        static_cast<void>(filled);
        return table;
    }
}

// A live iterator standing on the one mapping of the walked table.
template <class F>
typename F::Iterator walkingIterator() {
    // Both branches end in the same state. A new iterator stands before the first mapping, and the
    // single MoveNext puts it on key(0); without that step GetKey and GetValue would have no
    // current mapping to read, and a second step would pass the end.
    if constexpr (kDocumentTables<F>) {
        const typename F::Iterator walking =
            F::publicIterator(host::gcnew<typename F::Table>(&walkedDocumentTable<F>()));
        walking.MoveNext();
        return walking;
    } else {
        // The layer family has no document table to start from, so the native iterator is created
        // here and handed to the proxy as its owner, by the argument true.
        const typename F::Iterator walking = host::gcnew<typename F::Iterator>(
            new typename F::NativeIterator(F::walk(walkedTable<F>())), true);
        walking.MoveNext();
        return walking;
    }
}

// The null result for the layer table is what makes registeredClassCases skip it.
template <class F>
const ARuntimeClass* runtimeClassOf() {
    if constexpr (kDocumentTables<F>) {
        return F::NativeTable::s_GetARunTimeClass();
    } else {
        return nullptr; // no runtime class, no creator
    }
}

// Adds two cases for a family, its table and then its iterator. What differs between the layer
// family and the others is settled by kDocumentTables: the runtime class, newNative and the
// not-owning behaviour.
template <class F>
void addClasses(std::vector<ClassCase>& cases) {
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    using NativeTable = typename F::NativeTable;
    using NativeIterator = typename F::NativeIterator;
    walkedTable<F>(); // made now, outside any counted call
    // The initializers follow the order of ClassCase's fields. The empty braces stand for
    // newNative, which is filled in below for some families only.
    ClassCase table{
        F::kTable,
        interface_diagnostics::NativeClassOf<NativeTable>::value,
        runtimeClassOf<F>(),
        host::TypeOf<Table>(),
        [] { return host::Object(withOneMapping<F>(host::gcnew<Table>())); },
        {},
        [] {
            // The shared_ptr keeps the native table alive next to the proxy and destroys it, since
            // the proxy is made with owned false.
            const auto native = std::make_shared<NativeTable>();
            return NotOwning{host::Object(host::gcnew<Table>(native.get(), false)), native};
        },
        [](const host::Object& proxy) { proxy.as<Table>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Table>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return F::nativeOf(proxy.as<Table>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Table>()); },
    };
    // Set under the same condition as the runtime class, so a case has either both or neither. The
    // branch is discarded for the layer table, whose native class therefore need not convert to
    // AObject.
    if constexpr (kDocumentTables<F>) {
        table.newNative = []() -> AObject* {
            return new NativeTable();
        };
    }
    table.referencesWhenNotOwning = kDocumentTables<F>;
    cases.push_back(std::move(table));
    // Iterators get a null runtime class and no newNative in every family, so code that calls
    // newNative must first check for it or start from registeredClassCases.
    cases.push_back(ClassCase{
        F::kIterator,
        interface_diagnostics::NativeClassOf<NativeIterator>::value,
        nullptr,
        host::TypeOf<Iterator>(),
        [] { return host::Object(walkingIterator<F>()); },
        {},
        [] {
            // The iterator walks the static table, so it cannot outlast what it refers to, however
            // long a test keeps it.
            const auto native = std::make_shared<NativeIterator>(F::walk(walkedTable<F>()));
            return NotOwning{host::Object(host::gcnew<Iterator>(native.get(), false)), native};
        },
        [](const host::Object& proxy) { proxy.as<Iterator>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Iterator>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return F::nativeOf(proxy.as<Iterator>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Iterator>()); },
    });
}

// What Add, Remove and Clear change: the count and the info mapped to key(0).
template <class F>
std::string tableState(const host::Object& subject) {
    // This handle refers to the subject's own table and must not be disposed here. The key and the
    // info found are temporaries of this function, and they are.
    const typename F::Table table = subject.as<typename F::Table>();
    const typename F::Key key = F::key(0);
    const typename F::Info found = F::lookup(table, key);
    std::string state =
        std::to_string(table.Count()) + ":" + (found ? F::infoText(found) : std::string("<none>"));
    key.Dispose();
    if (found) {
        found.Dispose();
    }
    return state;
}

// Lets the cases treat an argument passed as null and a getter that found nothing like any other
// result, since Dispose is not called through an empty handle.
template <class P>
void disposeIfAny(const P& proxy) {
    if (proxy) {
        proxy.Dispose();
    }
}

// The arguments of one prepared call: disposed with the call, however it ends.
template <class F>
struct Arguments {
    // Index 0 empties the key and index 1 the info; -1 leaves both valid. The info is "Other" and
    // not "Mapped", so that an info put in the place of the old one can be seen in tableState.
    explicit Arguments(int nullArgument)
        : key(nullArgument == 0 ? typename F::Key(nullptr) : F::key(0))
        , info(nullArgument == 1 ? typename F::Info(nullptr) : F::info(u"Other")) {}
    // A copy would hold the same two proxies, and its destructor would dispose them a second time.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    // Being a destructor, it also runs when the operation throws, which the failure tests rely on
    // when they count instances afterwards.
    ~Arguments() {
        disposeIfAny(key);
        disposeIfAny(info);
    }

    const typename F::Key key;
    const typename F::Info info;
};

// Adds the cases of one family: the table's constructors, its members, then the iterator's
// constructor and members. Names that differ between families, such as the lookup and the internal
// getter, come from F.
template <class F>
void addOperations(std::vector<OperationCase>& cases) {
    using Table = typename F::Table;
    using Key = typename F::Key;
    using Info = typename F::Info;
    using Iterator = typename F::Iterator;
    using NativeTable = typename F::NativeTable;
    const std::u16string_view table = F::kTable;
    // A table operation over key(0) and an info "Other", made before the call and disposed
    // with it; the argument at index nullArgument is passed null instead.
    using Run = std::function<void(const Table&, const Key&, const Info&)>;
    // Wraps a table member into a case. With changes true the case also gets tableState as its
    // read, and tests then compare the state before and after a failed call; otherwise read is a
    // null function and they skip that.
    const auto add = [&cases, table](std::u16string member, Run run, bool changes = false) {
        cases.push_back(
            {memberFunction(table, member), identity::Construction::None, table,
             [run](const host::Object& subject, int nullArgument) -> std::function<void()> {
                 // Made during prepare, before the returned call runs. The shared_ptr is needed
                 // because std::function requires a copyable callable and Arguments cannot be
                 // copied; copies of the call share one set, disposed with the last of them.
                 const auto args = std::make_shared<const Arguments<F>>(nullArgument);
                 // Everything is captured by value because the call is run after this lambda has
                 // returned.
                 return [run, subject, args] {
                     run(subject.as<Table>(), args->key, args->info);
                 };
             },
             changes ? std::function<std::string(const host::Object&)>(tableState<F>) : nullptr});
    };

    cases.push_back({constructionFunction(F::kNativeTable),
                     identity::Construction::Default,
                     table,
                     immediately([](const host::Object&, int) { host::gcnew<Table>().Dispose(); }),
                     {}});
    // The pointer constructor with ownership: the table made here is passed with owned true, so
    // the case does not delete it. Index 0 passes a null pointer instead.
    cases.push_back({memberFunction(table, table),
                     identity::Construction::None,
                     table,
                     immediately([](const host::Object&, int nullArgument) {
                         NativeTable* const object =
                             nullArgument == 0 ? nullptr : new NativeTable();
                         host::gcnew<Table>(object, true).Dispose();
                     }),
                     {}});
    // Same function name as the case before, told apart by Construction::Reference. It exists only
    // for families with document tables.
    if constexpr (kDocumentTables<F>) {
        cases.push_back(
            {memberFunction(table, table),
             identity::Construction::Reference,
             table,
             immediately([](const host::Object&, int nullArgument) {
                 // The proxy only refers to this table, so the unique_ptr destroys it, and does so
                 // after the proxy has been disposed. A proxy that deleted its table here would
                 // cause a double delete.
                 const auto document = std::make_unique<NativeTable>();
                 host::gcnew<Table>(nullArgument == 0 ? nullptr : document.get()).Dispose();
             }),
             {}});
    }
    add(u"Count::get",
        [](const Table& t, const Key&, const Info&) { static_cast<void>(t.Count()); });
    add(u"ContainsKey",
        [](const Table& t, const Key& key, const Info&) { static_cast<void>(t.ContainsKey(key)); });
    add(std::u16string(F::kLookup),
        [](const Table& t, const Key& key, const Info&) { disposeIfAny(F::lookup(t, key)); });
    add(u"GetKeys", [](const Table& t, const Key&, const Info&) {
        // The list holds proxies, and disposing the list's handle would not reach them, so each
        // element is disposed individually. An empty table gives a count of 0 and the loop does
        // nothing.
        const host::IList<Key> keys = t.GetKeys();
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            keys[i].Dispose();
        }
    });
    add(u"GetValues", [](const Table& t, const Key&, const Info&) {
        const host::IList<Info> infos = t.GetValues();
        for (std::int32_t i = 0; i < infos.Count(); ++i) {
            infos[i].Dispose();
        }
    });
    // Add, Remove and Clear pass true as the last argument because they alone among these members
    // change the table.
    add(
        u"Add", [](const Table& t, const Key& key, const Info& info) { t.Add(key, info); }, true);
    add(
        u"Remove", [](const Table& t, const Key& key, const Info&) { t.Remove(key); }, true);
    add(
        u"Clear", [](const Table& t, const Key&, const Info&) { t.Clear(); }, true);
    add(std::u16string(F::kInternalGetter),
        [](const Table& t, const Key&, const Info&) { F::internalIterator(t).Dispose(); });

    const std::u16string_view iterator = F::kIterator;
    // Wraps an iterator member into a case. These members take no arguments, so nothing is made in
    // advance and the null index is ignored.
    const auto step = [&cases, iterator](std::u16string member,
                                         std::function<void(const Iterator&)> run) {
        cases.push_back(
            {memberFunction(iterator, member),
             identity::Construction::None,
             iterator,
             immediately([run](const host::Object& subject, int) { run(subject.as<Iterator>()); }),
             {}});
    };
    cases.push_back({memberFunction(iterator, iterator),
                     identity::Construction::None,
                     iterator,
                     immediately([](const host::Object&, int nullArgument) {
                         // A new native iterator over the shared walked table, owned by the proxy
                         // through the argument true. Building the class cases has normally filled
                         // that table already; otherwise its filling would run inside this call.
                         auto* const object =
                             nullArgument == 0 ? nullptr
                                               : new
                                 typename F::NativeIterator(F::walk(walkedTable<F>()));
                         host::gcnew<Iterator>(object, true).Dispose();
                     }),
                     {}});
    // The live iterator stands on the only mapping, so this step moves past it. Each subject has
    // an iterator of its own, and the table itself is not touched, so other cases are unaffected.
    step(u"MoveNext", [](const Iterator& it) { static_cast<void>(it.MoveNext()); });
    step(u"IsDone", [](const Iterator& it) { static_cast<void>(it.IsDone()); });
    step(u"Reset", [](const Iterator& it) { it.Reset(); });
    // The returned key is a proxy for the caller to dispose, or an empty handle, which is skipped.
    step(u"GetKey", [](const Iterator& it) { disposeIfAny(it.GetKey()); });
    step(u"GetValue", [](const Iterator& it) { disposeIfAny(it.GetValue()); });
}

} // namespace

// The lambda has no parameter to deduce F from; forEachFamily has to name the family explicitly as
// its template argument.
void addTableClassCases(std::vector<ClassCase>& cases) {
    forEachFamily([&]<class F>() { addClasses<F>(cases); });
}

// Goes through the same families as addTableClassCases, so every proxy class named by an operation
// here also has a class case to make its subject from.
void addTableOperationCases(std::vector<OperationCase>& cases) {
    forEachFamily([&]<class F>() { addOperations<F>(cases); });
}

} // namespace proxies_test
