// Assertions shared by the proxy suites: what a raised exception carries, and running an
// operation while catching what it raises.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/MaintainState.h>

#include "ProxyCases.h"

namespace proxies_test {

// The identity an exception carries, in the table's terms.
struct ExpectedIdentity {
    std::u16string_view file;
    std::u16string_view function;
    std::int32_t line;
};

inline void expectIdentity(const FunctionIdProxy& actual, const ExpectedIdentity& expected) {
    EXPECT_EQ(actual.File(), host::String(expected.file));
    EXPECT_EQ(actual.Function(), host::String(expected.function));
    EXPECT_EQ(actual.Line(), expected.line);
}

// Runs `call` and returns what it raised as E, or fails the test (and returns nothing) when it
// raised nothing or something else.
template <class E, class Call>
std::optional<E> raisedBy(Call&& call) {
    try {
        call();
    } catch (const E& raised) {
        return raised;
    } catch (const host::Exception& other) {
        ADD_FAILURE() << "raised another host exception: " << other.Message().ToUtf8();
        return std::nullopt;
    } catch (...) {
        ADD_FAILURE() << "raised a native exception";
        return std::nullopt;
    }
    ADD_FAILURE() << "raised nothing";
    return std::nullopt;
}

// The state guard count of this thread is the same after a call as before it.
class GuardBalance {
public:
    GuardBalance()
        : m_before(OSKERA_MAINTAIN_STATE::openOnThisThread()) {}
    GuardBalance(const GuardBalance&) = delete;
    GuardBalance& operator=(const GuardBalance&) = delete;
    ~GuardBalance() { EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), m_before); }

    int before() const { return m_before; }

private:
    int m_before;
};

// Names the case in failure messages.
inline std::string describe(const OperationCase& operation) {
    std::string text = utf8(operation.function);
    switch (operation.construction) {
    case identity::Construction::Value:
        return text + " (value)";
    case identity::Construction::Default:
        return text + " (default)";
    case identity::Construction::Copy:
        return text + " (copy)";
    case identity::Construction::Reference:
        return text + " (object)";
    case identity::Construction::None:
        break;
    }
    return text;
}

inline constexpr std::u16string_view kWeakPointerFile =
    u"source\\foundation\\interfaceapi\\source\\InterfaceAPIManagedWeakPointer";
inline constexpr std::u16string_view kStringConverterFile =
    u"Source\\API\\OskeraAPIFoundation\\Source\\APIAStringProxyTypeConverter";
inline constexpr std::u16string_view kStringConverterFunction =
    u"APIAStringProxyTypeConverter::ManagedToNative";
inline constexpr std::u16string_view kListConverterFile =
    u"Source\\API\\OskeraAPIFoundation\\Source\\InternalAPITypeConverter";
inline constexpr std::u16string_view kListConverterFunction =
    u"InternalAPITypeConverter::ManagedToNative";
inline constexpr std::u16string_view kNativeFailureMessage =
    u"An unidentified native exception was thrown by internal Oskera code.";
inline constexpr std::u16string_view kNotValidMessage = u"The managed object is not valid.";

} // namespace proxies_test
