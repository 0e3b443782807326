// The creator lookup: walking runtime classes to the nearest registered creator, and its errors.
#include <atomic>
#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/InternalAPIMapsInitializer.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/Box.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>
#include <interfaceapi/interface/ExportFontTable.h>
#include <interfaceapi/proxies/ProxyOwnership.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/Owner.h>

#include "API/OskeraAPIFoundation/Source/InternalAPITypeConverter.h"
#include "API/OskeraAPIFoundation/Source/InternalAPITypeMap.h"

namespace {

using namespace host::literals;
namespace detail = Tavenor::Oskera::Proxy::DB::detail;
using Creator = InternalAPIObjectRuntimeMap::APIObjectCreator;

// Test classes with runtime classes of their own. Each counts its live objects.
template <class Derived>
struct Counted {
    // Each Derived instantiates its own counter. A RegisteredChild also contains a Registered
    // base, so it counts once under each of the two classes.
    static inline std::atomic<int> live{0};
    Counted() { ++live; }
    // An implicit copy constructor would not increment the counter while the copy's destructor
    // would still decrement it, leaving the count too low.
    Counted(const Counted&) = delete;
    ~Counted() { --live; }
};

template <class Derived, class Base>
class TestClass : public ARuntimeClassOf<Derived, Base>, Counted<Derived> {};

class Registered : public TestClass<Registered, AObject> {
public:
    // Registered carries no state, so a newly made object is a complete copy, and it goes through
    // the counting constructor.
    Owner<Registered> copy() const { return Owner<Registered>(new Registered); }
    // The function-local static is built on first use, which lets the namespace-scope registration
    // below call this during static initialisation. Its address is the key under which the
    // registry stores the class, so there must be just one per class.
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"Registered", AObject::s_GetARunTimeClass()};
        return &runtimeClass;
    }
};
class RegisteredChild : public TestClass<RegisteredChild, Registered> {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"RegisteredChild",
                                                Registered::s_GetARunTimeClass()};
        return &runtimeClass;
    }
};
class RegisteredGrandchild : public TestClass<RegisteredGrandchild, RegisteredChild> {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"RegisteredGrandchild",
                                                RegisteredChild::s_GetARunTimeClass()};
        return &runtimeClass;
    }
};

// A native class of the product's that this library does not know, derived from a key it does.
class DerivedFontKey final : public ExportFontKey {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"DerivedFontKey",
                                                ExportFontKey::s_GetARunTimeClass()};
        return &runtimeClass;
    }
    // The lookup starts from what this virtual call returns. Without the override the object would
    // report a base class's runtime class, and the walk from an unregistered class to its parent
    // would not be exercised.
    const ARuntimeClass* getRuntimeClass() const override { return s_GetARunTimeClass(); }
};

// A chain that reaches AObject without any creator.
class Stray : public TestClass<Stray, AObject> {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"Stray", AObject::s_GetARunTimeClass()};
        return &runtimeClass;
    }
};
class StrayLeaf : public TestClass<StrayLeaf, Stray> {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"StrayLeaf", Stray::s_GetARunTimeClass()};
        return &runtimeClass;
    }
};

// A chain that ends without reaching AObject, and an object without a runtime class.
class Orphan : public TestClass<Orphan, AObject> {
public:
    // The C++ base is AObject, but the runtime class has a null parent. The lookup follows the
    // runtime classes, so its walk ends here.
    static const ARuntimeClass* s_GetARunTimeClass() noexcept {
        static const ARuntimeClass runtimeClass{"Orphan", nullptr};
        return &runtimeClass;
    }
};
class Classless : public AObject {
public:
    const ARuntimeClass* getRuntimeClass() const override { return nullptr; }
};

// Proxies over Registered: the one conversions expect, and another one.
template <int Tag>
class RegisteredProxyObject final : public detail::OwningProxy<Registered> {
public:
    RegisteredProxyObject(Registered* object, bool owned)
        : OwningProxy(object, owned) {}
};
using ExpectedProxy = host::Handle<RegisteredProxyObject<1>>;
using OtherProxy = host::Handle<RegisteredProxyObject<2>>;

// The creator of Registered; a test can make it answer with a proxy of the wrong class.
std::atomic<bool> answerWithOtherProxy{false};
// The cast is valid because this creator is registered for Registered, and lookups hand it out
// only for that class and those derived from it. The result is an untyped host object, so the
// proxy class must be checked by whoever receives it; the flag makes that check fail.
host::Object registeredCreator(AObject* object, bool owned) {
    auto* const registered = static_cast<Registered*>(object);
    if (answerWithOtherProxy) {
        return host::gcnew<OtherProxy>(registered, owned);
    }
    return host::gcnew<ExpectedProxy>(registered, owned);
}
// Constructed during static initialisation, so the creator is in the registry before a test body
// runs.
const InternalAPIMapsInitializer registerRegistered(Registered::s_GetARunTimeClass(),
                                                    &registeredCreator);

// Returns the live map by reference, so entries that a lookup adds are visible to the checks that
// follow it.
const InternalAPIObjectRuntimeMap::Map& registry() {
    return *InternalAPIObjectRuntimeMap::getObjectRuntimeMap();
}

// The entry the registry holds for a class: absent, empty, or a creator.
bool hasEmptyEntry(const ARuntimeClass* runtimeClass) {
    // Searching with find adds nothing to the map, so an absent class stays absent and gives
    // false, as does a class with a creator.
    const auto found = registry().find(runtimeClass);
    return found != registry().end() && found->second == nullptr;
}

template <class T>
void expectLookupError(const T& object, const char16_t* message) {
    try {
        InternalAPIObjectRuntimeMap::getAPIObjectCreator(&object);
        ADD_FAILURE() << "the lookup must fail";
    } catch (const InternalExceptionProxy& e) {
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(e.FunctionId().File(),
                  u"Source\\API\\OskeraAPIFoundation\\Source\\InternalAPITypeMap"_hs);
        EXPECT_EQ(e.FunctionId().Function(),
                  u"InternalAPIObjectRuntimeMap::getAPIObjectCreator"_hs);
        // Only a positive line number is required, so edits that move the throwing line do not
        // break the test.
        EXPECT_GT(e.FunctionId().Line(), 0);
    }
}

TEST(CreatorLookup, ClassesDerivedFromARegisteredOneGetTheNearestAncestorsCreator) {
    const Registered registered;
    const RegisteredChild child;
    const RegisteredGrandchild grandchild;
    EXPECT_EQ(InternalAPIObjectRuntimeMap::getAPIObjectCreator(&registered), &registeredCreator);
    // The grandchild is looked up before the child on purpose. Its walk passes RegisteredChild and
    // leaves an empty entry there; the child's own lookup then starts at that entry and must
    // continue to Registered instead of taking it for a final answer.
    EXPECT_EQ(InternalAPIObjectRuntimeMap::getAPIObjectCreator(&grandchild), &registeredCreator);
    EXPECT_EQ(InternalAPIObjectRuntimeMap::getAPIObjectCreator(&child), &registeredCreator);
    // The classes visited on the way keep empty entries.
    EXPECT_TRUE(hasEmptyEntry(RegisteredGrandchild::s_GetARunTimeClass()));
    EXPECT_TRUE(hasEmptyEntry(RegisteredChild::s_GetARunTimeClass()));
}

TEST(CreatorLookup, DerivedNativeKeyGetsTheRegisteredKeysCreatorAndProxy) {
    using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;
    const ExportFontKey plain;
    const DerivedFontKey derived;
    const Creator creator = InternalAPIObjectRuntimeMap::getAPIObjectCreator(&derived);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator, InternalAPIObjectRuntimeMap::getAPIObjectCreator(&plain));

    Owner<ExportFontKey> holder(new DerivedFontKey);
    // Keeps the address, since the conversion takes the object out of the holder. Finding the same
    // address in the proxy shows that the object was handed over and not copied.
    ExportFontKey* const object = holder.get();
    const ExportFontKeyProxy proxy = detail::holderConversion<ExportFontKeyProxy>(holder);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy.getNativeObjectAsExportFontKey(), object);
    // This test creates no application and so has no hospice of its own; disposing here destroys
    // the key directly instead of leaving it to finalisation.
    proxy.Dispose();
}

TEST(CreatorLookup, UnregisteredChainNamesTheObjectsOwnClassAndLeavesEmptyEntries) {
    const StrayLeaf leaf;
    // The first attempt creates the empty entries and the second one meets them. Both must raise
    // the same error, so an empty entry means "no creator here", and the walk still goes on to the
    // parents.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        expectLookupError(leaf, u"Error converting native object to API. No match found for "
                                u"StrayLeaf or any of its parents.");
        for (const ARuntimeClass* visited :
             {StrayLeaf::s_GetARunTimeClass(), Stray::s_GetARunTimeClass(),
              InternalAPIObjectRuntimeMap::getAObjectRuntimeClass()}) {
            EXPECT_TRUE(hasEmptyEntry(visited)) << visited->getClassPersistentName();
        }
    }
    // Starting one class higher changes the name in the message from StrayLeaf to Stray, although
    // both walks end at AObject. The temporary lives until the call returns.
    expectLookupError(Stray(), u"Error converting native object to API. No match found for Stray "
                               u"or any of its parents.");
}

TEST(CreatorLookup, MissingRuntimeClassOrBrokenChainRaisesTheRuntimeClassError) {
    constexpr const char16_t* kNoRuntimeClass =
        u"Error converting native object to API.  Unable to obtain ARuntimeClass.";
    // Here the object reports no runtime class at all, so there is nothing to start from. Orphan
    // below does have one, but its chain stops short of AObject; both cases share one message.
    expectLookupError(Classless(), kNoRuntimeClass);
    expectLookupError(Orphan(), kNoRuntimeClass);
    // The entry is added as the class is visited, before the walk finds out that the chain is
    // broken, so it remains after the error.
    EXPECT_TRUE(hasEmptyEntry(Orphan::s_GetARunTimeClass()));
}

// Conversions keep a creator's result only if it is the expected proxy class.
class CreatorResult : public ::testing::Test {
protected:
    void TearDown() override {
        // The flag is global to these tests, so it is reset first; otherwise the next test would
        // get the wrong proxy class from the creator.
        answerWithOtherProxy = false;
        host::GC::WaitForPendingFinalizers();
        m_application.getDiscardedObjectsHospice().emptyHospice();
        // Objects of dropped proxies are destroyed only when the hospice is emptied, so the
        // counter is meaningful only after the two steps above. A leaked object would leave it
        // above zero.
        EXPECT_EQ(Counted<Registered>::live, 0) << "every object was released once";
    }

    OskeraApplication m_application;
};

TEST_F(CreatorResult, ExpectedClassIsKept) {
    Owner<Registered> holder(new Registered);
    const ExpectedProxy proxy = detail::holderConversion<ExpectedProxy>(holder);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(holder.get(), nullptr) << "the proxy owns the object now";
    EXPECT_TRUE(proxy.get()->IsValid());
    proxy.get()->Dispose();
    // Checked right after Dispose: an owning proxy destroys its object at once, without the
    // hospice.
    EXPECT_EQ(Counted<Registered>::live, 0);
}

TEST_F(CreatorResult, UnexpectedClassGivesNullAndTheDroppedProxyKeepsTheObject) {
    answerWithOtherProxy = true;
    Owner<Registered> holder(new Registered);
    EXPECT_EQ(detail::holderConversion<ExpectedProxy>(holder), nullptr);
    // The holder gave up the object before the proxy's class was checked. A null result therefore
    // does not mean that the caller still owns the object.
    EXPECT_EQ(holder.get(), nullptr);

    const Registered original;
    // The original is a const local that stays with the test, so the proxy that is dropped here
    // owns a copy.
    EXPECT_EQ(detail::copyingConversion<ExpectedProxy>(&original), nullptr);
    // Ownership of the raw object passes with the call, even though the result is null. With the
    // two conversions above, three objects of dropped proxies are left for TearDown to account
    // for.
    EXPECT_EQ(detail::createProxy<ExpectedProxy>(&registeredCreator, new Registered), nullptr);
    // The dropped proxies go to the hospice with their objects (TearDown checks).
}

TEST_F(CreatorResult, FailedLookupLeavesTheObjectWithItsHolder) {
    Owner<StrayLeaf> holder(new StrayLeaf);
    // The lookup throws before ownership moves, unlike the wrong-class case above, where the
    // holder ends up empty. The holder keeps the StrayLeaf and destroys it at the end of the test.
    EXPECT_THROW(static_cast<void>(detail::holderConversion<ExpectedProxy>(holder)),
                 InternalExceptionProxy);
    EXPECT_NE(holder.get(), nullptr);
}

} // namespace
