// The case tables of the layer family: the modifier, key and info classes and a runner for
// each of their operations.
#include <cstdint>
#include <memory>
#include <string>

#include "CaseBuilders.h"
#include "ProxyCases.h"

namespace proxies_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::NativeClass;

// Builds the class and operation cases of three proxy classes, which the two functions at the end
// append to the caller's vectors. An operation runner takes a subject and the index of the
// argument to pass as null. For methods with arguments it works in two stages: the first makes the
// arguments, and the callable it returns makes the call, so a test can start counting in between.
// Modifier proxies made as arguments or read out of lists are disposed by the helpers here, or the
// counts of live instances would drift.
const void* nativeObjectOf(const LayerModifierProxy& p) {
    return p.getNativeObjectAsLayerModifier();
}
const void* nativeObjectOf(const ExportLayerKeyProxy& p) {
    return p.getNativeObjectAsExportLayerKey();
}
const void* nativeObjectOf(const ExportLayerInfoProxy& p) {
    return p.getNativeObjectAsExportLayerInfo();
}

// The layer classes have no runtime class and no creator.
template <class Proxy, class Native>
ClassCase layerClassCase(std::u16string_view proxyClass, NativeClass nativeClass,
                         Proxy (*makeLive)()) {
    // The fields are filled by position, so the order here has to follow the declaration of
    // ClassCase.
    return ClassCase{
        proxyClass,
        nativeClass,
        nullptr,
        host::TypeOf<Proxy>(),
        [makeLive] { return host::Object(makeLive()); },
        {},
        [] {
            // A proxy made with owned false does not keep its native object, so the shared pointer
            // travels with it in NotOwning and holds the object alive until the test is done with
            // both.
            const std::shared_ptr<Native> native = std::make_shared<Native>();
            return NotOwning{host::Object(host::gcnew<Proxy>(native.get(), false)), native};
        },
        [](const host::Object& proxy) { proxy.as<Proxy>().Dispose(); },
        [](const host::Object& proxy) { return proxy.as<Proxy>().IsValidObject(); },
        [](const host::Object& proxy) -> const void* { return nativeObjectOf(proxy.as<Proxy>()); },
        [](const host::Object& proxy) { return static_cast<bool>(proxy.try_as<Proxy>()); },
    };
}

// Each call makes a new proxy, which the caller has to dispose.
LayerModifierProxy levelModifier() {
    return host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, host::String(u"-"));
}

LayerModifierProxy phaseModifier() {
    return host::gcnew<LayerModifierProxy>(ModifierTypeProxy::PhaseCreated, host::String(u"_"));
}

// An info with one modifier in each list, so that reading a list converts an element.
ExportLayerInfoProxy liveInfo() {
    const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
    info.LayerName(host::String(u"A-WALL"));
    const LayerModifierProxy level = levelModifier();
    const LayerModifierProxy phase = phaseModifier();
    info.AddLayerModifier(level);
    info.AddCutLayerModifier(phase);
    // The info is read after these proxies are disposed, so its lists must not depend on them.
    level.Dispose();
    phase.Dispose();
    return info;
}

void disposeAll(const host::IList<LayerModifierProxy>& modifiers) {
    for (std::int32_t i = 0; i < modifiers.Count(); ++i) {
        modifiers[i].Dispose();
    }
}

// Writes each modifier as type number, colon, separator and semicolon; an empty list gives an
// empty text. It uses up its argument: the elements are disposed once they are written, so the
// caller must not read them again.
std::string describe(const host::IList<LayerModifierProxy>& modifiers) {
    std::string text;
    for (std::int32_t i = 0; i < modifiers.Count(); ++i) {
        text += std::to_string(static_cast<std::int32_t>(modifiers[i].ModifierType())) + ":" +
                modifiers[i].Separator().ToUtf8() + ";";
    }
    disposeAll(modifiers);
    return text;
}

// Both modifier lists of an info, as text.
std::string modifiersOf(const host::Object& subject) {
    // The bar keeps the two lists apart, so a modifier that lands in the wrong list still changes
    // the text. With both lists empty the result is "|".
    const ExportLayerInfoProxy info = subject.as<ExportLayerInfoProxy>();
    return describe(info.GetLayerModifiers()) + "|" + describe(info.GetCutLayerModifiers());
}

// Disposes a modifier argument when the prepared call ends, however it ends.
struct DisposedAfterwards {
    LayerModifierProxy modifier;
    ~DisposedAfterwards() {
        // The null argument case stores a null proxy here, which has nothing to dispose.
        if (modifier) {
            modifier.Dispose();
        }
    }
};

using ModifierMethod = void (ExportLayerInfoProxy::*)(const LayerModifierProxy&) const;
using ListMethod = void (ExportLayerInfoProxy::*)(const host::IList<LayerModifierProxy>&) const;
using GetMethod = host::IList<LayerModifierProxy> (ExportLayerInfoProxy::*)() const;

// Shared by all the method cases of the info. With changes set, the case carries modifiersOf as
// its last field, so the state of both lists can be read as text; otherwise that field is empty.
OperationCase infoMethod(std::u16string_view method,
                         std::function<std::function<void()>(const host::Object&, int)> prepare,
                         bool changes) {
    return {memberFunction(u"ExportLayerInfoProxy", method), identity::Construction::None,
            u"ExportLayerInfoProxy", std::move(prepare),
            changes ? std::function<std::string(const host::Object&)>(modifiersOf) : nullptr};
}

// Add and Remove: the modifier argument (index 0) equals the one the live info lists.
OperationCase modifierMethod(std::u16string_view method, ModifierMethod call,
                             LayerModifierProxy (*argument)()) {
    // The modifier is made in the first stage and disposed in the second. The returned callable
    // therefore has to be run, and only once, since a second run would pass a disposed modifier.
    return infoMethod(
        method,
        [call, argument](const host::Object& subject, int nullArgument) -> std::function<void()> {
            const ExportLayerInfoProxy info = subject.as<ExportLayerInfoProxy>();
            const LayerModifierProxy modifier = nullArgument == 0 ? nullptr : argument();
            // Everything is captured by value because the callable outlives this frame.
            return [call, info, modifier] {
                // Declared before the call so that its destructor also runs when the call raises,
                // as it is meant to in the null and empty proxy tests.
                const DisposedAfterwards disposed{modifier};
                (info.*call)(modifier);
            };
        },
        true);
}

// Set: a list of one modifier, or a null list.
OperationCase listMethod(std::u16string_view method, ListMethod call) {
    return infoMethod(
        method,
        [call](const host::Object& subject, int nullArgument) -> std::function<void()> {
            const ExportLayerInfoProxy info = subject.as<ExportLayerInfoProxy>();
            // Handled first because a null list needs no modifier, and so leaves nothing to
            // dispose.
            if (nullArgument == 0) {
                return [call, info] {
                    (info.*call)(nullptr);
                };
            }
            const LayerModifierProxy modifier =
                host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Workset, host::String(u"+"));
            host::List<LayerModifierProxy> list = host::gcnew<host::List<LayerModifierProxy>>(1);
            // The list must keep exactly one entry: the empty proxy tests expect one native copy
            // for each list argument, so a second entry would make their count wrong.
            list.Add(modifier);
            return [call, info, modifier, list] {
                const DisposedAfterwards disposed{modifier};
                (info.*call)(list);
            };
        },
        true);
}

OperationCase getMethod(std::u16string_view method, GetMethod call) {
    // The getter returns proxies for the elements, which are disposed at once. There is no
    // argument to make null, so the index is ignored, and the case carries no state reader because
    // reading leaves the lists alone.
    return infoMethod(method, immediately([call](const host::Object& subject, int) {
                          disposeAll((subject.as<ExportLayerInfoProxy>().*call)());
                      }),
                      false);
}

OperationCase clearMethod(std::u16string_view method, void (ExportLayerInfoProxy::*call)() const) {
    // Since the live info starts with one modifier in each list, clearing one list empties only
    // its side of the bar in the state text, and the other side must stay as it was.
    return infoMethod(method, immediately([call](const host::Object& subject, int) {
                          (subject.as<ExportLayerInfoProxy>().*call)();
                      }),
                      true);
}

// The value (unless makeValue is null), default and pointer constructors.
template <class Proxy, class Native>
void addLayerConstructors(std::vector<OperationCase>& cases, std::u16string_view proxyClass,
                          std::u16string_view nativeClass, Proxy (*makeValue)(int nullArgument)) {
    // The value and default constructors are both listed under this name and differ only in their
    // construction kind. The pointer constructor below has a name of its own, so it needs no kind.
    const std::u16string function = constructionFunction(nativeClass);
    if (makeValue != nullptr) {
        cases.push_back({function,
                         identity::Construction::Value,
                         proxyClass,
                         immediately([makeValue](const host::Object&, int nullArgument) {
                             // The new proxy is disposed in the same statement; if the constructor
                             // raises, there is no proxy to dispose. The subject is ignored, as in
                             // the other two constructor cases.
                             makeValue(nullArgument).Dispose();
                         }),
                         {}});
    }
    cases.push_back({function,
                     identity::Construction::Default,
                     proxyClass,
                     immediately([](const host::Object&, int) { host::gcnew<Proxy>().Dispose(); }),
                     {}});
    cases.push_back({memberFunction(proxyClass, proxyClass),
                     identity::Construction::None,
                     proxyClass,
                     immediately([](const host::Object&, int nullArgument) {
                         // Ownership passes to the proxy with the true flag, so Dispose is what
                         // destroys this object. For index 0 a null pointer is passed and nothing
                         // is allocated. The allocation happens inside the call itself, which is
                         // why the native call count skips this kind of case.
                         Native* const object = nullArgument == 0 ? nullptr : new Native();
                         host::gcnew<Proxy>(object, true).Dispose();
                     }),
                     {}});
}

} // namespace

// The proxy class names must match those used for the operation cases below, because the tests
// find an operation's class case by that name. The makers are plain function pointers, so a lambda
// given here cannot capture anything.
void addLayerClassCases(std::vector<ClassCase>& cases) {
    cases.push_back(layerClassCase<LayerModifierProxy, LayerModifier>(
        u"LayerModifierProxy", NativeClass::LayerModifier, levelModifier));
    cases.push_back(layerClassCase<ExportLayerKeyProxy, ExportLayerKey>(
        u"ExportLayerKeyProxy", NativeClass::ExportLayerKey, [] {
            return host::gcnew<ExportLayerKeyProxy>(
                host::String(u"Walls"), host::String(u"Interior"), SpecialTypeProxy::InteriorWall);
        }));
    cases.push_back(layerClassCase<ExportLayerInfoProxy, ExportLayerInfo>(
        u"ExportLayerInfoProxy", NativeClass::ExportLayerInfo, liveInfo));
}

// The identity table test requires one case for each runnable row, matched by function name and
// construction, so a case dropped, doubled or misspelled here makes it fail.
void addLayerOperationCases(std::vector<OperationCase>& cases) {
    // The modifier: the type is argument 0 and cannot be null; the separator is argument 1.
    constexpr std::u16string_view modifier = u"LayerModifierProxy";
    addLayerConstructors<LayerModifierProxy, LayerModifier>(
        cases, modifier, u"LayerModifier", [](int nullArgument) {
            // The type is passed as Level whatever the index, because an enum value has no null;
            // only the separator responds to it.
            return host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level,
                                                   nameOrNull(nullArgument, 1, u"-"));
        });
    // Workset differs from the Level that the live modifier is built with, so setting it is a real
    // change.
    addValueProperty<LayerModifierProxy, ModifierTypeProxy>(
        cases, modifier, u"ModifierType",
        [](const LayerModifierProxy& p) { return p.ModifierType(); },
        [](const LayerModifierProxy& p, ModifierTypeProxy v) { p.ModifierType(v); },
        ModifierTypeProxy::Workset);
    addStringProperty<LayerModifierProxy>(
        cases, modifier, u"Separator", [](const LayerModifierProxy& p) { return p.Separator(); },
        [](const LayerModifierProxy& p, const host::String& v) { p.Separator(v); });

    // The key: both names can be null; the special type (argument 2) cannot.
    constexpr std::u16string_view key = u"ExportLayerKeyProxy";
    addLayerConstructors<ExportLayerKeyProxy, ExportLayerKey>(
        cases, key, u"ExportLayerKey", [](int nullArgument) {
            return host::gcnew<ExportLayerKeyProxy>(nameOrNull(nullArgument, 0, u"Walls"),
                                                    nameOrNull(nullArgument, 1, u"Interior"),
                                                    SpecialTypeProxy::InteriorWall);
        });
    addStringProperty<ExportLayerKeyProxy>(
        cases, key, u"CategoryName", [](const ExportLayerKeyProxy& p) { return p.CategoryName(); },
        [](const ExportLayerKeyProxy& p, const host::String& v) { p.CategoryName(v); });
    addStringProperty<ExportLayerKeyProxy>(
        cases, key, u"SubCategoryName",
        [](const ExportLayerKeyProxy& p) { return p.SubCategoryName(); },
        [](const ExportLayerKeyProxy& p, const host::String& v) { p.SubCategoryName(v); });
    // The live key is built with InteriorWall, so ExteriorWall is a real change here too.
    addValueProperty<ExportLayerKeyProxy, SpecialTypeProxy>(
        cases, key, u"SpecialType", [](const ExportLayerKeyProxy& p) { return p.SpecialType(); },
        [](const ExportLayerKeyProxy& p, SpecialTypeProxy v) { p.SpecialType(v); },
        SpecialTypeProxy::ExteriorWall);

    // The info: no value constructor.
    constexpr std::u16string_view info = u"ExportLayerInfoProxy";
    addLayerConstructors<ExportLayerInfoProxy, ExportLayerInfo>(cases, info, u"ExportLayerInfo",
                                                                nullptr);
    addValueProperty<ExportLayerInfoProxy, LayerCategoryTypeProxy>(
        cases, info, u"CategoryType",
        [](const ExportLayerInfoProxy& p) { return p.CategoryType(); },
        [](const ExportLayerInfoProxy& p, LayerCategoryTypeProxy v) { p.CategoryType(v); },
        LayerCategoryTypeProxy::Annotation);
    addStringProperty<ExportLayerInfoProxy>(
        cases, info, u"ColorName", [](const ExportLayerInfoProxy& p) { return p.ColorName(); },
        [](const ExportLayerInfoProxy& p, const host::String& v) { p.ColorName(v); });
    addStringProperty<ExportLayerInfoProxy>(
        cases, info, u"LayerName", [](const ExportLayerInfoProxy& p) { return p.LayerName(); },
        [](const ExportLayerInfoProxy& p, const host::String& v) { p.LayerName(v); });
    addStringProperty<ExportLayerInfoProxy>(
        cases, info, u"CutLayerName",
        [](const ExportLayerInfoProxy& p) { return p.CutLayerName(); },
        [](const ExportLayerInfoProxy& p, const host::String& v) { p.CutLayerName(v); });
    // The values 13 here and -13 for the cut colour differ, so the two properties can be told
    // apart, and the second also covers a negative number.
    addValueProperty<ExportLayerInfoProxy, std::int32_t>(
        cases, info, u"ColorNumber", [](const ExportLayerInfoProxy& p) { return p.ColorNumber(); },
        [](const ExportLayerInfoProxy& p, std::int32_t v) { p.ColorNumber(v); }, 13);
    addValueProperty<ExportLayerInfoProxy, std::int32_t>(
        cases, info, u"CutColorNumber",
        [](const ExportLayerInfoProxy& p) { return p.CutColorNumber(); },
        [](const ExportLayerInfoProxy& p, std::int32_t v) { p.CutColorNumber(v); }, -13);
    // Both add cases pass the modifier that their list does not hold yet: the live info has the
    // level modifier in its layer list and the phase modifier in its cut list, so the arguments
    // are the other way round.
    cases.push_back(modifierMethod(u"AddLayerModifier", &ExportLayerInfoProxy::AddLayerModifier,
                                   phaseModifier));
    cases.push_back(modifierMethod(u"AddCutLayerModifier",
                                   &ExportLayerInfoProxy::AddCutLayerModifier, levelModifier));
    // The remove cases pass a new proxy equal in type and separator to the one the list holds, so
    // there is something to remove. Swapping the two arguments would ask each list for a modifier
    // it lacks.
    cases.push_back(modifierMethod(u"RemoveLayerModifier",
                                   &ExportLayerInfoProxy::RemoveLayerModifier, levelModifier));
    cases.push_back(modifierMethod(u"RemoveCutLayerModifier",
                                   &ExportLayerInfoProxy::RemoveCutLayerModifier, phaseModifier));
    cases.push_back(
        clearMethod(u"ClearLayerModifiers", &ExportLayerInfoProxy::ClearLayerModifiers));
    cases.push_back(
        clearMethod(u"ClearCutLayerModifiers", &ExportLayerInfoProxy::ClearCutLayerModifiers));
    cases.push_back(getMethod(u"GetLayerModifiers", &ExportLayerInfoProxy::GetLayerModifiers));
    cases.push_back(
        getMethod(u"GetCutLayerModifiers", &ExportLayerInfoProxy::GetCutLayerModifiers));
    // The list these pass holds a workset modifier with "+", which is in neither list of the live
    // info, so replacing either one shows in the state text.
    cases.push_back(listMethod(u"SetLayerModifiers", &ExportLayerInfoProxy::SetLayerModifiers));
    cases.push_back(
        listMethod(u"SetCutLayerModifiers", &ExportLayerInfoProxy::SetCutLayerModifiers));
}

} // namespace proxies_test
