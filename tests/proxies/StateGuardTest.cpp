// The state guard is closed exactly as often as it was opened, on every way out of an
// operation: success, the instance check, a refused argument, an empty proxy and a thread
// whose pin slots are all taken.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

void runCatchingAll(const OperationCase& operation, const host::Object& subject, int nullArgument) {
    try {
        operation.run(subject, nullArgument);
    } catch (...) {
        // Only the guard count matters here; the errors have suites of their own.
    }
}

// Takes every pin slot of this thread (pinning nothing) while it lives.
class AllPinSlotsTaken {
public:
    AllPinSlotsTaken() {
        while (m_frames.size() < host::detail::kPinSlots) {
            m_frames.push_back(std::make_unique<host::PinFrame<1>>(
                static_cast<host::implementation::Object*>(nullptr)));
        }
    }
    ~AllPinSlotsTaken() {
        while (!m_frames.empty()) {
            m_frames.pop_back(); // frames close in reverse order of opening
        }
    }

private:
    std::vector<std::unique_ptr<host::PinFrame<1>>> m_frames;
};

TEST(StateGuard, EveryPathClosesWhatItOpened) {
    for (const OperationCase& operation : operationCases()) {
        SCOPED_TRACE(describe(operation));
        const identity::Operation& row = identityOf(operation);
        const ClassCase& cls = classCase(operation.proxyClass);
        {
            SCOPED_TRACE("success");
            const Subject subject(cls);
            const GuardBalance guard;
            runCatchingAll(operation, subject.get(), -1);
        }
        if (row.instanceCheckLine != 0) {
            SCOPED_TRACE("null handle");
            const GuardBalance guard;
            runCatchingAll(operation, host::Object(), -1);
        }
        for (std::size_t i = 0; i < row.parameters.size(); ++i) {
            if (row.parameters[i].option != ManagedProxyToNativeOption::RefuseNull) {
                continue;
            }
            SCOPED_TRACE("null argument " + utf8(row.parameters[i].argumentName));
            const Subject subject(cls);
            const GuardBalance guard;
            runCatchingAll(operation, subject.get(), static_cast<int>(i));
        }
        if (operation.hasSubject()) {
            SCOPED_TRACE("no pin slot left");
            const Subject subject(cls);
            // The arguments are made (and later disposed) with slots to spare.
            const std::function<void()> call = operation.prepare(subject.get(), -1);
            const AllPinSlotsTaken full;
            const GuardBalance guard;
            EXPECT_THROW(call(), host::InvalidOperationException);
        }
        if (operation.hasSubject()) {
            SCOPED_TRACE("disposed proxy");
            const Subject subject(cls);
            cls.dispose(subject.get());
            const GuardBalance guard;
            runCatchingAll(operation, subject.get(), -1);
        }
    }
}

} // namespace
} // namespace proxies_test
