// Counting native objects across all classes, and settling deferred destruction.
#include "NativeCensus.h"

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

namespace reliability {

using interface_diagnostics::kNativeClassCount;
using interface_diagnostics::NativeClass;

// The header sizes m_live with a literal 21 while the loops below run to kNativeClassCount. If the
// two drifted apart, the loops would index past the array or miss slots, so change them together.
static_assert(kNativeClassCount == 21, "one counter per native class");

NativeCensus NativeCensus::take() {
    NativeCensus census;
    for (int i = 0; i < kNativeClassCount; ++i) {
        census.m_live[static_cast<std::size_t>(i)] =
            interface_diagnostics::liveInstances(static_cast<NativeClass>(i));
    }
    return census;
}

std::int64_t NativeCensus::total() const {
    std::int64_t sum = 0;
    for (const std::int64_t live : m_live) {
        sum += live;
    }
    return sum;
}

std::string NativeCensus::differencesFrom(const NativeCensus& earlier) const {
    std::string text;
    for (int i = 0; i < kNativeClassCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (m_live[index] != earlier.m_live[index]) {
            text += std::string(text.empty() ? "" : ", ") +
                    interface_diagnostics::nativeClassName(static_cast<NativeClass>(i)) + " " +
                    std::to_string(earlier.m_live[index]) + " -> " + std::to_string(m_live[index]);
        }
    }
    return text;
}

std::string NativeCensus::nonZero() const {
    // Compares with a zeroed census, so a class with 3 live objects reads "0 -> 3".
    return differencesFrom(NativeCensus{});
}

void settle() {
    // Twice: a record destroyed by the first emptying may drop host objects of its own.
    for (int round = 0; round < 2; ++round) {
        host::GC::WaitForPendingFinalizers();
        // Fetched anew in each round; without an application only the finalisers are waited for.
        if (OskeraApplication* const application = OskeraApplication::getApplication_()) {
            application->getDiscardedObjectsHospice().emptyHospice();
        }
    }
}

} // namespace reliability
