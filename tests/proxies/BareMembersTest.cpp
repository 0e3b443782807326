// IsValidObject, Dispose and the native-pointer accessor: no instance check, so a null handle
// raises the runtime's own error; IsValidObject runs under the state guard and never fails.
#include <gtest/gtest.h>

#include <interfaceapi/interface/testing/FaultInjection.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

TEST(BareMembers, NullHandleRaisesNullReference) {
    for (const ClassCase& cls : classCases()) {
        SCOPED_TRACE(utf8(cls.proxyClass));
        const GuardBalance guard;
        const host::Object none;
        EXPECT_TRUE(raisedBy<host::NullReferenceException>([&] { cls.isValidObject(none); }));
        EXPECT_TRUE(raisedBy<host::NullReferenceException>([&] { cls.dispose(none); }));
        EXPECT_TRUE(raisedBy<host::NullReferenceException>([&] { cls.nativeObject(none); }));
    }
}

// Owned false gives an empty proxy, except for a simple table, which then references the
// object instead.
TEST(BareMembers, IsValidObjectFollowsOwnershipAndTouchesNothingNative) {
    for (const ClassCase& cls : classCases()) {
        SCOPED_TRACE(utf8(cls.proxyClass));
        const Subject live(cls);
        const NotOwning notOwningProxy = cls.makeNotOwning();
        const host::Object& notOwning = notOwningProxy.proxy;
        const GuardBalance guard;
        const interface_testing::CallCounter counter;
        EXPECT_TRUE(cls.isValidObject(live.get()));
        EXPECT_NE(cls.nativeObject(live.get()), nullptr);
        EXPECT_EQ(cls.isValidObject(notOwning), cls.referencesWhenNotOwning);
        EXPECT_EQ(cls.nativeObject(notOwning),
                  cls.referencesWhenNotOwning ? notOwningProxy.native.get() : nullptr);
        cls.dispose(live.get());
        EXPECT_FALSE(cls.isValidObject(live.get()));
        EXPECT_EQ(counter.calls(), 0);
        cls.dispose(notOwning);
    }
}

} // namespace
} // namespace proxies_test
