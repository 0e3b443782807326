// Sweep cases of the layer family's modifier, key and info.
#include <cstdint>
#include <functional>
#include <type_traits>

#include <interfaceapi/InterfaceAPI.h>

#include "ValueClassCases.h"

namespace reliability {

using namespace Tavenor::Oskera::Proxy::DB;

namespace {

// Decimal text for the integer and enum parts of the state strings.
std::string number(std::int32_t value) {
    return std::to_string(value);
}

// The type's numeric value, a space, then the separator. The list overload below calls this one
// for each entry.
std::string state(const LayerModifierProxy& p) {
    return number(static_cast<std::int32_t>(p.ModifierType())) + " " + text(p.Separator());
}

// A list read back, as text; its proxies are disposed.
std::string state(const host::IList<LayerModifierProxy>& modifiers) {
    // Entries are joined in list order, each in brackets, so the brackets show where one ends even
    // if its separator holds a space. An empty list gives an empty string.
    std::string described;
    for (std::int32_t i = 0; i < modifiers.Count(); ++i) {
        described += "[" + state(modifiers[i]) + "]";
        // Reading the list made these proxies, and nobody else holds them. Without this, every
        // state reading would leave extra objects alive until finalisation. An entry must not be
        // used after this point, so its text is taken first.
        modifiers[i].Dispose();
    }
    return described;
}

// Makes a new proxy on each call, which the caller then has to dispose or hand to a scene. It is a
// plain function so that it can serve both as a make function and as the argument source of
// addModifierMethod.
LayerModifierProxy level() {
    return host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, host::String(u"-"));
}

// The counterpart of level(), with another type and another separator, so the two can be told
// apart in a state text.
LayerModifierProxy phase() {
    return host::gcnew<LayerModifierProxy>(ModifierTypeProxy::PhaseCreated, host::String(u"_"));
}

// `state` is overloaded, so the lambda picks the version for a single modifier.
const ValueClass<LayerModifierProxy> kModifier{u"LayerModifierProxy", u"LayerModifier", level,
                                               [](const LayerModifierProxy& p) {
                                                   return state(p);
                                               }};
// All three constructor values appear in the state text, so each of the three property setters
// below has a visible effect.
const ValueClass<ExportLayerKeyProxy> kKey{
    u"ExportLayerKeyProxy", u"ExportLayerKey",
    [] {
        return host::gcnew<ExportLayerKeyProxy>(host::String(u"Walls"), host::String(u"Interior"),
                                                SpecialTypeProxy::InteriorWall);
    },
    [](const ExportLayerKeyProxy& p) {
        return text(p.CategoryName()) + " " + text(p.SubCategoryName()) + " " +
               number(static_cast<std::int32_t>(p.SpecialType()));
    }};
// One modifier in each list, so that reading a list copies an element out.
const ValueClass<ExportLayerInfoProxy> kInfo{
    u"ExportLayerInfoProxy", u"ExportLayerInfo",
    [] {
        // The info is filled in steps after default construction. Only the layer name and the two
        // lists are set; the other properties keep what the constructor gave them.
        const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
        info.LayerName(host::String(u"A-WALL"));
        const LayerModifierProxy layer = level();
        const LayerModifierProxy cut = phase();
        info.AddLayerModifier(layer);
        info.AddCutLayerModifier(cut);
        // The modifiers are disposed before the info is returned, so the info has to hold its
        // entries without them. Callers then have a single proxy to look after.
        layer.Dispose();
        cut.Dispose();
        return info;
    },
    [](const ExportLayerInfoProxy& p) {
        // Covers the six plain properties and both lists, since every info case below uses this
        // one reader. A new property must be added here for its setter case to show anything.
        return number(static_cast<std::int32_t>(p.CategoryType())) + " " + text(p.ColorName()) +
               " " + text(p.LayerName()) + " " + text(p.CutLayerName()) + " " +
               number(p.ColorNumber()) + " " + number(p.CutColorNumber()) + " " +
               state(p.GetLayerModifiers()) + " " + state(p.GetCutLayerModifiers());
    }};

host::String changed() {
    return host::String(u"Changed");
}

// The construction functions the layer classes have: no copy constructors, and the info
// has no value constructor.
template <class Proxy>
void addLayerConstructionCases(SweepCases& cases, const ValueClass<Proxy>& cls, bool value) {
    // Both cases carry the same function name and are told apart by their Construction value.
    const std::u16string function = constructionFunction(cls.nativeClass);
    if (value) {
        // `cls` is captured by value in both lambdas, so the case does not depend on the caller's
        // reference when it runs later. The new proxy is disposed within the call itself, and no
        // state reader is given because no object remains to describe.
        cases.push_back({function, identity::Construction::Value, [cls](Scene&) {
                             return PreparedCall{[cls] { cls.make().Dispose(); }, {}};
                         }});
    }
    cases.push_back({function, identity::Construction::Default, [](Scene&) {
                         return PreparedCall{[] { host::gcnew<Proxy>().Dispose(); }, {}};
                     }});
}

// Get and set are overloads of one name, so &ExportLayerInfoProxy::ColorName alone is ambiguous;
// the two parameter types select the member with no argument and the one with a single argument.
// decay_t strips the reference from Argument, so for `const host::String&` the case stores a
// host::String of its own. It also keeps `value` out of deduction, so a plain 13 converts to the
// setter's type.
template <class Result, class Argument>
void addInfoProperty(SweepCases& cases, std::u16string_view property,
                     Result (ExportLayerInfoProxy::*get)() const,
                     void (ExportLayerInfoProxy::*set)(Argument) const,
                     std::decay_t<Argument> value) {
    // Copied into a string because the suffixes are appended to it, giving names such as
    // "ColorName::get".
    const std::u16string name(property);
    cases.push_back({memberFunction(kInfo.proxyClass, name + u"::get"),
                     identity::Construction::None, [get](Scene& scene) {
                         // The info is made and handed to the scene while the case is being
                         // prepared, so the prepared call contains the getter and nothing else.
                         // kInfo needs no capture, as it is a namespace-scope constant.
                         const ExportLayerInfoProxy subject = scene.keep(kInfo.make());
                         return PreparedCall{
                             [subject, get] { static_cast<void>((subject.*get)()); },
                             [subject] {
                                 return kInfo.state(subject);
                             }};
                     }});
    cases.push_back({memberFunction(kInfo.proxyClass, name + u"::set"),
                     identity::Construction::None, [set, value](Scene& scene) {
                         // Each preparation makes a new info, so a value written by one run is not
                         // seen by the next.
                         const ExportLayerInfoProxy subject = scene.keep(kInfo.make());
                         return PreparedCall{[subject, set, value] { (subject.*set)(value); },
                                             [subject] {
                                                 return kInfo.state(subject);
                                             }};
                     }});
}

// An info method on a live info; `call` gets the info and the arguments made beforehand.
void addInfoMethod(SweepCases& cases, std::u16string_view method,
                   std::function<std::function<void()>(const ExportLayerInfoProxy&, Scene&)> call) {
    // `call` runs during preparation and returns the function that becomes the prepared call. Work
    // placed directly in `call` is therefore setup, and only what the returned function does
    // belongs to the method under test.
    cases.push_back({memberFunction(kInfo.proxyClass, method), identity::Construction::None,
                     [call](Scene& scene) {
                         const ExportLayerInfoProxy subject = scene.keep(kInfo.make());
                         return PreparedCall{call(subject, scene), [subject] {
                                                 return kInfo.state(subject);
                                             }};
                     }});
}

// Takes a function that makes the argument, not a ready proxy, so each preparation gets a modifier
// of its own.
void addModifierMethod(SweepCases& cases, std::u16string_view method,
                       void (ExportLayerInfoProxy::*operation)(const LayerModifierProxy&) const,
                       LayerModifierProxy (*argument)()) {
    addInfoMethod(cases, method,
                  [operation, argument](const ExportLayerInfoProxy& info, Scene& scene) {
                      // Made outside the returned function, so that building the argument is not
                      // part of the call.
                      const LayerModifierProxy modifier = scene.keep(argument());
                      return std::function<void()>(
                          [info, operation, modifier] { (info.*operation)(modifier); });
                  });
}

// Both list directions over two entries, so a failure can come after the first entry's
// proxy or copy has been made.
void addListMethods(SweepCases& cases, std::u16string_view get, std::u16string_view set,
                    host::IList<LayerModifierProxy> (ExportLayerInfoProxy::*read)() const,
                    void (ExportLayerInfoProxy::*write)(const host::IList<LayerModifierProxy>&)
                        const,
                    void (ExportLayerInfoProxy::*add)(const LayerModifierProxy&) const) {
    // kInfo.make() already puts one modifier in each list, and this setup step adds a second,
    // which gives the two entries stated in `elements` below. `read` and `add` must therefore
    // belong to the same list.
    addInfoMethod(cases, get, [read, add](const ExportLayerInfoProxy& info, Scene& scene) {
        (info.*add)(scene.keep(
            host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Workset, host::String(u"="))));
        return std::function<void()>([info, read] {
            // The getter hands out a proxy for each entry, so the call disposes them all;
            // otherwise each run would leave two behind.
            const host::IList<LayerModifierProxy> modifiers = (info.*read)();
            for (std::int32_t i = 0; i < modifiers.Count(); ++i) {
                modifiers[i].Dispose();
            }
        });
    });
    // cases.back() is the case that addInfoMethod has just appended, so these two lines must stay
    // directly after that call.
    cases.back().repeatedCall = 1; // a copy of each entry
    cases.back().elements = 2;
    // The conversion copies each entry into the native array, then the setter runs.
    addInfoMethod(cases, set, [write](const ExportLayerInfoProxy& info, Scene& scene) {
        // The list and its entries are built during preparation, so the call itself covers only
        // the conversion and the setter. Both entries differ from those of kInfo, so the
        // replacement shows: the layer list goes from one Level entry with "-" to Workset with "+"
        // and Level with "#".
        host::List<LayerModifierProxy> list = host::gcnew<host::List<LayerModifierProxy>>(2);
        list.Add(scene.keep(
            host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Workset, host::String(u"+"))));
        list.Add(scene.keep(
            host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, host::String(u"#"))));
        return std::function<void()>([info, write, list] { (info.*write)(list); });
    });
    // 0 here against 1 for the getter, in line with the entries being copied before the setter
    // runs. `elements` must match the number of Add calls above.
    cases.back().repeatedCall = 0; // a copy of each entry
    cases.back().elements = 2;
}

} // namespace

// Appends the cases class by class. The modifier and the key use the shared addPropertyCases,
// while the info goes through the helpers above, which work on kInfo directly and also cover its
// list methods.
void addLayerCases(SweepCases& cases) {
    addLayerConstructionCases(cases, kModifier, true);
    // Level becomes Workset, and the separator stays "-".
    addPropertyCases<LayerModifierProxy, ModifierTypeProxy>(
        cases, kModifier, u"ModifierType",
        [](const LayerModifierProxy& p) { return p.ModifierType(); },
        [](const LayerModifierProxy& p, const ModifierTypeProxy& v) { p.ModifierType(v); },
        ModifierTypeProxy::Workset);
    addPropertyCases<LayerModifierProxy, host::String>(
        cases, kModifier, u"Separator", [](const LayerModifierProxy& p) { return p.Separator(); },
        [](const LayerModifierProxy& p, const host::String& v) { p.Separator(v); }, changed());

    addLayerConstructionCases(cases, kKey, true);
    addPropertyCases<ExportLayerKeyProxy, host::String>(
        cases, kKey, u"CategoryName", [](const ExportLayerKeyProxy& p) { return p.CategoryName(); },
        [](const ExportLayerKeyProxy& p, const host::String& v) { p.CategoryName(v); }, changed());
    addPropertyCases<ExportLayerKeyProxy, host::String>(
        cases, kKey, u"SubCategoryName",
        [](const ExportLayerKeyProxy& p) { return p.SubCategoryName(); },
        [](const ExportLayerKeyProxy& p, const host::String& v) { p.SubCategoryName(v); },
        changed());
    addPropertyCases<ExportLayerKeyProxy, SpecialTypeProxy>(
        cases, kKey, u"SpecialType", [](const ExportLayerKeyProxy& p) { return p.SpecialType(); },
        [](const ExportLayerKeyProxy& p, const SpecialTypeProxy& v) { p.SpecialType(v); },
        SpecialTypeProxy::ExteriorWall);

    // Passing false leaves out the value construction case, so the info gets the default one
    // alone.
    addLayerConstructionCases(cases, kInfo, false);
    addInfoProperty(cases, u"CategoryType", &ExportLayerInfoProxy::CategoryType,
                    &ExportLayerInfoProxy::CategoryType, LayerCategoryTypeProxy::Annotation);
    addInfoProperty(cases, u"ColorName", &ExportLayerInfoProxy::ColorName,
                    &ExportLayerInfoProxy::ColorName, changed());
    addInfoProperty(cases, u"LayerName", &ExportLayerInfoProxy::LayerName,
                    &ExportLayerInfoProxy::LayerName, changed());
    addInfoProperty(cases, u"CutLayerName", &ExportLayerInfoProxy::CutLayerName,
                    &ExportLayerInfoProxy::CutLayerName, changed());
    // The two colour numbers get different values, 13 and -13, so the state text tells which of
    // them was written.
    addInfoProperty(cases, u"ColorNumber", &ExportLayerInfoProxy::ColorNumber,
                    &ExportLayerInfoProxy::ColorNumber, 13);
    addInfoProperty(cases, u"CutColorNumber", &ExportLayerInfoProxy::CutColorNumber,
                    &ExportLayerInfoProxy::CutColorNumber, -13);
    // The argument differs from the entry already in the list: the layer list holds level() and is
    // given phase(), and the cut list the other way round.
    addModifierMethod(cases, u"AddLayerModifier", &ExportLayerInfoProxy::AddLayerModifier, phase);
    addModifierMethod(cases, u"AddCutLayerModifier", &ExportLayerInfoProxy::AddCutLayerModifier,
                      level);
    // For removal the pairing is reversed, so the argument has the same type and separator as the
    // entry that kInfo put in that list. Changing the modifiers in kInfo means changing these
    // arguments too.
    addModifierMethod(cases, u"RemoveLayerModifier", &ExportLayerInfoProxy::RemoveLayerModifier,
                      level);
    addModifierMethod(cases, u"RemoveCutLayerModifier",
                      &ExportLayerInfoProxy::RemoveCutLayerModifier, phase);
    // Each list starts with one entry, so clearing has something to remove.
    addInfoMethod(cases, u"ClearLayerModifiers", [](const ExportLayerInfoProxy& info, Scene&) {
        return std::function<void()>([info] { info.ClearLayerModifiers(); });
    });
    addInfoMethod(cases, u"ClearCutLayerModifiers", [](const ExportLayerInfoProxy& info, Scene&) {
        return std::function<void()>([info] { info.ClearCutLayerModifiers(); });
    });
    // The three members have to name the same list. With an adder for the other list, the getter
    // would find one entry where the case states two.
    addListMethods(
        cases, u"GetLayerModifiers", u"SetLayerModifiers", &ExportLayerInfoProxy::GetLayerModifiers,
        &ExportLayerInfoProxy::SetLayerModifiers, &ExportLayerInfoProxy::AddLayerModifier);
    addListMethods(cases, u"GetCutLayerModifiers", u"SetCutLayerModifiers",
                   &ExportLayerInfoProxy::GetCutLayerModifiers,
                   &ExportLayerInfoProxy::SetCutLayerModifiers,
                   &ExportLayerInfoProxy::AddCutLayerModifier);
}

} // namespace reliability
