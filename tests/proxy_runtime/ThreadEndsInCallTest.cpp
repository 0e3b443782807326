// A thread that ends inside a proxy call (pthread_exit, or pthread_cancel at a cancellation
// point), from a native callback of the call or from the caller's own enumerator the call
// walks: the unwind passes through the envelope untouched, closes its guard and its pins,
// and the proxy's native object lives on, or ends once if the thread disposed it first.
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <latch>
#include <optional>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/host/ThreadState.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

namespace {

using namespace host::literals;
using namespace Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::NativeClass;

enum class Where { NativeCallback, CallersEnumerator };
enum class Ending { Exit, Cancel };

struct EndCase {
    Where where;
    Ending ending;
    bool disposedFirst; // the ending thread disposes the call's proxy just before it ends
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << (c.where == Where::NativeCallback ? "native callback" : "caller's enumerator")
         << (c.ending == Ending::Exit ? ", pthread_exit" : ", pthread_cancel")
         << (c.disposedFirst ? ", disposed first" : "");
}

// A caller's list whose enumerator runs `onMoveNext` on its first step.
class EndingEnumerator : public host::implementation::Object,
                         public virtual host::implementation::IEnumerator<LayerModifierProxy> {
public:
    explicit EndingEnumerator(std::function<void()> onMoveNext)
        : m_onMoveNext(std::move(onMoveNext)) {}
    bool MoveNext() override {
        m_onMoveNext();
        return false;
    }
    LayerModifierProxy Current() override { return nullptr; }
    host::Object CurrentObject() override { return Current(); }
    void Reset() override {}
    void Dispose() override {}

private:
    std::function<void()> m_onMoveNext;
};

class EndingList : public host::implementation::Object,
                   public virtual host::implementation::IList<LayerModifierProxy> {
public:
    explicit EndingList(std::function<void()> onMoveNext)
        : m_onMoveNext(std::move(onMoveNext)) {}
    std::int32_t Count() override { return 0; }
    LayerModifierProxy Item(std::int32_t) override { return nullptr; }
    void Add(LayerModifierProxy) override {}
    host::IEnumerator<LayerModifierProxy> GetEnumerator() override {
        return host::gcnew<host::Handle<EndingEnumerator>>(m_onMoveNext);
    }
    host::IEnumerator<> GetBasicIEnumerator() override { return GetEnumerator(); }

private:
    std::function<void()> m_onMoveNext;
};

// What the ending thread runs, and what it leaves behind.
struct EndingRun {
    EndCase c;
    ExportFontKeyProxy key;
    ExportLayerInfoProxy info;
    std::latch blocked{1}; // a cancelled thread waits at a cancellation point
    bool returned = false;
    int guardsAfterUnwind = -1;
    std::uint64_t pinsAfterUnwind = ~std::uint64_t{0};

    void end() {
        if (c.disposedFirst) {
            c.where == Where::NativeCallback ? key.Dispose() : info.Dispose();
        }
        if (c.ending == Ending::Exit) {
            pthread_exit(nullptr);
        }
        blocked.count_down();
        for (;;) {
            pause(); // a cancellation point
        }
    }
};

// Outside every envelope of the thread: what the unwind left open on its way.
struct UnwindWitness {
    EndingRun& run;
    ~UnwindWitness() {
        run.guardsAfterUnwind = OSKERA_MAINTAIN_STATE::openOnThisThread();
        run.pinsAfterUnwind =
            host::detail::t_threadState.pinWord.load() & host::detail::kPinCountMask;
    }
};

void* endingThread(void* argument) {
    EndingRun& run = *static_cast<EndingRun*>(argument);
    const UnwindWitness witness{run};
    if (run.c.where == Where::NativeCallback) {
        const interface_testing::ScopedFailure hook(1, [&] { run.end(); });
        static_cast<void>(run.key.OriginalFontName());
    } else {
        const auto list = host::gcnew<host::Handle<EndingList>>([&] { run.end(); });
        run.info.SetLayerModifiers(host::IList<LayerModifierProxy>(list));
    }
    run.returned = true;
    return nullptr;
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

class ThreadEndsInCall : public ::testing::TestWithParam<EndCase> {
protected:
    void TearDown() override {
        host::GC::WaitForPendingFinalizers();
        m_application.getDiscardedObjectsHospice().emptyHospice();
    }

    static std::int64_t live() {
        return interface_diagnostics::liveInstances(NativeClass::ExportFontKey) +
               interface_diagnostics::liveInstances(NativeClass::ExportLayerInfo);
    }

    OskeraApplication m_application;
};

TEST_P(ThreadEndsInCall, TheUnwindPassesThroughTheEnvelopeAndClosesWhatItOpened) {
    const EndCase& c = GetParam();
    if (host::detail::kThreadSanitizer && c.ending == Ending::Cancel) {
        // Its interception of the blocking call that is cancelled stops it seeing the locks
        // the cancelled thread's unwind takes, which it then reports as races.
        GTEST_SKIP() << "ThreadSanitizer does not follow a cancelled thread's unwind";
    }
    const std::int64_t liveBefore = live();
    EndingRun run{c, host::gcnew<ExportFontKeyProxy>(u"Arial"_hs),
                  host::gcnew<ExportLayerInfoProxy>()};
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &endingThread, &run), 0);
    if (c.ending == Ending::Cancel) {
        run.blocked.wait();
        ASSERT_EQ(pthread_cancel(thread), 0);
    }
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);

    EXPECT_FALSE(run.returned) << "the thread did not end inside the call";
    EXPECT_EQ(result, c.ending == Ending::Cancel ? PTHREAD_CANCELED : nullptr);
    EXPECT_EQ(run.guardsAfterUnwind, 0);
    EXPECT_EQ(run.pinsAfterUnwind, 0u);
    const ExportFontKeyProxy& key = run.key;
    const ExportLayerInfoProxy& info = run.info;
    const bool keyUsed = c.where == Where::NativeCallback;
    if (c.disposedFirst) {
        EXPECT_TRUE(eventually([&] { return live() == liveBefore + 1; }))
            << "the disposed native object outlived the thread that ended";
        EXPECT_FALSE(keyUsed ? key.IsValidObject() : info.IsValidObject());
    } else {
        // Untouched by the end: still usable, and released at once when disposed.
        EXPECT_EQ(key.OriginalFontName(), u"Arial"_hs);
        EXPECT_TRUE(info.IsValidObject());
        EXPECT_EQ(live(), liveBefore + 2);
    }
    key.Dispose();
    info.Dispose();
    EXPECT_EQ(live(), liveBefore);
    EXPECT_TRUE(eventually([] { return host::detail::resourcesAwaitingUnpin() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadEndsInCall,
                         ::testing::Values(EndCase{Where::NativeCallback, Ending::Exit, false},
                                           EndCase{Where::NativeCallback, Ending::Exit, true},
                                           EndCase{Where::NativeCallback, Ending::Cancel, false},
                                           EndCase{Where::NativeCallback, Ending::Cancel, true},
                                           EndCase{Where::CallersEnumerator, Ending::Exit, false},
                                           EndCase{Where::CallersEnumerator, Ending::Exit, true},
                                           EndCase{Where::CallersEnumerator, Ending::Cancel, false},
                                           EndCase{Where::CallersEnumerator, Ending::Cancel,
                                                   true}));

} // namespace
