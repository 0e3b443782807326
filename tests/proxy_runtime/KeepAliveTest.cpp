// Keep-alive: a proxy and its proxy arguments survive a native call that drops every other
// reference to them and lets the collector run.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "GeneratedKeyInfoClasses.h"

namespace {

using namespace host::literals;
using interface_diagnostics::liveInstances;
using interface_testing::ScopedFailure;
using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;

// The proxy under test is reachable from a list and from a second handle; the call itself
// goes through a temporary handle read from the list, as a caller's expression would.
class KeepAlive : public ::testing::Test {
protected:
    KeepAlive() {
        m_holders.Add(host::gcnew<ExportFontKeyProxy>(host::String(u"Arial")));
        m_other = m_holders[0];
    }

    void TearDown() override {
        host::GC::WaitForPendingFinalizers();
        m_application.getDiscardedObjectsHospice().emptyHospice();
        EXPECT_EQ(liveInstances<ExportFontKey>(), m_keysBefore);
    }

    // Runs inside the native call: drops every other reference and lets finalisers run.
    void dropEverythingButTheCall() {
        m_holders = nullptr;
        m_other = nullptr;
        host::GC::WaitForPendingFinalizers();
        m_keysDuringCall = liveInstances<ExportFontKey>();
    }

    const std::int64_t m_keysBefore = liveInstances<ExportFontKey>();
    OskeraApplication m_application;
    host::List<ExportFontKeyProxy> m_holders = host::gcnew<host::List<ExportFontKeyProxy>>(1);
    ExportFontKeyProxy m_other;
    std::int64_t m_keysDuringCall = -1;
};

TEST_F(KeepAlive, TargetOutlivesTheNativeCall) {
    host::String name;
    {
        const ScopedFailure hook(1, [this] { dropEverythingButTheCall(); });
        name = m_holders[0].OriginalFontName(); // the native getter runs the hook
        ASSERT_TRUE(hook.fired());
        EXPECT_EQ(m_keysDuringCall, m_keysBefore + 1) << "the key was not finalised mid-call";
    }
    EXPECT_EQ(name, u"Arial"_hs);
}

TEST_F(KeepAlive, ProxyArgumentOutlivesTheNativeCall) {
    ExportFontKeyProxy copy;
    {
        const ScopedFailure hook(1, [this] { dropEverythingButTheCall(); });
        copy = host::gcnew<ExportFontKeyProxy>(m_holders[0]); // the native copy constructor
        ASSERT_TRUE(hook.fired());
        EXPECT_EQ(m_keysDuringCall, m_keysBefore + 1) << "the source was not finalised mid-call";
    }
    EXPECT_EQ(copy.OriginalFontName(), u"Arial"_hs);
    copy.Dispose();
}

// One getter and one setter of each key and info class.
template <class Proxy>
struct Accessors;

using namespace Tavenor::Oskera::Proxy::DB;

template <>
struct Accessors<ExportFontKeyProxy> {
    static std::string get(const ExportFontKeyProxy& p) { return p.OriginalFontName().ToUtf8(); }
    static void set(const ExportFontKeyProxy& p) { p.OriginalFontName(u"Changed"_hs); }
};
template <>
struct Accessors<ExportFontInfoProxy> {
    static std::string get(const ExportFontInfoProxy& p) {
        return p.DestinationFontName().ToUtf8();
    }
    static void set(const ExportFontInfoProxy& p) { p.DestinationFontName(u"Changed"_hs); }
};
template <>
struct Accessors<ExportLinetypeKeyProxy> {
    static std::string get(const ExportLinetypeKeyProxy& p) {
        return p.OriginalLinetypeName().ToUtf8();
    }
    static void set(const ExportLinetypeKeyProxy& p) { p.OriginalLinetypeName(u"Changed"_hs); }
};
template <>
struct Accessors<ExportLinetypeInfoProxy> {
    static std::string get(const ExportLinetypeInfoProxy& p) {
        return p.DestinationLinetypeName().ToUtf8();
    }
    static void set(const ExportLinetypeInfoProxy& p) { p.DestinationLinetypeName(u"Changed"_hs); }
};
template <>
struct Accessors<ExportLineweightKeyProxy> {
    static std::string get(const ExportLineweightKeyProxy& p) {
        return std::to_string(p.OriginalLineweight());
    }
    static void set(const ExportLineweightKeyProxy& p) { p.OriginalLineweight(13); }
};
template <>
struct Accessors<ExportLineweightInfoProxy> {
    static std::string get(const ExportLineweightInfoProxy& p) {
        return p.DestinationLineweightName().ToUtf8();
    }
    static void set(const ExportLineweightInfoProxy& p) {
        p.DestinationLineweightName(u"Changed"_hs);
    }
};
template <>
struct Accessors<ExportPatternKeyProxy> {
    static std::string get(const ExportPatternKeyProxy& p) {
        return p.OriginalFillPatternName().ToUtf8();
    }
    static void set(const ExportPatternKeyProxy& p) { p.OriginalFillPatternName(u"Changed"_hs); }
};
template <>
struct Accessors<ExportPatternInfoProxy> {
    static std::string get(const ExportPatternInfoProxy& p) {
        return p.DestinationPatternName().ToUtf8();
    }
    static void set(const ExportPatternInfoProxy& p) { p.DestinationPatternName(u"Changed"_hs); }
};

// What happened to the native object of the one handle that a call cleared from inside its
// own native call.
struct Observed {
    std::int64_t liveDuringCall = -1;   // native objects of the class, after finalisers ran
    std::int32_t queuedDuringCall = -1; // hospice records, likewise
    std::int64_t liveAfterCall = -1;    // once the call had returned and finalisers ran
    std::int64_t destroyedByCall = -1;  // native objects destroyed from start to end
};

// The caller holds a proxy through exactly one handle, and the native call of the operation
// clears that very handle and waits for the finalisers: nothing else keeps the proxy alive.
// Under both hospices: one that takes the native object (it dies when the hospice is
// emptied) and one of capacity 0 (the finaliser destroys it at once).
template <class Class>
class OwnHandleDropped : public ::testing::Test {
protected:
    using Handle = typename Class::Handle;
    static constexpr interface_diagnostics::NativeClass kNative =
        interface_diagnostics::NativeClassOf<typename Class::Native>::value;

    static std::int64_t destroyedSoFar() {
        return interface_diagnostics::constructedInstances(kNative) - liveInstances(kNative);
    }

    // Runs `call(only)`; its nthCall-th native call clears `only`, the one handle there is.
    template <class Call>
    Observed dropInsideTheCall(std::int32_t hospiceCapacity, Call call, std::int64_t nthCall = 1) {
        OskeraApplication application(hospiceCapacity);
        DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
        Observed seen;
        const std::int64_t destroyedBefore = destroyedSoFar();
        {
            Handle only = host::gcnew<Handle>();
            const ScopedFailure hook(nthCall, [&] {
                only = nullptr;
                host::GC::WaitForPendingFinalizers();
                seen.liveDuringCall = liveInstances(kNative);
                seen.queuedDuringCall = hospice.count();
            });
            call(only);
            EXPECT_TRUE(hook.fired());
        }
        host::GC::WaitForPendingFinalizers();
        hospice.emptyHospice();
        seen.liveAfterCall = liveInstances(kNative);
        seen.destroyedByCall = destroyedSoFar() - destroyedBefore;
        return seen;
    }

    const std::int64_t m_liveBefore = liveInstances(kNative);
};

TYPED_TEST_SUITE(OwnHandleDropped, proxy_runtime_test::KeyInfoClasses,
                 proxy_runtime_test::ProxyClassName);

TYPED_TEST(OwnHandleDropped, TargetOfAGetterOrSetterEndsOnceAfterTheCall) {
    using Proxy = typename TypeParam::Handle;
    for (const std::int32_t capacity : {16, 0}) {
        for (const bool setter : {false, true}) {
            SCOPED_TRACE((setter ? "setter, hospice " : "getter, hospice ") +
                         std::to_string(capacity));
            const Observed seen = this->dropInsideTheCall(capacity, [&](const Proxy& only) {
                if (setter) {
                    Accessors<Proxy>::set(only);
                } else {
                    Accessors<Proxy>::get(only);
                }
            });
            EXPECT_EQ(seen.liveDuringCall, this->m_liveBefore + 1) << "ended under its own call";
            EXPECT_EQ(seen.queuedDuringCall, 0) << "finalised under its own call";
            EXPECT_EQ(seen.liveAfterCall, this->m_liveBefore);
            EXPECT_EQ(seen.destroyedByCall, 1);
        }
    }
}

// The result of a getter whose own handle its native call dropped comes back whole: a scalar
// passes through the deferred close that ends the proxy, a string is built before it.
TYPED_TEST(OwnHandleDropped, AGetterWhoseOwnHandleWasDroppedReturnsTheNativeValue) {
    using Proxy = typename TypeParam::Handle;
    Proxy fresh = host::gcnew<Proxy>();
    const std::string expected = Accessors<Proxy>::get(fresh);
    fresh.Dispose();
    for (const std::int32_t capacity : {16, 0}) {
        SCOPED_TRACE("hospice " + std::to_string(capacity));
        std::string returned;
        const Observed seen = this->dropInsideTheCall(
            capacity, [&](const Proxy& only) { returned = Accessors<Proxy>::get(only); });
        EXPECT_EQ(seen.destroyedByCall, 1);
        EXPECT_EQ(returned, expected);
    }
}

TYPED_TEST(OwnHandleDropped, OtherOfTheCopyConstructorEndsOnceAfterTheCopy) {
    using Proxy = typename TypeParam::Handle;
    for (const std::int32_t capacity : {16, 0}) {
        SCOPED_TRACE("hospice " + std::to_string(capacity));
        Proxy copy;
        const Observed seen = this->dropInsideTheCall(
            capacity,
            [&](const Proxy& only) {
                Accessors<Proxy>::set(only);
                copy = host::gcnew<Proxy>(only); // the native copy constructor runs the hook
            },
            2);
        EXPECT_EQ(seen.liveDuringCall, this->m_liveBefore + 1) << "the source, not yet copied";
        EXPECT_EQ(seen.queuedDuringCall, 0);
        EXPECT_EQ(seen.liveAfterCall, this->m_liveBefore + 1) << "the copy";
        EXPECT_EQ(seen.destroyedByCall, 1);
        Proxy expected = host::gcnew<Proxy>();
        Accessors<Proxy>::set(expected);
        EXPECT_EQ(Accessors<Proxy>::get(copy), Accessors<Proxy>::get(expected));
        copy.Dispose();
        expected.Dispose();
    }
}

} // namespace
