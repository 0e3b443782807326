// The state guard is closed exactly as often as it was opened, on every way out of an
// operation: success, the instance check, a refused argument and an empty proxy.
#include "Expectations.h"

#include <gtest/gtest.h>

namespace proxies_test {
namespace {

void runCatchingAll(const OperationCase& operation, const host::Object& subject, int nullArgument) {
    try {
        operation.run(subject, nullArgument);
    } catch (...) {
        // Only the guard count matters here; the errors have suites of their own.
    }
}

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
