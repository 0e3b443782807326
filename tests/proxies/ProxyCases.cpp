// The case tables: each key and info class, and a runner for each of its operations.
#include "ProxyCases.h"

#include "TableFamilies.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <interface/testing/DocumentTables.h>

namespace proxies_test {
namespace {

using namespace table_families;

using namespace Tavenor::Oskera::Proxy::DB;
using interface_testing::NativeClass;

// getNativeObjectAs<Native>, whichever class Proxy is.
const void* nativeObjectOf(const ExportFontKeyProxy& p) {
    return p.getNativeObjectAsExportFontKey();
}
const void* nativeObjectOf(const ExportFontInfoProxy& p) {
    return p.getNativeObjectAsExportFontInfo();
}
const void* nativeObjectOf(const ExportLinetypeKeyProxy& p) {
    return p.getNativeObjectAsExportLinetypeKey();
}
const void* nativeObjectOf(const ExportLinetypeInfoProxy& p) {
    return p.getNativeObjectAsExportLinetypeInfo();
}
const void* nativeObjectOf(const ExportLineweightKeyProxy& p) {
    return p.getNativeObjectAsExportLineweightKey();
}
const void* nativeObjectOf(const ExportLineweightInfoProxy& p) {
    return p.getNativeObjectAsExportLineweightInfo();
}
const void* nativeObjectOf(const ExportPatternKeyProxy& p) {
    return p.getNativeObjectAsExportPatternKey();
}
const void* nativeObjectOf(const ExportPatternInfoProxy& p) {
    return p.getNativeObjectAsExportPatternInfo();
}

template <class Proxy, class Native>
ClassCase makeClassCase(std::u16string_view proxyClass, NativeClass nativeClass,
                        Proxy (*makeLive)()) {
    return ClassCase{
        proxyClass,
        nativeClass,
        Native::s_GetARunTimeClass(),
        host::TypeOf<Proxy>(),
        [makeLive] { return host::Object(makeLive()); },
        []() -> AObject* { return new Native(); },
        [] {
            auto* const native = new Native();
            const std::shared_ptr<void> owner(native);
            return NotOwning{owner, host::gcnew<Proxy>(native, false)};
        },
        false,
        [](const host::Object& proxy) { proxy.as<Proxy>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Proxy>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return nativeObjectOf(proxy.as<Proxy>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Proxy>()); },
    };
}

using Cases = std::vector<OperationCase>;

template <class Proxy>
void addStringProperty(Cases& cases, std::u16string_view proxyClass, std::u16string_view property,
                       host::String (*get)(const Proxy&),
                       void (*set)(const Proxy&, const host::String&)) {
    const std::u16string name(property);
    cases.push_back(
        {memberFunction(proxyClass, name + u"::get"),
         identity::Construction::None,
         proxyClass,
         [get](const host::Object& subject, int) { static_cast<void>(get(subject.as<Proxy>())); },
         {}});
    cases.push_back({memberFunction(proxyClass, name + u"::set"), identity::Construction::None,
                     proxyClass,
                     [set](const host::Object& subject, int nullArgument) {
                         set(subject.as<Proxy>(),
                             nullArgument == 0 ? host::String() : host::String(u"Changed"));
                     },
                     [get](const host::Object& subject) {
                         return get(subject.as<Proxy>()).ToUtf8();
                     }});
}

template <class Proxy, class Value>
void addValueProperty(Cases& cases, std::u16string_view proxyClass, std::u16string_view property,
                      Value (*get)(const Proxy&), void (*set)(const Proxy&, Value), Value changed) {
    const std::u16string name(property);
    cases.push_back(
        {memberFunction(proxyClass, name + u"::get"),
         identity::Construction::None,
         proxyClass,
         [get](const host::Object& subject, int) { static_cast<void>(get(subject.as<Proxy>())); },
         {}});
    cases.push_back(
        {memberFunction(proxyClass, name + u"::set"), identity::Construction::None, proxyClass,
         [set, changed](const host::Object& subject, int) { set(subject.as<Proxy>(), changed); },
         [get](const host::Object& subject) {
             return std::to_string(static_cast<std::int32_t>(get(subject.as<Proxy>())));
         }});
}

// The value, default, copy and pointer constructors. makeValue runs the value constructor
// with the argument at index nullArgument null.
template <class Proxy, class Native>
void addConstructors(Cases& cases, std::u16string_view proxyClass, std::u16string_view nativeClass,
                     Proxy (*makeValue)(int nullArgument)) {
    const std::u16string function = constructionFunction(nativeClass);
    cases.push_back(
        {function,
         identity::Construction::Value,
         proxyClass,
         [makeValue](const host::Object&, int nullArgument) { makeValue(nullArgument).Dispose(); },
         {}});
    cases.push_back({function,
                     identity::Construction::Default,
                     proxyClass,
                     [](const host::Object&, int) { host::gcnew<Proxy>().Dispose(); },
                     {}});
    cases.push_back({function,
                     identity::Construction::Copy,
                     proxyClass,
                     [](const host::Object& subject, int nullArgument) {
                         const Proxy other =
                             nullArgument == 0 ? Proxy(nullptr) : subject.as<Proxy>();
                         host::gcnew<Proxy>(other).Dispose();
                     },
                     {}});
    cases.push_back({memberFunction(proxyClass, proxyClass),
                     identity::Construction::None,
                     proxyClass,
                     [](const host::Object&, int nullArgument) {
                         Native* const object = nullArgument == 0 ? nullptr : new Native();
                         host::gcnew<Proxy>(object, true).Dispose();
                     },
                     {}});
}

host::String nameOrNull(int nullArgument, int index, const char16_t* name) {
    return nullArgument == index ? host::String() : host::String(name);
}

// The values a family's table cases work with: the subject table maps key(0) to "Mapped";
// the operations get key(0) and an info "Other". They live as long as the cases and are
// disposed with them.
template <class F>
struct TableArguments {
    typename F::Key key = F::key(0);
    typename F::Info info = F::info(u"Other");
    TableArguments() = default;
    TableArguments(const TableArguments&) = delete;
    TableArguments& operator=(const TableArguments&) = delete;
    ~TableArguments() {
        key.Dispose();
        info.Dispose();
    }
};

template <class F>
typename F::Table tableWithOneMapping(const typename F::Table& table) {
    const typename F::Key key = F::key(0);
    const typename F::Info info = F::info(u"Mapped");
    table.Add(key, info);
    key.Dispose();
    info.Dispose();
    return table;
}

// The document table that iterator cases walk: one mapping, never changed, so iterators over
// it stay valid; it is destroyed at exit.
template <class F>
interface_testing::DocumentTable<typename F::NativeTable>& walkedDocumentTable() {
    static interface_testing::DocumentTable<typename F::NativeTable> document;
    static const bool filled = [] {
        const typename F::Table referencing = host::gcnew<typename F::Table>(document.get());
        tableWithOneMapping<F>(referencing).Dispose();
        return true;
    }();
    static_cast<void>(filled);
    return document;
}

template <class F>
std::vector<ClassCase> tableClassCases() {
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    using NativeTable = typename F::NativeTable;
    using NativeIterator = typename F::NativeIterator;
    walkedDocumentTable<F>();
    ClassCase table{
        F::kTable,
        interface_testing::NativeClassOf<NativeTable>::value,
        NativeTable::s_GetARunTimeClass(),
        host::TypeOf<Table>(),
        [] { return host::Object(tableWithOneMapping<F>(host::gcnew<Table>())); },
        []() -> AObject* { return new NativeTable(); },
        [] {
            auto* const native = new NativeTable();
            const std::shared_ptr<void> owner(native);
            return NotOwning{owner, host::gcnew<Table>(native, false)};
        },
        true,
        [](const host::Object& proxy) { proxy.as<Table>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Table>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return F::nativeOf(proxy.as<Table>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Table>()); },
    };
    ClassCase iterator{
        F::kIterator,
        interface_testing::NativeClassOf<NativeIterator>::value,
        nullptr,
        host::TypeOf<Iterator>(),
        [] {
            const Table referencing = host::gcnew<Table>(walkedDocumentTable<F>().get());
            const Iterator walking = F::publicIterator(referencing);
            walking.MoveNext();
            return host::Object(walking);
        },
        {},
        [] {
            auto* const native = new NativeIterator(F::walk(*walkedDocumentTable<F>().get()));
            const std::shared_ptr<void> owner(native);
            return NotOwning{owner, host::gcnew<Iterator>(native, false)};
        },
        false,
        [](const host::Object& proxy) { proxy.as<Iterator>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Iterator>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return F::nativeOf(proxy.as<Iterator>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Iterator>()); },
    };
    return {table, iterator};
}

template <class F>
void addTableOperations(Cases& cases) {
    using Table = typename F::Table;
    using Key = typename F::Key;
    using Info = typename F::Info;
    using Iterator = typename F::Iterator;
    using NativeTable = typename F::NativeTable;
    const auto args = std::make_shared<const TableArguments<F>>();
    const std::u16string_view table = F::kTable;
    const auto key = [args](int nullArgument, int index) {
        return nullArgument == index ? Key(nullptr) : args->key;
    };
    const auto info = [args](int nullArgument, int index) {
        return nullArgument == index ? Info(nullptr) : args->info;
    };
    // What Add, Remove and Clear change: the count and the info mapped to key(0).
    const auto read = [args](const host::Object& subject) {
        const Table t = subject.as<Table>();
        const Info found = F::lookup(t, args->key);
        const std::string text =
            std::to_string(t.Count()) + ":" + (found ? F::infoText(found) : std::string("none"));
        if (found) {
            found.Dispose();
        }
        return text;
    };
    const auto add = [&cases, table](std::u16string member,
                                     std::function<void(const host::Object&, int)> run,
                                     std::function<std::string(const host::Object&)> reads = {}) {
        cases.push_back({memberFunction(table, member), identity::Construction::None, table,
                         std::move(run), std::move(reads)});
    };

    cases.push_back({constructionFunction(F::kNativeTable),
                     identity::Construction::Default,
                     table,
                     [](const host::Object&, int) { host::gcnew<Table>().Dispose(); },
                     {}});
    cases.push_back({memberFunction(table, table),
                     identity::Construction::None,
                     table,
                     [](const host::Object&, int nullArgument) {
                         NativeTable* const object =
                             nullArgument == 0 ? nullptr : new NativeTable();
                         host::gcnew<Table>(object, true).Dispose();
                     },
                     {}});
    cases.push_back({memberFunction(table, table),
                     identity::Construction::Reference,
                     table,
                     [](const host::Object&, int nullArgument) {
                         const auto document = std::make_unique<NativeTable>();
                         host::gcnew<Table>(nullArgument == 0 ? nullptr : document.get()).Dispose();
                     },
                     {}});
    add(u"Count::get",
        [](const host::Object& subject, int) { static_cast<void>(subject.as<Table>().Count()); });
    add(u"ContainsKey", [key](const host::Object& subject, int nullArgument) {
        static_cast<void>(subject.as<Table>().ContainsKey(key(nullArgument, 0)));
    });
    add(std::u16string(F::kLookup), [key](const host::Object& subject, int nullArgument) {
        const Info found = F::lookup(subject.as<Table>(), key(nullArgument, 0));
        if (found) {
            found.Dispose();
        }
    });
    add(u"GetKeys", [](const host::Object& subject, int) {
        const host::IList<Key> keys = subject.as<Table>().GetKeys();
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            keys[i].Dispose();
        }
    });
    add(u"GetValues", [](const host::Object& subject, int) {
        const host::IList<Info> infos = subject.as<Table>().GetValues();
        for (std::int32_t i = 0; i < infos.Count(); ++i) {
            infos[i].Dispose();
        }
    });
    add(
        u"Add",
        [key, info](const host::Object& subject, int nullArgument) {
            subject.as<Table>().Add(key(nullArgument, 0), info(nullArgument, 1));
        },
        read);
    add(
        u"Remove",
        [key](const host::Object& subject, int nullArgument) {
            subject.as<Table>().Remove(key(nullArgument, 0));
        },
        read);
    add(
        u"Clear", [](const host::Object& subject, int) { subject.as<Table>().Clear(); }, read);
    add(std::u16string(F::kInternalGetter), [](const host::Object& subject, int) {
        const Iterator iterator = F::internalIterator(subject.as<Table>());
        iterator.Dispose();
    });

    const std::u16string_view iterator = F::kIterator;
    const auto step = [&cases, iterator](std::u16string member,
                                         std::function<void(const Iterator&)> run) {
        cases.push_back({memberFunction(iterator, member),
                         identity::Construction::None,
                         iterator,
                         [run](const host::Object& subject, int) { run(subject.as<Iterator>()); },
                         {}});
    };
    cases.push_back({memberFunction(iterator, iterator),
                     identity::Construction::None,
                     iterator,
                     [](const host::Object&, int nullArgument) {
                         typename F::NativeIterator* const object =
                             nullArgument == 0 ? nullptr
                                               : new typename F::NativeIterator(
                                                     F::walk(*walkedDocumentTable<F>().get()));
                         host::gcnew<Iterator>(object, true).Dispose();
                     },
                     {}});
    step(u"MoveNext", [](const Iterator& it) { static_cast<void>(it.MoveNext()); });
    step(u"IsDone", [](const Iterator& it) { static_cast<void>(it.IsDone()); });
    step(u"Reset", [](const Iterator& it) { it.Reset(); });
    step(u"GetKey", [](const Iterator& it) {
        if (const Key found = it.GetKey()) {
            found.Dispose();
        }
    });
    step(u"GetValue", [](const Iterator& it) {
        if (const Info found = it.GetValue()) {
            found.Dispose();
        }
    });
}

std::vector<ClassCase> buildClassCases() {
    std::vector<ClassCase> cases{
        makeClassCase<ExportFontKeyProxy, ExportFontKey>(
            u"ExportFontKeyProxy", NativeClass::ExportFontKey,
            [] { return host::gcnew<ExportFontKeyProxy>(host::String(u"Arial")); }),
        makeClassCase<ExportFontInfoProxy, ExportFontInfo>(
            u"ExportFontInfoProxy", NativeClass::ExportFontInfo,
            [] { return host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica")); }),
        makeClassCase<ExportLinetypeKeyProxy, ExportLinetypeKey>(
            u"ExportLinetypeKeyProxy", NativeClass::ExportLinetypeKey,
            [] { return host::gcnew<ExportLinetypeKeyProxy>(host::String(u"Dashed")); }),
        makeClassCase<ExportLinetypeInfoProxy, ExportLinetypeInfo>(
            u"ExportLinetypeInfoProxy", NativeClass::ExportLinetypeInfo,
            [] { return host::gcnew<ExportLinetypeInfoProxy>(host::String(u"DASHED")); }),
        makeClassCase<ExportLineweightKeyProxy, ExportLineweightKey>(
            u"ExportLineweightKeyProxy", NativeClass::ExportLineweightKey,
            [] { return host::gcnew<ExportLineweightKeyProxy>(std::int32_t{7}); }),
        makeClassCase<ExportLineweightInfoProxy, ExportLineweightInfo>(
            u"ExportLineweightInfoProxy", NativeClass::ExportLineweightInfo,
            [] { return host::gcnew<ExportLineweightInfoProxy>(host::String(u"0.35")); }),
        makeClassCase<ExportPatternKeyProxy, ExportPatternKey>(
            u"ExportPatternKeyProxy", NativeClass::ExportPatternKey,
            [] {
                return host::gcnew<ExportPatternKeyProxy>(FillPatternTargetProxy::Model,
                                                          host::String(u"Crosshatch"));
            }),
        makeClassCase<ExportPatternInfoProxy, ExportPatternInfo>(
            u"ExportPatternInfoProxy", NativeClass::ExportPatternInfo,
            [] { return host::gcnew<ExportPatternInfoProxy>(host::String(u"ANSI31")); }),
    };
    for (std::vector<ClassCase> family :
         {tableClassCases<FontTables>(), tableClassCases<LinetypeTables>(),
          tableClassCases<LineweightTables>(), tableClassCases<PatternTables>()}) {
        cases.insert(cases.end(), family.begin(), family.end());
    }
    return cases;
}

Cases buildOperationCases() {
    Cases cases;
    // Font
    addConstructors<ExportFontKeyProxy, ExportFontKey>(
        cases, u"ExportFontKeyProxy", u"ExportFontKey", [](int nullArgument) {
            return host::gcnew<ExportFontKeyProxy>(nameOrNull(nullArgument, 0, u"Arial"));
        });
    addStringProperty<ExportFontKeyProxy>(
        cases, u"ExportFontKeyProxy", u"OriginalFontName",
        [](const ExportFontKeyProxy& p) { return p.OriginalFontName(); },
        [](const ExportFontKeyProxy& p, const host::String& v) { p.OriginalFontName(v); });
    addConstructors<ExportFontInfoProxy, ExportFontInfo>(
        cases, u"ExportFontInfoProxy", u"ExportFontInfo", [](int nullArgument) {
            return host::gcnew<ExportFontInfoProxy>(nameOrNull(nullArgument, 0, u"Helvetica"));
        });
    addStringProperty<ExportFontInfoProxy>(
        cases, u"ExportFontInfoProxy", u"DestinationFontName",
        [](const ExportFontInfoProxy& p) { return p.DestinationFontName(); },
        [](const ExportFontInfoProxy& p, const host::String& v) { p.DestinationFontName(v); });
    // Linetype
    addConstructors<ExportLinetypeKeyProxy, ExportLinetypeKey>(
        cases, u"ExportLinetypeKeyProxy", u"ExportLinetypeKey", [](int nullArgument) {
            return host::gcnew<ExportLinetypeKeyProxy>(nameOrNull(nullArgument, 0, u"Dashed"));
        });
    addStringProperty<ExportLinetypeKeyProxy>(
        cases, u"ExportLinetypeKeyProxy", u"OriginalLinetypeName",
        [](const ExportLinetypeKeyProxy& p) { return p.OriginalLinetypeName(); },
        [](const ExportLinetypeKeyProxy& p, const host::String& v) { p.OriginalLinetypeName(v); });
    addConstructors<ExportLinetypeInfoProxy, ExportLinetypeInfo>(
        cases, u"ExportLinetypeInfoProxy", u"ExportLinetypeInfo", [](int nullArgument) {
            return host::gcnew<ExportLinetypeInfoProxy>(nameOrNull(nullArgument, 0, u"DASHED"));
        });
    addStringProperty<ExportLinetypeInfoProxy>(
        cases, u"ExportLinetypeInfoProxy", u"DestinationLinetypeName",
        [](const ExportLinetypeInfoProxy& p) { return p.DestinationLinetypeName(); },
        [](const ExportLinetypeInfoProxy& p, const host::String& v) {
            p.DestinationLinetypeName(v);
        });
    // Lineweight
    addConstructors<ExportLineweightKeyProxy, ExportLineweightKey>(
        cases, u"ExportLineweightKeyProxy", u"ExportLineweightKey",
        [](int) { return host::gcnew<ExportLineweightKeyProxy>(std::int32_t{7}); });
    addValueProperty<ExportLineweightKeyProxy, std::int32_t>(
        cases, u"ExportLineweightKeyProxy", u"OriginalLineweight",
        [](const ExportLineweightKeyProxy& p) { return p.OriginalLineweight(); },
        [](const ExportLineweightKeyProxy& p, std::int32_t v) { p.OriginalLineweight(v); }, 13);
    addConstructors<ExportLineweightInfoProxy, ExportLineweightInfo>(
        cases, u"ExportLineweightInfoProxy", u"ExportLineweightInfo", [](int nullArgument) {
            return host::gcnew<ExportLineweightInfoProxy>(nameOrNull(nullArgument, 0, u"0.35"));
        });
    addStringProperty<ExportLineweightInfoProxy>(
        cases, u"ExportLineweightInfoProxy", u"DestinationLineweightName",
        [](const ExportLineweightInfoProxy& p) { return p.DestinationLineweightName(); },
        [](const ExportLineweightInfoProxy& p, const host::String& v) {
            p.DestinationLineweightName(v);
        });
    // Pattern: the type is argument 0 and cannot be null; the name is argument 1.
    addConstructors<ExportPatternKeyProxy, ExportPatternKey>(
        cases, u"ExportPatternKeyProxy", u"ExportPatternKey", [](int nullArgument) {
            return host::gcnew<ExportPatternKeyProxy>(FillPatternTargetProxy::Model,
                                                      nameOrNull(nullArgument, 1, u"Crosshatch"));
        });
    addValueProperty<ExportPatternKeyProxy, FillPatternTargetProxy>(
        cases, u"ExportPatternKeyProxy", u"OriginalFillPatternType",
        [](const ExportPatternKeyProxy& p) { return p.OriginalFillPatternType(); },
        [](const ExportPatternKeyProxy& p, FillPatternTargetProxy v) {
            p.OriginalFillPatternType(v);
        },
        FillPatternTargetProxy::Drafting);
    addStringProperty<ExportPatternKeyProxy>(
        cases, u"ExportPatternKeyProxy", u"OriginalFillPatternName",
        [](const ExportPatternKeyProxy& p) { return p.OriginalFillPatternName(); },
        [](const ExportPatternKeyProxy& p, const host::String& v) {
            p.OriginalFillPatternName(v);
        });
    addConstructors<ExportPatternInfoProxy, ExportPatternInfo>(
        cases, u"ExportPatternInfoProxy", u"ExportPatternInfo", [](int nullArgument) {
            return host::gcnew<ExportPatternInfoProxy>(nameOrNull(nullArgument, 0, u"ANSI31"));
        });
    addStringProperty<ExportPatternInfoProxy>(
        cases, u"ExportPatternInfoProxy", u"DestinationPatternName",
        [](const ExportPatternInfoProxy& p) { return p.DestinationPatternName(); },
        [](const ExportPatternInfoProxy& p, const host::String& v) {
            p.DestinationPatternName(v);
        });
    addTableOperations<FontTables>(cases);
    addTableOperations<LinetypeTables>(cases);
    addTableOperations<LineweightTables>(cases);
    addTableOperations<PatternTables>(cases);
    return cases;
}

} // namespace

bool OperationCase::hasSubject() const {
    const identity::Operation& row = identityOf(*this);
    return row.kind == identity::OperationKind::PropertyGet ||
           row.kind == identity::OperationKind::PropertySet ||
           row.kind == identity::OperationKind::Method ||
           row.construction == identity::Construction::Copy;
}

const std::vector<ClassCase>& classCases() {
    static const std::vector<ClassCase> cases = buildClassCases();
    return cases;
}

const ClassCase& classCase(std::u16string_view proxyClass) {
    for (const ClassCase& c : classCases()) {
        if (c.proxyClass == proxyClass) {
            return c;
        }
    }
    ADD_FAILURE() << "no class case for " << utf8(proxyClass);
    return classCases().front();
}

const std::vector<OperationCase>& operationCases() {
    static const std::vector<OperationCase> cases = buildOperationCases();
    return cases;
}

const identity::Operation& identityOf(const OperationCase& operation) {
    const identity::Operation* row = identity::find(operation.function, operation.construction);
    if (row == nullptr) {
        ADD_FAILURE() << "the identity table has no row for " << utf8(operation.function);
        return identity::kOperations.front();
    }
    return *row;
}

const identity::Operation& converterOf(std::u16string_view proxyClass) {
    for (const identity::Operation& row : identity::kOperations) {
        if (row.kind == identity::OperationKind::Converter && row.proxyClass == proxyClass) {
            return row;
        }
    }
    ADD_FAILURE() << "the identity table has no converter of " << utf8(proxyClass);
    return identity::kOperations.front();
}

std::u16string memberFunction(std::u16string_view proxyClass, std::u16string_view member) {
    return std::u16string(u"Tavenor::Oskera::Proxy::DB::") + std::u16string(proxyClass) + u"::" +
           std::u16string(member);
}

std::u16string constructionFunction(std::u16string_view nativeClass) {
    return std::u16string(u"`anonymous-namespace'::") + std::u16string(nativeClass) +
           u"_constructor";
}

std::string utf8(std::u16string_view text) {
    return host::String(text).ToUtf8();
}

} // namespace proxies_test
