// Shared fixture and helpers of the native export mapping suites.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Arr.h>

namespace interface_test {

inline AString str(std::u16string_view units) {
    return AString(units);
}
inline std::u16string text(const AString& s) {
    return std::u16string(s.view());
}

// Names the classes that still have live objects, for failure messages.
inline std::string liveReport() {
    std::string report;
    for (int i = 0; i < interface_diagnostics::kNativeClassCount; ++i) {
        const auto nativeClass = static_cast<interface_diagnostics::NativeClass>(i);
        if (const auto live = interface_diagnostics::liveInstances(nativeClass); live != 0) {
            report += std::string(interface_diagnostics::nativeClassName(nativeClass)) + ": " +
                      std::to_string(live) + " live; ";
        }
    }
    return report;
}

// Every test leaves the switch disarmed and every native object it made destroyed once, its
// fixture's members included (hence the check in the destructor).
class NativeTest : public ::testing::Test {
protected:
    NativeTest() { EXPECT_EQ(interface_diagnostics::totalLiveInstances(), 0) << liveReport(); }
    ~NativeTest() override {
        interface_testing::disarm();
        EXPECT_EQ(interface_diagnostics::totalLiveInstances(), 0) << liveReport();
    }
};

// The message of the ApplicationException that `action` throws; a failure if it throws none.
template <class Action>
std::u16string applicationErrorOf(Action&& action) {
    try {
        action();
    } catch (const ApplicationException& e) {
        return text(e.getMessage());
    }
    ADD_FAILURE() << "no ApplicationException was thrown";
    return {};
}

// The element count that an array keeps 16 bytes before its first element.
template <class A>
int32_t storedCount(const A& array) {
    int32_t count = 0;
    std::memcpy(&count, static_cast<const std::byte*>(array.storage()) - 16, sizeof count);
    return count;
}

} // namespace interface_test
