// The model of a value class (a key or an info): a list of fields, each a 32-bit number or a
// string, and the proxy class's constructors and accessors expressed over that list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <interfaceapi/host/Runtime.h>
#include <interfaceapi/proxies/ProxyFamilyTable.h>

#include "FuzzInput.h"
#include "Outcome.h"

namespace fuzz {

// A field as the proxies hold it: the number, or the string as the native side keeps it
// (cut at the first U+0000).
using FieldValue = std::variant<std::int32_t, std::u16string>;
using Value = std::vector<FieldValue>;

// A field as a caller passes it: a number, or a string that may be null.
struct Argument {
    std::int32_t number = 0;
    std::optional<std::u16string> text; // null string when empty and the field is a string
};

struct Field {
    bool isString;
    // The declared names of its value constructor's argument and its setter's.
    std::string constructorArgument;
    std::string setterArgument;
    // An enumeration's members, which arguments name now and then; empty for other fields.
    std::span<const Tavenor::Oskera::Proxy::DB::description::EnumerationMember> members;
};

inline host::String hostString(const Argument& argument) {
    return argument.text ? host::String(std::u16string_view(*argument.text)) : host::String();
}

// What the native side keeps of a string.
inline std::u16string cut(std::u16string_view text) {
    return std::u16string(text.substr(0, text.find(u'\0')));
}

inline std::u16string read(const host::String& value) {
    if (value.IsNull()) {
        disagree("a getter returned a null string");
    }
    return std::u16string(value.View());
}

// One value class, over its handle type Proxy.
template <class Proxy>
struct ValueClass {
    std::string proxyClass;
    std::vector<Field> fields;
    // The value constructor, with one argument per field; empty for a class without one.
    std::function<Proxy(const std::vector<Argument>&)> construct;
    // The value the default constructor gives.
    Value defaults;
    // Reads every field through its getter.
    std::function<Value(const Proxy&)> get;
    // Calls the setter of field `index`.
    std::function<void(const Proxy&, std::size_t index, const Argument&)> set;
    // How many lists the class holds besides its fields (empty when new).
    std::size_t lists = 0;

    std::vector<Argument> arguments(FuzzInput& input) const {
        std::vector<Argument> result;
        for (const Field& field : fields) {
            result.push_back(argument(input, field));
        }
        return result;
    }

    static Argument argument(FuzzInput& input, const Field& field) {
        Argument a;
        if (!field.isString) {
            // Half the time a member of the enumeration, else any number (which crosses
            // unchanged too).
            a.number = !field.members.empty() && input.flag()
                           ? field.members[input.below(field.members.size())].value
                           : input.number();
        } else if (input.below(8) != 0) { // now and then a null string
            a.text = input.text();
        }
        return a;
    }

    // The first argument the value constructor refuses, if any.
    std::optional<std::string> refusal(const std::vector<Argument>& args) const {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].isString && !args[i].text) {
                return fields[i].constructorArgument;
            }
        }
        return std::nullopt;
    }

    static FieldValue held(const Field& field, const Argument& argument) {
        if (field.isString) {
            return cut(*argument.text);
        }
        return argument.number;
    }

    Value value(const std::vector<Argument>& args) const {
        Value result;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            result.push_back(held(fields[i], args[i]));
        }
        return result;
    }
};

inline std::string describe(const Value& value) {
    std::string text = "{";
    for (const FieldValue& field : value) {
        if (text.size() > 1) {
            text += ", ";
        }
        if (const auto* number = std::get_if<std::int32_t>(&field)) {
            text += std::to_string(*number);
        } else {
            text += "\"";
            for (const char16_t unit : std::get<std::u16string>(field)) {
                text += unit < 0x80 && unit >= 0x20 ? std::string(1, static_cast<char>(unit))
                                                    : "\\u" + std::to_string(unit);
            }
            text += "\"";
        }
    }
    return text + "}";
}

} // namespace fuzz
