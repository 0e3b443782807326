// The identity table against the generated code: every operation listed and runnable, lines
// in statement order, native calls as the operations really make them.
#include <functional>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

// Compares the identity table with the operation cases in both directions, then checks each row's
// line numbers, and finally runs the operations to count their native calls. Converters and
// creators have rows but no operation case, so the first test filters them out before it compares.
// Pointer constructors are left out of the call count.
bool runnable(const identity::Operation& row) {
    return row.kind != identity::OperationKind::Converter &&
           row.kind != identity::OperationKind::Creator;
}

TEST(IdentityTable, EveryOperationHasExactlyOneCase) {
    std::set<std::pair<std::u16string, identity::Construction>> listed;
    for (const identity::Operation& row : identity::kOperations) {
        if (runnable(row)) {
            // The function name alone is not a key, because the value and default constructors of
            // a class share it; the construction kind tells them apart.
            EXPECT_TRUE(listed.emplace(std::u16string(row.function), row.construction).second)
                << "listed twice: " << utf8(row.function);
        }
    }
    std::set<std::pair<std::u16string, identity::Construction>> cased;
    for (const OperationCase& operation : operationCases()) {
        EXPECT_TRUE(cased.emplace(operation.function, operation.construction).second)
            << "two cases for " << describe(operation);
    }
    EXPECT_EQ(listed, cased);
}

TEST(IdentityTable, LinesAscendThroughEachOperation) {
    for (const identity::Operation& row : identity::kOperations) {
        SCOPED_TRACE(utf8(row.function));
        // Each line must be strictly greater than the one before: a check at 10 with parameters at
        // 12 and 15 passes, while two parameters at 12 fail.
        std::int32_t previous = row.instanceCheckLine;
        for (const identity::ParameterRecord& record : row.parameters) {
            EXPECT_GT(record.line, previous) << utf8(record.argumentName);
            previous = record.line;
        }
        if (row.nativeFailureLine != 0) {
            EXPECT_GT(row.nativeFailureLine, previous);
        }
        // A table's creator refuses nothing: tables are referenceable.
        const bool refusingCreator = row.kind == identity::OperationKind::Creator &&
                                     !row.proxyClass.ends_with(u"TableProxy");
        const bool raises = row.kind == identity::OperationKind::PointerConstructor ||
                            row.kind == identity::OperationKind::Converter || refusingCreator;
        EXPECT_EQ(row.raiseLine != 0, raises);
        // The two lines exclude each other: a row that raises has no native failure line, and a
        // table's creator has neither.
        EXPECT_EQ(row.nativeFailureLine != 0,
                  !raises && row.kind != identity::OperationKind::Creator);
    }
}

TEST(IdentityTable, NativeCallsAreTheCallsTheOperationMakes) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        if (row.kind == identity::OperationKind::PointerConstructor) {
            continue; // the test makes the native object it passes in
        }
        SCOPED_TRACE(describe(operation));
        const Subject subject(classCase(operation.proxyClass));
        // Arguments are made here, before the counter starts, so the native calls that build them
        // are not counted; -1 leaves every argument non-null.
        const std::function<void()> call = operation.prepare(subject.get(), -1);
        const interface_testing::CallCounter counter;
        call();
        EXPECT_EQ(counter.calls(), static_cast<std::int64_t>(row.nativeCalls.size()));
    }
}

} // namespace
} // namespace proxies_test
