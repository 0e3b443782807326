// An empty proxy (disposed, or made over an object it does not own) is never handed to the
// core library, as the target or as an argument.
#include <functional>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

void expectNotValid(const OperationCase& operation, const host::Object& empty,
                    interface_diagnostics::NativeClass nativeClass) {
    const std::int64_t liveBefore = interface_diagnostics::liveInstances(nativeClass);
    const std::function<void()> call = operation.prepare(empty, -1);
    const interface_testing::CallCounter counter;
    const auto raised = raisedBy<InvalidObjectExceptionProxy>(call);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->Message(), host::String(kNotValidMessage));
    EXPECT_EQ(raised->FunctionId().Function(), host::String(u"validateManagedInstance"));
    EXPECT_EQ(raised->FunctionId().File(), host::String(kWeakPointerFile));
    // Arguments are converted before the target is checked: a list argument's one entry is
    // copied into the native array (the cases pass one-entry lists), and nothing else runs.
    std::int64_t argumentCopies = 0;
    for (const identity::ParameterRecord& record : identityOf(operation).parameters) {
        argumentCopies += record.kind == identity::ArgumentKind::List ? 1 : 0;
    }
    EXPECT_EQ(counter.calls(), argumentCopies) << "an empty proxy must not reach the core library";
    EXPECT_EQ(interface_diagnostics::liveInstances(nativeClass), liveBefore);
}

TEST(EmptyProxy, DisposedProxyAsTargetOrArgumentIsNotValid) {
    for (const OperationCase& operation : operationCases()) {
        if (!operation.hasSubject()) {
            continue;
        }
        SCOPED_TRACE(describe(operation));
        const ClassCase& cls = classCase(operation.proxyClass);
        const Subject disposed(cls);
        cls.dispose(disposed.get());
        expectNotValid(operation, disposed.get(), cls.nativeClass);
    }
}

TEST(EmptyProxy, NotOwningProxyAsTargetOrArgumentIsNotValid) {
    for (const OperationCase& operation : operationCases()) {
        const ClassCase& cls = classCase(operation.proxyClass);
        if (!operation.hasSubject() || cls.referencesWhenNotOwning) {
            continue; // a simple table made with owned false references its table
        }
        SCOPED_TRACE(describe(operation));
        const NotOwning notOwning = cls.makeNotOwning();
        expectNotValid(operation, notOwning.proxy, cls.nativeClass);
        cls.dispose(notOwning.proxy); // owns nothing: the native object stays the test's
    }
}

TEST(EmptyProxy, ARefusedArgumentIsReportedBeforeTheEmptyTarget) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        if (row.kind != identity::OperationKind::PropertySet &&
            row.kind != identity::OperationKind::Method) {
            continue;
        }
        for (std::size_t i = 0; i < row.parameters.size(); ++i) {
            if (row.parameters[i].option != ManagedProxyToNativeOption::RefuseNull) {
                continue;
            }
            SCOPED_TRACE(describe(operation));
            const ClassCase& cls = classCase(operation.proxyClass);
            const Subject disposed(cls);
            cls.dispose(disposed.get());
            const auto raised = raisedBy<ArgumentNullExceptionProxy>(
                [&] { operation.run(disposed.get(), static_cast<int>(i)); });
            ASSERT_TRUE(raised.has_value());
            EXPECT_EQ(raised->ArgumentName(), host::String(row.parameters[i].argumentName));
        }
    }
}

} // namespace
} // namespace proxies_test
