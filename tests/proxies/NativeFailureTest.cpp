// Native failures injected into every native call of every operation: what the caller sees,
// and that no native object is left behind, destroyed twice or changed.
#include <functional>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

using interface_testing::FailureKind;

// The kinds fall into two groups in the first test. ApplicationException has to reach the caller
// as ApplicationExceptionProxy with its own message, while the other three all have to arrive as
// InternalExceptionProxy with one fixed message.
constexpr FailureKind kKinds[] = {FailureKind::ApplicationException, FailureKind::BadAlloc,
                                  FailureKind::Foreign, FailureKind::Integer};

// The names appear only in the trace text of a failing run. The return after the switch covers a
// value that matches no case.
const char* nameOf(FailureKind kind) {
    switch (kind) {
    case FailureKind::ApplicationException:
        return "ApplicationException";
    case FailureKind::BadAlloc:
        return "std::bad_alloc";
    case FailureKind::Foreign:
        return "foreign";
    case FailureKind::Integer:
        return "int";
    }
    return "?";
}

// Runs each operation once for every pair of native call and failure kind. An operation with two
// native calls in its identity row gets 2 x 4 = 8 runs, and one without native calls gets none.
TEST(NativeFailure, EachKindInEachNativeCallIsTranslated) {
    const std::string message = "The table is read-only.";
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        // Calls are counted from 1, the ordinal ScopedFailure is given, so the name of call 1 is
        // found at nativeCalls[0].
        for (std::size_t call = 1; call <= row.nativeCalls.size(); ++call) {
            for (const FailureKind kind : kKinds) {
                SCOPED_TRACE(describe(operation) + " / call " + std::to_string(call) + " (" +
                             std::string(row.nativeCalls[call - 1]) + ") / " + nameOf(kind));
                const ClassCase& cls = classCase(operation.proxyClass);
                // Each run gets a new subject, so a value changed or left half-changed by one run
                // cannot influence the next.
                const Subject subject(cls);
                // Read before the failure is armed, so the getter's native calls neither use up
                // the count nor fail. Operations without a read leave the text empty and skip the
                // comparison below.
                const std::string valueBefore = operation.read ? operation.read(subject.get()) : "";
                // The subject already exists here and still exists at the second count, so it
                // cancels out. What remains is any instance of this class that the operation made
                // and did not destroy.
                const std::int64_t liveBefore =
                    interface_diagnostics::liveInstances(cls.nativeClass);
                const GuardBalance guard;
                {
                    // Preparing comes before arming because making the arguments may run native
                    // calls too; armed earlier, call 1 could hit the creation of a key instead of
                    // the operation. At the end of the block the failure goes first, and the
                    // arguments are then disposed undisturbed.
                    const std::function<void()> prepared = operation.prepare(subject.get(), -1);
                    const interface_testing::ScopedFailure failure(static_cast<std::int64_t>(call),
                                                                   kind, message);
                    if (kind == FailureKind::ApplicationException) {
                        const auto raised = raisedBy<ApplicationExceptionProxy>(prepared);
                        ASSERT_TRUE(raised.has_value());
                        EXPECT_EQ(raised->Message().ToUtf8(), message);
                    } else {
                        const auto raised = raisedBy<InternalExceptionProxy>(prepared);
                        ASSERT_TRUE(raised.has_value());
                        // The injected message must not show up here: these kinds all report the
                        // same constant text, and the source position comes from the identity row.
                        EXPECT_EQ(raised->Message(), host::String(kNativeFailureMessage));
                        expectIdentity(raised->FunctionId(),
                                       {row.file, row.function, row.nativeFailureLine});
                    }
                    // Ties the exception to the injected failure, so an error raised for some
                    // other reason does not pass as a translated one.
                    EXPECT_TRUE(failure.fired());
                }
                // Counted after the block, when the prepared call and the arguments it holds are
                // gone.
                EXPECT_EQ(interface_diagnostics::liveInstances(cls.nativeClass), liveBefore);
                if (operation.read) {
                    EXPECT_EQ(operation.read(subject.get()), valueBefore)
                        << "a failing setter keeps the old value";
                }
            }
        }
    }
}

// The hook throws a host exception from within the native call. It must come out with its type and
// message intact, not be turned into an InternalExceptionProxy as a foreign native exception would
// be.
TEST(NativeFailure, HostExceptionRaisedInsideTheCallPassesUnchanged) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        for (std::size_t call = 1; call <= row.nativeCalls.size(); ++call) {
            SCOPED_TRACE(describe(operation) + " / call " + std::to_string(call));
            const Subject subject(classCase(operation.proxyClass));
            const GuardBalance guard;
            const std::function<void()> prepared = operation.prepare(subject.get(), -1);
            const interface_testing::ScopedFailure hook(static_cast<std::int64_t>(call), [] {
                throw host::InvalidOperationException(host::String(u"raised by the host"));
            });
            const auto raised = raisedBy<host::InvalidOperationException>(prepared);
            ASSERT_TRUE(raised.has_value());
            EXPECT_EQ(raised->Message(), host::String(u"raised by the host"));
        }
    }
}

// Covers the path where nothing fails: the hook only records how many guards are open on this
// thread, and the operation then runs to its end.
TEST(NativeFailure, NativeCallsRunInsideTheStateGuard) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        for (std::size_t call = 1; call <= row.nativeCalls.size(); ++call) {
            SCOPED_TRACE(describe(operation) + " / call " + std::to_string(call));
            const Subject subject(classCase(operation.proxyClass));
            const GuardBalance guard;
            // No real count gives this value, so a hook that never runs makes the comparison below
            // fail.
            int openInside = -1;
            {
                const std::function<void()> prepared = operation.prepare(subject.get(), -1);
                const interface_testing::ScopedFailure hook(static_cast<std::int64_t>(call), [&] {
                    openInside = OSKERA_MAINTAIN_STATE::openOnThisThread();
                });
                prepared();
            }
            // Exactly one more level than before is expected: starting from 0 the hook must see 1,
            // and both a missing guard (0) and a nested second one (2) fail.
            EXPECT_EQ(openInside, guard.before() + 1);
        }
    }
}

} // namespace
} // namespace proxies_test
