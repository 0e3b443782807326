// A proxy's disposal by the thread that made it skips the other threads' pins only while no
// other thread has called it. Attacked where that could go wrong: the proxy becomes shared
// during its owner's call, the owner disposes while another thread's first call marks it
// shared, and the owner thread ends (its tag going to a later thread) while the proxy lives.
// Every call either finishes on the live native object or is refused, and every native object
// is destroyed exactly once, after the last call that was using it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

namespace {

using namespace host::literals;
using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::NativeClass;
using interface_testing::ScopedFailure;

std::int64_t liveKeys() {
    return interface_diagnostics::liveInstances(NativeClass::ExportFontKey);
}

bool eventually(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A call that reads the native key; false if it read something else, and false too when
// refused because the proxy was disposed, which the caller tells apart with `refused`.
bool readsArial(const ExportFontKeyProxy& key, bool& refused) {
    try {
        return key.OriginalFontName() == u"Arial"_hs;
    } catch (const InvalidObjectExceptionProxy&) {
        refused = true;
        return false;
    }
}

class OwnerBias : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(eventually([] { return host::detail::resourcesAwaitingUnpin() == 0; }));
        EXPECT_EQ(liveKeys(), m_liveBefore) << "a native key leaked or was destroyed twice";
    }

    OskeraApplication m_application;
    const std::int64_t m_liveBefore = liveKeys();
};

// Another thread makes its first call on the proxy while the owner's call waits inside the
// native library, and the owner disposes the proxy while that other call waits in turn: the
// proxy is shared by then, so its key outlives the other thread's call.
TEST_F(OwnerBias, BecomesSharedDuringItsOwnersCall) {
    const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(u"Arial"_hs);
    std::promise<void> otherInside;
    std::promise<void> disposed;
    std::shared_future<void> disposedSeen = disposed.get_future().share();
    std::future<host::String> other;
    {
        const ScopedFailure ownersCallWaits(1, [&] {
            // The next native call is the other thread's first, which waits inside in turn.
            interface_testing::armHook(1, [&] {
                otherInside.set_value();
                disposedSeen.wait();
            });
            other = std::async(std::launch::async, [&] { return key.OriginalFontName(); });
            otherInside.get_future().wait();
        });
        EXPECT_EQ(key.OriginalFontName(), u"Arial"_hs);
    }
    key.Dispose();
    EXPECT_EQ(liveKeys(), m_liveBefore + 1) << "destroyed under another thread's first call";
    disposed.set_value();
    EXPECT_EQ(other.get(), u"Arial"_hs) << "the other call finishes on the key it started with";
    EXPECT_TRUE(eventually([&] { return liveKeys() == m_liveBefore; }));
}

// The owner disposes from a native callback of its own call, after another thread's first
// call (made during the owner's call) has returned: the key dies as the owner's call returns.
TEST_F(OwnerBias, OwnerDisposesInsideItsCallAfterAnotherThreadsCall) {
    const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(u"Arial"_hs);
    std::int64_t liveInside = -1;
    {
        const ScopedFailure callback(1, [&] {
            EXPECT_EQ(std::async(std::launch::async, [&] { return key.OriginalFontName(); }).get(),
                      u"Arial"_hs);
            key.Dispose();
            liveInside = liveKeys();
        });
        EXPECT_EQ(key.OriginalFontName(), u"Arial"_hs);
    }
    EXPECT_EQ(liveInside, m_liveBefore + 1) << "destroyed under its owner's own call";
    EXPECT_TRUE(eventually([&] { return liveKeys() == m_liveBefore; }));
}

// The owner disposes its proxy while another thread makes its first call on it, released
// together, round after round: the call either reads the live key or is refused.
TEST_F(OwnerBias, OwnerDisposesWhileAnotherThreadsFirstCallMarksItShared) {
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(u"Arial"_hs);
        std::latch start(2);
        bool read = false;
        bool refused = false;
        std::thread caller([&] {
            start.arrive_and_wait();
            read = readsArial(key, refused);
        });
        start.arrive_and_wait();
        key.Dispose();
        caller.join();
        ASSERT_TRUE(read || refused) << "a first call read a broken key, round " << round;
        ASSERT_TRUE(eventually([&] { return liveKeys() == m_liveBefore; })) << "round " << round;
    }
}

// The thread that made the proxies has ended; a later thread (which may now hold the ended
// thread's tag) disposes them while a third thread's first call on each waits inside.
TEST_F(OwnerBias, OwnerThreadEndedWhileItsProxiesLive) {
    std::vector<ExportFontKeyProxy> keys;
    std::thread([&] {
        for (int i = 0; i < 8; ++i) {
            keys.push_back(host::gcnew<ExportFontKeyProxy>(u"Arial"_hs));
            EXPECT_EQ(keys.back().OriginalFontName(), u"Arial"_hs);
        }
    }).join();
    std::thread([&] {
        // Claims a tag: the ended thread's, given back as it ended, if nobody took it since.
        const ExportFontKeyProxy own = host::gcnew<ExportFontKeyProxy>(u"Arial"_hs);
        std::int64_t live = m_liveBefore + static_cast<std::int64_t>(keys.size()) + 1;
        for (const ExportFontKeyProxy& key : keys) {
            std::promise<void> inside;
            std::promise<void> disposed;
            std::future<bool> call;
            {
                const ScopedFailure waitInside(1, [&] {
                    inside.set_value();
                    disposed.get_future().wait();
                });
                call = std::async(std::launch::async, [&] {
                    bool refused = false;
                    return readsArial(key, refused);
                });
                inside.get_future().wait();
                key.Dispose();
                EXPECT_EQ(liveKeys(), live) << "destroyed under another thread's call";
                disposed.set_value();
                EXPECT_TRUE(call.get());
            }
            --live;
            EXPECT_TRUE(eventually([&] { return liveKeys() == live; }));
        }
        own.Dispose();
    }).join();
    keys.clear();
    host::GC::WaitForPendingFinalizers();
    m_application.getDiscardedObjectsHospice().emptyHospice();
}

} // namespace
