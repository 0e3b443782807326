// The case tables: each key and info class, and a runner for each of its operations.
#include "ProxyCases.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "CaseBuilders.h"

namespace proxies_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::NativeClass;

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

// Builds the case of one key or info class. The initializers are positional and must keep the
// order of ClassCase's fields; the last field, referencesWhenNotOwning, is left at its default of
// false. The template arguments are given explicitly by the callers, which lets their captureless
// lambdas convert to the makeLive function pointer.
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
            // The proxy is told that it does not own the object, so the shared_ptr alone destroys
            // it. Converted to shared_ptr<void>, it still deletes the object as a Native.
            const std::shared_ptr<Native> native = std::make_shared<Native>();
            return NotOwning{host::Object(host::gcnew<Proxy>(native.get(), false)), native};
        },
        [](const host::Object& proxy) { proxy.as<Proxy>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Proxy>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return nativeObjectOf(proxy.as<Proxy>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Proxy>()); },
    };
}

// The value, default, copy and pointer constructors. makeValue runs the value constructor
// with the argument at index nullArgument null.
template <class Proxy, class Native>
void addConstructors(Cases& cases, std::u16string_view proxyClass, std::u16string_view nativeClass,
                     Proxy (*makeValue)(int nullArgument)) {
    // The value, default and copy constructors share this function name and differ only in their
    // Construction value, so identityOf needs both to find the right row. The pointer constructor
    // is listed under the proxy's own member name instead, with Construction::None.
    const std::u16string function = constructionFunction(nativeClass);
    cases.push_back({function,
                     identity::Construction::Value,
                     proxyClass,
                     immediately([makeValue](const host::Object&, int nullArgument) {
                         // The proxy is made and disposed in one step because the runner returns
                         // nothing. When the constructor refuses its argument, the exception
                         // leaves before there is anything to dispose.
                         makeValue(nullArgument).Dispose();
                     }),
                     {}});
    cases.push_back({function,
                     identity::Construction::Default,
                     proxyClass,
                     immediately([](const host::Object&, int) { host::gcnew<Proxy>().Dispose(); }),
                     {}});
    cases.push_back({function,
                     identity::Construction::Copy,
                     proxyClass,
                     immediately([](const host::Object& subject, int nullArgument) {
                         // Index 0 is the only parameter, so 0 gives an empty handle and -1 the
                         // subject itself. In the second case other refers to the same proxy as
                         // the subject, which is why only the new copy is disposed here; the
                         // subject is left to whoever made it.
                         const Proxy other =
                             nullArgument == 0 ? Proxy(nullptr) : subject.as<Proxy>();
                         host::gcnew<Proxy>(other).Dispose();
                     }),
                     {}});
    cases.push_back({memberFunction(proxyClass, proxyClass),
                     identity::Construction::None,
                     proxyClass,
                     immediately([](const host::Object&, int nullArgument) {
                         // The second constructor argument, true, hands the object to the proxy,
                         // so the case has no delete of its own. With nullArgument 0 no object is
                         // made and the constructor receives a null pointer.
                         Native* const object = nullArgument == 0 ? nullptr : new Native();
                         host::gcnew<Proxy>(object, true).Dispose();
                     }),
                     {}});
}

// Lists the keys and infos first, then lets the layer and table sources append theirs. The
// captureless lambdas supply the live proxies, each made with a valid value. The first entry is
// also what classCase falls back on when a name is not found.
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
                // The pattern key is the one class here whose value constructor takes two
                // arguments, a target type and a name.
                return host::gcnew<ExportPatternKeyProxy>(FillPatternTargetProxy::Model,
                                                          host::String(u"Crosshatch"));
            }),
        makeClassCase<ExportPatternInfoProxy, ExportPatternInfo>(
            u"ExportPatternInfoProxy", NativeClass::ExportPatternInfo,
            [] { return host::gcnew<ExportPatternInfoProxy>(host::String(u"ANSI31")); }),
    };
    // These append to the same vector, which may reallocate while it grows. No pointer or
    // reference to an element may be kept until the finished list sits in classCases().
    addLayerClassCases(cases);
    addTableClassCases(cases);
    return cases;
}

// Each key or info class gets its four constructor cases and then the cases of its properties. The
// names must match the identity table's, since identityOf looks the rows up by them; a misspelled
// property name shows up as a missing row in the tests, not as a compile error.
Cases buildOperationCases() {
    Cases cases;
    // Font
    addConstructors<ExportFontKeyProxy, ExportFontKey>(
        cases, u"ExportFontKeyProxy", u"ExportFontKey", [](int nullArgument) {
            // The 0 is the position of the name among the constructor's arguments. A nullArgument
            // of 0 therefore asks for a null name, and -1 for the valid "Arial".
            return host::gcnew<ExportFontKeyProxy>(nameOrNull(nullArgument, 0, u"Arial"));
        });
    // The two lambdas wrap the getter and the setter, which are overloads of one name; a plain
    // member pointer would need a cast to choose between them.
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
    // The lineweight is a plain integer, so neither this property nor the constructor above has an
    // argument that could be null, and the constructor's lambda ignores the index. The 13 differs
    // from the 7 that live keys are made with, so a set that takes effect can be told from the old
    // value.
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
            // Only index 1 can make an argument null here. A nullArgument of 0 still passes Model
            // and "Crosshatch", so the constructor gets two valid arguments.
            return host::gcnew<ExportPatternKeyProxy>(FillPatternTargetProxy::Model,
                                                      nameOrNull(nullArgument, 1, u"Crosshatch"));
        });
    // Drafting is used because live pattern keys start as Model; setting Model again would leave
    // nothing to see.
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
    // Layer and table operations follow in the same order as their classes do in buildClassCases,
    // though the lookup goes by name and does not depend on it.
    addLayerOperationCases(cases);
    addTableOperationCases(cases);
    return cases;
}

} // namespace

// Answers from the identity row whether the operation works on an existing proxy. Properties and
// methods do, and so does a copy constructor, whose source is the subject; other constructors make
// their proxy from scratch. For ExportFontKeyProxy the copy constructor gives true and the default
// constructor false. The state guard tests use this to choose the operations they run on a
// disposed proxy.
bool OperationCase::hasSubject() const {
    const identity::Operation& row = identityOf(*this);
    return row.kind == identity::OperationKind::PropertyGet ||
           row.kind == identity::OperationKind::PropertySet ||
           row.kind == identity::OperationKind::Method ||
           row.construction == identity::Construction::Copy;
}

// Built on the first call and not changed afterwards, so references and pointers to its elements
// stay valid: Subject keeps one, and registeredClassCases returns several. That first call also
// fills the tables the iterator cases walk, so it should happen before a test starts counting
// instances or native calls.
const std::vector<ClassCase>& classCases() {
    static const std::vector<ClassCase> cases = buildClassCases();
    return cases;
}

// The pointers refer to the elements of classCases(), keep its order and must not be deleted.
// Iterator classes and the layer table have a null runtime class and are left out.
std::vector<const ClassCase*> registeredClassCases() {
    std::vector<const ClassCase*> registered;
    for (const ClassCase& c : classCases()) {
        if (c.runtimeClass != nullptr) {
            registered.push_back(&c);
        }
    }
    return registered;
}

// A linear search for an exact match of the name. An unknown name is recorded as a non-fatal
// failure, and the first case is returned so that the caller still has a valid reference; the test
// goes on, but with the wrong class, so its later messages mean little.
const ClassCase& classCase(std::u16string_view proxyClass) {
    for (const ClassCase& c : classCases()) {
        if (c.proxyClass == proxyClass) {
            return c;
        }
    }
    ADD_FAILURE() << "no class case for " << utf8(proxyClass);
    return classCases().front();
}

// Kept for the life of the process like classCases(), so loops over it may hold references to a
// case while running it.
const std::vector<OperationCase>& operationCases() {
    static const std::vector<OperationCase> cases = buildOperationCases();
    return cases;
}

// The function name alone is not enough: the value, default and copy constructors of a class share
// it, and construction tells them apart. If no row fits, the calling test is marked as failed and
// continues with the first row of the table, whose lines and parameters belong to another
// operation.
const identity::Operation& identityOf(const OperationCase& operation) {
    const identity::Operation* row = identity::find(operation.function, operation.construction);
    if (row == nullptr) {
        ADD_FAILURE() << "the identity table has no row for " << utf8(operation.function);
        return identity::kOperations.front();
    }
    return *row;
}

// Proxy classes have rows of several kinds, so both the kind and the class must match; the first
// such row is returned. Without a match the test fails and receives the first row of the table, as
// in identityOf.
const identity::Operation& converterOf(std::u16string_view proxyClass) {
    for (const identity::Operation& row : identity::kOperations) {
        if (row.kind == identity::OperationKind::Converter && row.proxyClass == proxyClass) {
            return row;
        }
    }
    ADD_FAILURE() << "the identity table has no converter of " << utf8(proxyClass);
    return identity::kOperations.front();
}

} // namespace proxies_test
