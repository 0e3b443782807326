// Builders of operation cases shared by the case tables: properties, string arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ProxyCases.h"

namespace proxies_test {

using Cases = std::vector<OperationCase>;

// Adds two cases for a string property, a get and a set, both needing an existing subject because
// their construction is None. The accessors are plain function pointers captured by value, so a
// case can still run after this builder has returned.
template <class Proxy>
void addStringProperty(Cases& cases, std::u16string_view proxyClass, std::u16string_view property,
                       host::String (*get)(const Proxy&),
                       void (*set)(const Proxy&, const host::String&)) {
    // Copied into an owning string because a string view has no operator+ to append the suffix
    // with.
    const std::u16string name(property);
    cases.push_back({memberFunction(proxyClass, name + u"::get"),
                     identity::Construction::None,
                     proxyClass,
                     immediately([get](const host::Object& subject, int) {
                         static_cast<void>(get(subject.as<Proxy>()));
                     }),
                     {}});
    // Argument 0 is the value being set: nullArgument 0 passes a null string, and another number,
    // such as -1, passes "Changed". The last member reads the property back through the getter as
    // UTF-8 text.
    cases.push_back({memberFunction(proxyClass, name + u"::set"), identity::Construction::None,
                     proxyClass, immediately([set](const host::Object& subject, int nullArgument) {
                         set(subject.as<Proxy>(),
                             nullArgument == 0 ? host::String() : host::String(u"Changed"));
                     }),
                     [get](const host::Object& subject) {
                         return get(subject.as<Proxy>()).ToUtf8();
                     }});
}

// Value is deduced from the getter, the setter and `changed` alike, so without explicit template
// arguments the three must agree exactly. The setter case ignores the null index, since it always
// passes `changed`.
template <class Proxy, class Value>
void addValueProperty(Cases& cases, std::u16string_view proxyClass, std::u16string_view property,
                      Value (*get)(const Proxy&), void (*set)(const Proxy&, Value), Value changed) {
    const std::u16string name(property);
    cases.push_back({memberFunction(proxyClass, name + u"::get"),
                     identity::Construction::None,
                     proxyClass,
                     immediately([get](const host::Object& subject, int) {
                         static_cast<void>(get(subject.as<Proxy>()));
                     }),
                     {}});
    cases.push_back({memberFunction(proxyClass, name + u"::set"), identity::Construction::None,
                     proxyClass, immediately([set, changed](const host::Object& subject, int) {
                         set(subject.as<Proxy>(), changed);
                     }),
                     [get](const host::Object& subject) {
                         // The cast lets enums and integers share one text form: a stored -7 reads
                         // back as "-7". A value wider than 32 bits would be narrowed here.
                         return std::to_string(static_cast<std::int32_t>(get(subject.as<Proxy>())));
                     }});
}

// The name, or a null string when the argument at `index` is the one to pass null.
inline host::String nameOrNull(int nullArgument, int index, const char16_t* name) {
    // With nullArgument 1, the argument at index 1 becomes null and the one at index 0 keeps its
    // name; -1 matches no argument position, so each keeps its name.
    return nullArgument == index ? host::String() : host::String(name);
}

} // namespace proxies_test
