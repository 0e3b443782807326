// The qualified names that identities carry, spelled once for every suite that checks them.
#pragma once

#include <string>
#include <string_view>

#include <interfaceapi/host/String.h>

namespace identity_names {

// "Tavenor::Oskera::Proxy::DB::" + proxyClass + "::" + member.
inline std::u16string memberFunction(std::u16string_view proxyClass, std::u16string_view member) {
    return std::u16string(u"Tavenor::Oskera::Proxy::DB::") + std::u16string(proxyClass) + u"::" +
           std::u16string(member);
}

// "`anonymous-namespace'::" + nativeClass + "_constructor".
inline std::u16string constructionFunction(std::u16string_view nativeClass) {
    return std::u16string(u"`anonymous-namespace'::") + std::u16string(nativeClass) +
           u"_constructor";
}

inline std::string utf8(std::u16string_view text) {
    return host::String(text).ToUtf8();
}

} // namespace identity_names
