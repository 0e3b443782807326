// Broken preconditions: dbgCrash reports what and where, then aborts.
#include <gtest/gtest.h>

#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/Debug.h>

namespace {

// Runs broken preconditions in death tests and matches the message printed before the process
// ends, first by calling the debug functions directly and then through misuse of an array.
TEST(DebugTest, CrashReportsTheConditionAndTheCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // TestBody is the function GoogleTest generates for a test, so the pattern proves that the
    // caller's location is reported.
    EXPECT_DEATH(dbgCrash("the table must be open"),
                 "DebugTest.cpp:[0-9]+: TestBody: broken precondition: the table must be open");
    EXPECT_DEATH(dbgAssert(false, "checked"), "broken precondition: checked");
    dbgAssert(true, "never reported");
}

TEST(DebugTest, ArrayMisuseIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Arr<int> arr;
    arr.append(1);
    EXPECT_DEATH(static_cast<void>(arr[1]), "index out of range");
    EXPECT_DEATH(arr.insert(5, 2), "insert position out of range");
    // Asks for one-byte elements in an array of int.
    EXPECT_DEATH(ArrImpl::reserve(arr, RelocateOper<char>::FN, 4, sizeof(char), 2),
                 "element size other than its own");
}

} // namespace
