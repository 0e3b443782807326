// Keep-alive: a proxy and its proxy arguments survive a native call that drops every other
// reference to them and lets the collector run.
#include <cstdint>
#include <db/OskeraApplication.h>
#include <gtest/gtest.h>
#include <host/GC.h>
#include <host/List.h>
#include <interface/Interface.h>
#include <interface/testing/FaultInjection.h>
#include <interface/testing/InstanceCounters.h>
#include <interfaceapi/InterfaceAPI.h>

namespace {

using namespace host::literals;
using interface_testing::liveInstances;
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

} // namespace
