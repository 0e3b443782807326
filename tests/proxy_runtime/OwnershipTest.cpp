// Ownership of native objects by the generated key and info proxies: dispose, finalise, hospice.
#include <atomic>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

#include "GeneratedKeyInfoClasses.h"

namespace {

using namespace host::literals;
using interface_diagnostics::liveInstances;
using proxy_runtime_test::KeyInfoClasses;
using proxy_runtime_test::ProxyClassName;

// Where and whether a native object was destroyed.
struct Destruction {
    // Both flags are atomic because the destructor may run on the finaliser thread while the test
    // thread reads them. They start false, so an object that is never destroyed leaves both false.
    std::atomic<bool> done{false};
    std::atomic<bool> onFinalizerThread{false};
};

// A native object of class Native that reports its destruction.
template <class Native>
class Watched final : public Native {
public:
    explicit Watched(Destruction& destruction)
        : m_destruction(destruction) {}
    // The override needs a virtual destructor in Native, which is what lets a proxy that knows
    // only a Native pointer reach this body.
    ~Watched() override {
        // The thread is recorded before done is set, so whoever sees done as true also reads the
        // final value of onFinalizerThread.
        m_destruction.onFinalizerThread = host::GC::IsFinalizerThread();
        m_destruction.done = true;
    }

private:
    // Held by reference, so the Destruction must outlive the native object. Tests therefore
    // declare it before they create the object and see the object destroyed before they return.
    Destruction& m_destruction;
};

template <class Class>
class Ownership : public ::testing::Test {
protected:
    using Handle = typename Class::Handle;
    using Native = typename Class::Native;

    // Counts instances of this one native class, including the Native part of a Watched object.
    static std::int64_t live() { return liveInstances<Native>(); }

    // Drops the only handle to a proxy that owns a watched native object, and lets the
    // finaliser thread finish with it.
    static void finaliseProxyOver(Native* native) {
        // The only handle dies at once: the proxy is unreachable without being disposed.
        static_cast<void>(host::gcnew<Handle>(native, true));
        // Blocks until finalisation is over, so callers can check the outcome right after this
        // returns, without polling.
        host::GC::WaitForPendingFinalizers();
    }

    // Taken when the fixture is constructed, before the test body runs. Tests compare against it
    // rather than against zero, so objects that already exist do not matter.
    const std::int64_t m_liveBefore = live();
};

TYPED_TEST_SUITE(Ownership, KeyInfoClasses, ProxyClassName);

TYPED_TEST(Ownership, DisposeDestroysAtOnceAndOnlyOnce) {
    using H = typename TestFixture::Handle;
    for (const bool withApplication : {false, true}) {
        SCOPED_TRACE(withApplication ? "with an application" : "without an application");
        // Declared ahead of the handles so that the application, when there is one, is destroyed
        // after them at the end of the round.
        std::optional<OskeraApplication> application;
        if (withApplication) {
            // A nonzero argument gives the hospice storage, so the count of 0 checked below cannot
            // be put down to a lack of room.
            application.emplace(4);
        }
        Destruction destruction;
        auto* const native = new Watched<typename TestFixture::Native>(destruction);
        const H proxy = host::gcnew<H>(native, true);
        const H fromDefault = host::gcnew<H>();
        EXPECT_TRUE(proxy.IsValidObject());
        // The proxy adopts the very pointer it was given; it does not copy the object.
        EXPECT_EQ(TypeParam::native(proxy), native);

        proxy.Dispose();
        EXPECT_TRUE(destruction.done) << "destroyed at once";
        EXPECT_FALSE(destruction.onFinalizerThread);
        EXPECT_FALSE(proxy.IsValidObject());
        EXPECT_EQ(TypeParam::native(proxy), nullptr);
        proxy.Dispose(); // finds nothing to release
        fromDefault.Dispose();
        // The proxy that made its own native object follows the same rule. A second release would
        // push the live count below its starting value.
        fromDefault.Dispose();
        EXPECT_EQ(this->live(), this->m_liveBefore);
        if (application) {
            EXPECT_EQ(application->getDiscardedObjectsHospice().count(), 0)
                << "disposal never goes through the hospice";
        }
    }
    host::GC::WaitForPendingFinalizers(); // disposed proxies are never finalised
    EXPECT_EQ(this->live(), this->m_liveBefore);
}

// With storage available, finalisation only hands the object over. Destruction waits for
// emptyHospice and then happens on the thread that calls it.
TYPED_TEST(Ownership, FinalisedWithHospiceStorageWaitsInTheHospice) {
    OskeraApplication application(4);
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    const std::int32_t recordsBefore = hospice.count();
    Destruction destruction;

    this->finaliseProxyOver(new Watched<typename TestFixture::Native>(destruction));

    EXPECT_EQ(hospice.count(), recordsBefore + 1);
    EXPECT_FALSE(destruction.done) << "alive until the hospice is emptied";
    EXPECT_EQ(this->live(), this->m_liveBefore + 1);
    // Emptied while destruction is still in scope. It is declared after application and so dies
    // first, and an object left in the hospice would keep a dangling reference to it.
    hospice.emptyHospice();
    EXPECT_TRUE(destruction.done);
    EXPECT_FALSE(destruction.onFinalizerThread);
    EXPECT_EQ(this->live(), this->m_liveBefore);
}

// With an argument of 0 there is nowhere to queue the object, so the finaliser thread destroys it
// itself and no record appears in the hospice.
TYPED_TEST(Ownership, FinalisedWithoutHospiceStorageIsDestroyedOnTheFinaliserThread) {
    OskeraApplication application(0);
    Destruction destruction;

    this->finaliseProxyOver(new Watched<typename TestFixture::Native>(destruction));

    EXPECT_EQ(application.getDiscardedObjectsHospice().count(), 0);
    EXPECT_TRUE(destruction.done);
    EXPECT_TRUE(destruction.onFinalizerThread);
    EXPECT_EQ(this->live(), this->m_liveBefore);
}

TYPED_TEST(Ownership, FinalisedWithoutApplicationIsAbandoned) {
    // A precondition: with an application present the object would be queued or destroyed instead
    // of abandoned, so the test stops here if one exists.
    ASSERT_EQ(OskeraApplication::getApplication_(), nullptr);
    Destruction destruction;
    // The pointer is kept because no proxy will destroy this object, and the test has to delete
    // it.
    auto* const native = new Watched<typename TestFixture::Native>(destruction);

    this->finaliseProxyOver(native);

    EXPECT_FALSE(destruction.done);
    EXPECT_EQ(this->live(), this->m_liveBefore + 1);
    delete native; // reclaimed by the test, so the leak check stays clean
}

TYPED_TEST(Ownership, NotOwnedMeansEmptyAndUntouched) {
    using H = typename TestFixture::Handle;
    Destruction destruction;
    auto* const native = new Watched<typename TestFixture::Native>(destruction);
    {
        // Passing false for ownership leaves the proxy empty from the start: it does not even
        // refer to the object, so Dispose has nothing to act on.
        const H proxy = host::gcnew<H>(native, false);
        EXPECT_FALSE(proxy.IsValidObject());
        EXPECT_EQ(TypeParam::native(proxy), nullptr);
        proxy.Dispose();
    }
    static_cast<void>(host::gcnew<H>(native, false)); // finalised this time
    host::GC::WaitForPendingFinalizers();
    // One check covers both ways for a proxy to end, since the disposed proxy and the finalised
    // one were given the same object.
    EXPECT_FALSE(destruction.done);
    delete native;
    EXPECT_EQ(this->live(), this->m_liveBefore);
}

TYPED_TEST(Ownership, NullObjectIsRefusedNamingObject) {
    using H = typename TestFixture::Handle;
    for (const bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        try {
            // The cast gives the null the type of a native pointer, so the constructor taking an
            // object and an ownership flag is the one called.
            static_cast<void>(
                host::gcnew<H>(static_cast<typename TestFixture::Native*>(nullptr), owned));
            // A non-fatal failure, so the round with the other ownership flag still runs.
            ADD_FAILURE() << "a null object must be refused";
        } catch (const ArgumentNullExceptionProxy& e) {
            EXPECT_EQ(e.ArgumentName(), u"object"_hs);
        }
    }
    // A refused construction must also leave nothing behind for the finaliser to release.
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(this->live(), this->m_liveBefore);
}

TYPED_TEST(Ownership, CopyOwnsAnIndependentObjectThatOutlivesItsSource) {
    using H = typename TestFixture::Handle;
    const H source = host::gcnew<H>();
    const H copy = host::gcnew<H>(source);
    EXPECT_NE(TypeParam::native(copy), TypeParam::native(source));
    EXPECT_EQ(this->live(), this->m_liveBefore + 2);

    // The source goes first on purpose: if the two shared one native object, the copy would now be
    // invalid and the count would have dropped by two or not at all.
    source.Dispose();
    EXPECT_TRUE(copy.IsValidObject());
    EXPECT_EQ(this->live(), this->m_liveBefore + 1);
    copy.Dispose();
    EXPECT_EQ(this->live(), this->m_liveBefore);
}

// Values of a copy change independently of its source (one family stands for all: the copy
// comes from the native copy constructor in every family).
TEST(OwnershipValues, CopiedKeyKeepsItsOwnName) {
    using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;
    const ExportFontKeyProxy source = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    const ExportFontKeyProxy copy = host::gcnew<ExportFontKeyProxy>(source);
    // Set after copying, so a shared name would show up in the source as Times.
    copy.OriginalFontName(host::String(u"Times"));
    EXPECT_EQ(source.OriginalFontName(), u"Arial"_hs);
    source.Dispose();
    EXPECT_EQ(copy.OriginalFontName(), u"Times"_hs);
    copy.Dispose();
}

} // namespace
