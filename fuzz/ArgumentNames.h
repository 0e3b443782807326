// Declared argument names, read from the generator's identity table so the model spells
// them exactly as the proxies do.
#pragma once

#include <string>

#include <interfaceapi/host/String.h>

#include "Outcome.h"
#include "foundation/interfaceapi/gensrc/ProxyIdentityTable.h"

namespace fuzz {

namespace identity = Tavenor::Oskera::Proxy::DB::identity;

// The declared name of argument `index` of a member.
inline std::string argumentName(std::u16string_view proxyClass, std::u16string_view member,
                                std::size_t index) {
    const std::u16string function = u"Tavenor::Oskera::Proxy::DB::" + std::u16string(proxyClass) +
                                    u"::" + std::u16string(member);
    const identity::Operation* row = identity::find(function);
    if (row == nullptr || row->parameters.size() <= index) {
        disagree("the identity table has no argument " + std::to_string(index) + " of " +
                 host::String(function).ToUtf8());
    }
    return host::String(row->parameters[index].argumentName).ToUtf8();
}

} // namespace fuzz
