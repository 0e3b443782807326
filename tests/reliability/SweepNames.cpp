// Names and texts the sweep cases share.
#include "SweepCase.h"

namespace reliability {

std::u16string memberFunction(std::u16string_view proxyClass, std::u16string_view member) {
    return std::u16string(u"Tavenor::Oskera::Proxy::DB::") + std::u16string(proxyClass) + u"::" +
           std::u16string(member);
}

std::u16string constructionFunction(std::u16string_view nativeClass) {
    return std::u16string(u"`anonymous-namespace'::") + std::u16string(nativeClass) +
           u"_constructor";
}

std::vector<std::string_view> callSequence(const SweepCase& sweepCase,
                                           const identity::Operation& row) {
    std::vector<std::string_view> calls;
    for (std::size_t i = 0; i < row.nativeCalls.size(); ++i) {
        const std::size_t times = i == sweepCase.repeatedCall ? sweepCase.elements : 1;
        calls.insert(calls.end(), times, row.nativeCalls[i]);
    }
    return calls;
}

std::string utf8(std::u16string_view value) {
    return host::String(value).ToUtf8();
}

std::string text(const host::String& value) {
    return value.IsNull() ? "<null>" : value.ToUtf8();
}

} // namespace reliability
