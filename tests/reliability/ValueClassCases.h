// Case builders for the value classes (keys, infos, layer modifiers): their construction
// functions and their property accessors, each on a fresh live proxy.
#pragma once

#include "SweepCase.h"

namespace reliability {

// One value class: how to make a live proxy by the value constructor, and its whole
// state as text.
template <class Proxy>
struct ValueClass {
    std::u16string_view proxyClass;
    std::u16string_view nativeClass;
    Proxy (*make)();
    std::string (*state)(const Proxy&);
};

// The value, default and copy construction functions of `cls`.
template <class Proxy>
void addConstructionCases(SweepCases& cases, const ValueClass<Proxy>& cls) {
    const std::u16string function = constructionFunction(cls.nativeClass);
    cases.push_back({function, identity::Construction::Value, [cls](Scene&) {
                         return PreparedCall{[cls] { cls.make().Dispose(); }, {}};
                     }});
    cases.push_back({function, identity::Construction::Default, [](Scene&) {
                         return PreparedCall{[] { host::gcnew<Proxy>().Dispose(); }, {}};
                     }});
    cases.push_back({function, identity::Construction::Copy, [cls](Scene& scene) {
                         const Proxy other = scene.keep(cls.make());
                         return PreparedCall{[other] { host::gcnew<Proxy>(other).Dispose(); },
                                             [cls, other] {
                                                 return cls.state(other);
                                             }};
                     }});
}

// A property getter and setter of `cls`; the setter writes `changed`.
template <class Proxy, class Value>
void addPropertyCases(SweepCases& cases, const ValueClass<Proxy>& cls, std::u16string_view property,
                      Value (*get)(const Proxy&), void (*set)(const Proxy&, const Value&),
                      Value changed) {
    const std::u16string name(property);
    cases.push_back({memberFunction(cls.proxyClass, name + u"::get"), identity::Construction::None,
                     [cls, get](Scene& scene) {
                         const Proxy subject = scene.keep(cls.make());
                         return PreparedCall{[subject, get] { static_cast<void>(get(subject)); },
                                             [cls, subject] {
                                                 return cls.state(subject);
                                             }};
                     }});
    cases.push_back({memberFunction(cls.proxyClass, name + u"::set"), identity::Construction::None,
                     [cls, set, changed](Scene& scene) {
                         const Proxy subject = scene.keep(cls.make());
                         return PreparedCall{[subject, set, changed] { set(subject, changed); },
                                             [cls, subject] {
                                                 return cls.state(subject);
                                             }};
                     }});
}

} // namespace reliability
