// Names and texts the sweep cases share.
#include "SweepCase.h"

namespace reliability {

std::vector<std::string_view> callSequence(const SweepCase& sweepCase,
                                           const identity::Operation& row) {
    std::vector<std::string_view> calls;
    for (std::size_t i = 0; i < row.nativeCalls.size(); ++i) {
        // With a row of two native calls, repeatedCall 1 and elements 2, the result is the first
        // name once and the second twice. The defaults, 0 and 1, return the row unchanged.
        const std::size_t times = i == sweepCase.repeatedCall ? sweepCase.elements : 1;
        calls.insert(calls.end(), times, row.nativeCalls[i]);
    }
    return calls;
}

std::string text(const host::String& value) {
    return value.IsNull() ? "<null>" : value.ToUtf8();
}

} // namespace reliability
