// The creators of the eight key and info classes, as the registry finds them after load.
#include <memory>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/foundation/InternalAPITypeMap.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

// Looks up each registered class's creator by its runtime class and calls it with owned set to
// true and to false. With true, the proxy takes the native object over. With false, a class case
// whose referencesWhenNotOwning is unset must raise an error that matches its row in the identity
// table, while the others must return a proxy that points at the object. The lookup gives null
// both when there is no map and when the class is absent, so the tests that call its result
// unchecked depend on the registration. Counts of live native instances and of created host
// objects show what was made and destroyed.
InternalAPIObjectRuntimeMap::APIObjectCreator registeredCreator(const ClassCase& cls) {
    InternalAPIObjectRuntimeMap::Map* const map =
        InternalAPIObjectRuntimeMap::getObjectRuntimeMap();
    if (map == nullptr) {
        return nullptr;
    }
    const auto entry = map->find(cls.runtimeClass);
    return entry == map->end() ? nullptr : entry->second;
}

const identity::Operation& creatorRow(std::u16string_view proxyClass) {
    for (const identity::Operation& row : identity::kOperations) {
        if (row.kind == identity::OperationKind::Creator && row.proxyClass == proxyClass) {
            return row;
        }
    }
    ADD_FAILURE() << "no creator row for " << utf8(proxyClass);
    // ADD_FAILURE records the failure but does not stop the test, and the reference must refer to
    // something, so a miss goes on with the first row.
    return identity::kOperations.front();
}

// The keys, infos and tables; iterators register nothing.
TEST(Creators, EachClassIsRegisteredWithItsCreatorAndType) {
    // The size is asserted first because the loops below and in the other tests would pass without
    // checking anything if the list were empty.
    ASSERT_EQ(registeredClassCases().size(), 12u);
    for (const ClassCase* registered : registeredClassCases()) {
        const ClassCase& cls = *registered;
        SCOPED_TRACE(utf8(cls.proxyClass));
        EXPECT_NE(registeredCreator(cls), nullptr);
        EXPECT_EQ(InternalAPITypeMap::find(cls.runtimeClass), cls.type);
    }
}

TEST(Creators, OwnedFalseIsRefusedWithTheCreatorError) {
    for (const ClassCase* registered : registeredClassCases()) {
        const ClassCase& cls = *registered;
        if (cls.referencesWhenNotOwning) {
            continue;
        }
        SCOPED_TRACE(utf8(cls.proxyClass));
        const InternalAPIObjectRuntimeMap::APIObjectCreator creator = registeredCreator(cls);
        ASSERT_NE(creator, nullptr);
        const identity::Operation& row = creatorRow(cls.proxyClass);
        // Cuts the five characters of the suffix: "ExportFontKeyProxy" has 18, so the first 13
        // give "ExportFontKey", and the function name becomes
        // "ExportFontKeyProxy_ExportFontKey_Creator".
        const std::u16string native(cls.proxyClass.substr(0, cls.proxyClass.size() - 5));
        const std::u16string name = std::u16string(cls.proxyClass) + u"_" + native + u"_Creator";
        EXPECT_EQ(row.file, u"source\\foundation\\interfaceapi\\gensrc\\API" +
                                std::u16string(cls.proxyClass) + u"TypeConverter");
        // The test keeps ownership here, since a creator called with owned false must not take the
        // object; unique_ptr frees it after the checks.
        const std::unique_ptr<AObject> object(cls.newNative());
        const std::int64_t created = host::GC::ObjectsCreated();

        const auto raised = raisedBy<InternalExceptionProxy>(
            [&] { static_cast<void>(creator(object.get(), false)); });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->Message(),
                  host::String(u"owned should be true for the Creator of class " +
                               std::u16string(cls.proxyClass) +
                               u", the class is not referenceable."));
        expectIdentity(raised->FunctionId(), {row.file, name, row.raiseLine});
        EXPECT_EQ(host::GC::ObjectsCreated(), created) << "no proxy is made";
    }
}

TEST(Creators, FontKeyCreatorErrorReadsAsSpelled) {
    // The expected texts are written out whole instead of being built from the class name, so this
    // test does not share the string composition of the loop above.
    const auto raised = raisedBy<InternalExceptionProxy>([] {
        const std::unique_ptr<AObject> object(new ExportFontKey());
        static_cast<void>(registeredCreator(classCase(u"ExportFontKeyProxy"))(object.get(), false));
    });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->Message(),
              host::String(u"owned should be true for the Creator of class "
                           u"ExportFontKeyProxy, the class is not referenceable."));
    EXPECT_EQ(raised->FunctionId().Function(),
              host::String(u"ExportFontKeyProxy_ExportFontKey_Creator"));
}

TEST(Creators, OwnedTrueMakesAProxyThatOwnsTheObject) {
    for (const ClassCase* registered : registeredClassCases()) {
        const ClassCase& cls = *registered;
        SCOPED_TRACE(utf8(cls.proxyClass));
        // Read before newNative runs, so the new native object itself accounts for the one extra
        // instance, and Dispose must bring the count back.
        const std::int64_t liveBefore = interface_diagnostics::liveInstances(cls.nativeClass);
        const host::Object proxy = registeredCreator(cls)(cls.newNative(), true);
        ASSERT_TRUE(proxy);
        EXPECT_TRUE(cls.isInstance(proxy));
        EXPECT_EQ(interface_diagnostics::liveInstances(cls.nativeClass), liveBefore + 1);
        cls.dispose(proxy);
        EXPECT_EQ(interface_diagnostics::liveInstances(cls.nativeClass), liveBefore);
    }
}

// Tables are referenceable: owned false gives a proxy that references the table, works on it
// and never destroys it.
TEST(Creators, TableCreatorWithOwnedFalseMakesAReferencingProxy) {
    for (const ClassCase* registered : registeredClassCases()) {
        const ClassCase& cls = *registered;
        if (!cls.referencesWhenNotOwning) {
            continue;
        }
        SCOPED_TRACE(utf8(cls.proxyClass));
        std::unique_ptr<AObject> table(cls.newNative());
        // Read after the table was made, unlike in the owning test: an unchanged count after
        // Dispose means that the table is still alive.
        const std::int64_t liveBefore = interface_diagnostics::liveInstances(cls.nativeClass);
        const host::Object proxy = registeredCreator(cls)(table.get(), false);
        ASSERT_TRUE(proxy);
        EXPECT_TRUE(cls.isInstance(proxy));
        EXPECT_TRUE(cls.isValidObject(proxy));
        EXPECT_EQ(cls.nativeObject(proxy), static_cast<const void*>(table.get()));
        cls.dispose(proxy);
        EXPECT_EQ(interface_diagnostics::liveInstances(cls.nativeClass), liveBefore);
        // The first proxy is already disposed, so a second one is needed to see a live proxy lose
        // its table.
        const host::Object second = registeredCreator(cls)(table.get(), false);
        table.reset(); // the document deletes its table
        EXPECT_FALSE(cls.isValidObject(second));
        // Nothing is asserted here; disposing a proxy whose table is already gone just has to
        // return without raising.
        cls.dispose(second);
    }
}

} // namespace
} // namespace proxies_test
