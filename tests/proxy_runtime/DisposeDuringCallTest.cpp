// A proxy disposed while one of its own calls runs: from a native callback of that call on
// the same thread, from another thread while the call waits inside the native library, and
// by a thread racing readers on other threads. The proxy is empty at once; the native object
// outlives every call that was using it and is destroyed exactly once after the last of them.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

namespace {

using namespace host::literals;
using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::NativeClass;
using interface_testing::ScopedFailure;

// One kind of proxy and one call on it whose first native call is the call's own work.
struct CallCase {
    const char* name;
    NativeClass native; // the class of the proxy's native object
    std::function<host::Object()> make;
    // Runs the call; answers whether it returned what the proxy held when it began.
    std::function<bool(const host::Object&)> call;
    std::function<void(const host::Object&)> dispose;
    // Whether the call changes the native object: such calls are the caller's to serialise,
    // so only one thread makes them at a time.
    bool changes = false;
};

void PrintTo(const CallCase& c, std::ostream* out) {
    *out << c.name;
}

template <class Proxy>
std::function<void(const host::Object&)> disposer() {
    return [](const host::Object& proxy) {
        proxy.as<Proxy>().Dispose();
    };
}

ExportFontTableProxy tableWithTwoMappings() {
    const ExportFontTableProxy table = host::gcnew<ExportFontTableProxy>();
    for (const char16_t* name : {u"Arial", u"Courier"}) {
        const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(name));
        const ExportFontInfoProxy info = host::gcnew<ExportFontInfoProxy>(host::String(name));
        table.Add(key, info);
        key.Dispose();
        info.Dispose();
    }
    return table;
}

const CallCase kCases[] = {
    {"font key getter", NativeClass::ExportFontKey,
     [] { return host::gcnew<ExportFontKeyProxy>(u"Arial"_hs); },
     [](const host::Object& p) {
         return p.as<ExportFontKeyProxy>().OriginalFontName() == u"Arial"_hs;
     },
     disposer<ExportFontKeyProxy>()},
    {"font key setter", NativeClass::ExportFontKey,
     [] { return host::gcnew<ExportFontKeyProxy>(u"Arial"_hs); },
     [](const host::Object& p) {
         p.as<ExportFontKeyProxy>().OriginalFontName(u"Times"_hs);
         return true;
     },
     disposer<ExportFontKeyProxy>(), true},
    {"lineweight info getter", NativeClass::ExportLineweightInfo,
     [] { return host::gcnew<ExportLineweightInfoProxy>(u"Heavy"_hs); },
     [](const host::Object& p) {
         return p.as<ExportLineweightInfoProxy>().DestinationLineweightName() == u"Heavy"_hs;
     },
     disposer<ExportLineweightInfoProxy>()},
    {"font table GetKeys", NativeClass::ExportFontTable, [] { return tableWithTwoMappings(); },
     [](const host::Object& p) {
         const host::IList<ExportFontKeyProxy> keys = p.as<ExportFontTableProxy>().GetKeys();
         const bool whole = keys.Count() == 2 && keys[1].OriginalFontName() == u"Courier"_hs;
         for (std::int32_t i = 0; i < keys.Count(); ++i) {
             keys[i].Dispose();
         }
         return whole;
     },
     disposer<ExportFontTableProxy>()},
    {"font iterator IsDone", NativeClass::ExportFontTableIterator,
     [] {
         // The iterator holds its table proxy, which goes with it to the hospice.
         return host::Object(tableWithTwoMappings().GetFontTableIterator());
     },
     [](const host::Object& p) { return !p.as<ExportFontTableIteratorProxy>().IsDone(); },
     disposer<ExportFontTableIteratorProxy>()},
    {"font iterator MoveNext", NativeClass::ExportFontTableIterator,
     [] { return host::Object(tableWithTwoMappings().GetFontTableIterator()); },
     [](const host::Object& p) {
         (void)p.as<ExportFontTableIteratorProxy>().MoveNext(); // true twice, then false
         return true;
     },
     disposer<ExportFontTableIteratorProxy>(), true},
    {"layer modifier getter", NativeClass::LayerModifier,
     [] { return host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, u"-"_hs); },
     [](const host::Object& p) { return p.as<LayerModifierProxy>().Separator() == u"-"_hs; },
     disposer<LayerModifierProxy>()},
    {"layer key getter", NativeClass::ExportLayerKey,
     [] {
         return host::gcnew<ExportLayerKeyProxy>(u"Walls"_hs, u""_hs, SpecialTypeProxy::Default);
     },
     [](const host::Object& p) {
         return p.as<ExportLayerKeyProxy>().CategoryName() == u"Walls"_hs;
     },
     disposer<ExportLayerKeyProxy>()},
    {"layer table Count", NativeClass::ExportLayerTable,
     [] { return host::gcnew<ExportLayerTableProxy>(); },
     [](const host::Object& p) { return p.as<ExportLayerTableProxy>().Count() == 0; },
     disposer<ExportLayerTableProxy>()},
};

// Whether the proxy's operations now find it empty.
bool refusesCalls(const CallCase& c, const host::Object& proxy) {
    try {
        (void)c.call(proxy);
    } catch (const InvalidObjectExceptionProxy& refused) {
        return refused.Message() == u"The managed object is not valid."_hs;
    }
    return false;
}

// Resources left for another thread's pins are released by a later pass, a few milliseconds
// after the last pin goes; this waits for that, with a deadline far above it.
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

class DisposeDuringCall : public ::testing::TestWithParam<CallCase> {
protected:
    void TearDown() override {
        host::GC::WaitForPendingFinalizers();
        m_application.getDiscardedObjectsHospice().emptyHospice();
        EXPECT_TRUE(eventually([] { return host::detail::resourcesAwaitingUnpin() == 0; }));
        EXPECT_EQ(live(), m_liveBefore) << "a native object leaked or was destroyed twice";
    }

    std::int64_t live() const { return interface_diagnostics::liveInstances(GetParam().native); }

    OskeraApplication m_application;
    const std::int64_t m_liveBefore = live();
};

// A native callback of the call disposes the proxy: it is empty at once, also for calls the
// callback makes, while the running call finishes on its object, which dies as it returns.
TEST_P(DisposeDuringCall, FromACallbackOfItsOwnCall) {
    const CallCase& c = GetParam();
    const host::Object proxy = c.make();
    bool emptyInside = false;
    std::int64_t liveInside = -1;
    bool result = false;
    {
        const ScopedFailure callback(1, [&] {
            c.dispose(proxy);
            emptyInside = refusesCalls(c, proxy);
            liveInside = live();
        });
        result = c.call(proxy);
        ASSERT_TRUE(callback.fired());
    }
    EXPECT_TRUE(result) << "the running call finishes on the object it started with";
    EXPECT_TRUE(emptyInside);
    EXPECT_EQ(liveInside, m_liveBefore + 1) << "destroyed under its own call";
    EXPECT_EQ(live(), m_liveBefore) << "destroyed as the outermost call returned";
    EXPECT_TRUE(refusesCalls(c, proxy));
}

// Another thread disposes the proxy while this thread's call waits inside the native library:
// Dispose returns at once, the call finishes on its object, and the object dies after it.
TEST_P(DisposeDuringCall, FromAnotherThreadWhileTheCallRuns) {
    const CallCase& c = GetParam();
    const host::Object proxy = c.make();
    std::promise<void> inside;
    std::promise<void> disposed;
    std::future<bool> result;
    {
        const ScopedFailure waitInside(1, [&] {
            inside.set_value();
            disposed.get_future().wait();
        });
        result = std::async(std::launch::async, [&] { return c.call(proxy); });
        inside.get_future().wait();
        c.dispose(proxy);
        EXPECT_TRUE(refusesCalls(c, proxy));
        EXPECT_EQ(live(), m_liveBefore + 1) << "destroyed under another thread's call";
        disposed.set_value();
        EXPECT_TRUE(result.get()) << "the running call finishes on the object it started with";
    }
    EXPECT_TRUE(eventually([&] { return live() == m_liveBefore; }))
        << "not destroyed after the last call left";
}

// With no call in flight, Dispose destroys at once on the disposing thread, also once other
// threads have made calls (their pins are looked at, and none pins this proxy).
TEST_P(DisposeDuringCall, WithNoCallInFlightDestroysAtOnce) {
    const CallCase& c = GetParam();
    const host::Object proxy = c.make();
    std::thread([&] { EXPECT_TRUE(c.call(proxy)); }).join();
    c.dispose(proxy);
    EXPECT_EQ(live(), m_liveBefore);
}

// Four threads call the proxy over and over while a fifth disposes it (one thread, for a call
// that changes the object): every call either finishes on the live object or is refused, and
// the object is destroyed once.
TEST_P(DisposeDuringCall, ReadersRaceADisposingThread) {
    const CallCase& c = GetParam();
    const int kReaders = c.changes ? 1 : 4;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        const host::Object proxy = c.make();
        std::latch start(kReaders + 1);
        std::vector<std::thread> readers;
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&] {
                start.arrive_and_wait();
                for (;;) {
                    try {
                        if (!c.call(proxy)) {
                            ADD_FAILURE() << "a call read a broken object";
                        }
                    } catch (const InvalidObjectExceptionProxy&) {
                        return; // disposed: every later call is refused too
                    }
                }
            });
        }
        start.arrive_and_wait();
        std::this_thread::yield();
        c.dispose(proxy);
        for (std::thread& reader : readers) {
            reader.join();
        }
        ASSERT_TRUE(eventually([&] { return live() == m_liveBefore; })) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DisposeDuringCall, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CallCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
