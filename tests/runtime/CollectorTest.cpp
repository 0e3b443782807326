// The collector: destruction at once, the finaliser thread, waiting, failures, counters.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

using namespace host::literals;

// What probes saw; shared between the test thread and the finaliser thread.
struct Observations {
    // The counters are atomic because finalisers and test threads bump them concurrently. The two
    // thread ids are plain values: probes write them under `mutex`, and the tests read them
    // without it, once the destruction or the wait that precedes the read is over.
    std::atomic<int> finalized{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> finalizedOffFinalizerThread{0};
    std::mutex mutex;
    std::thread::id finalizeThread;
    std::thread::id destroyThread;
};

// What a probe's Finalize does after it has recorded the call.
enum class OnFinalize {
    Nothing,
    DropNext,
    HandleToSelf,
    Resurrect,
    Wait,
    ThrowHost,
    ThrowNative,
    ThrowInt
};

class Probe;
host::Object g_resurrected; // NOLINT: only the Resurrect test touches it

// Reports its finalisation and destruction to an Observations object through a raw pointer. That
// object must outlive the probe, including the time the probe spends queued for the finaliser
// thread, so tests wait before it goes out of scope.
class Probe : public host::implementation::Object {
public:
    Probe(Observations* seen, OnFinalize action, host::Object next = nullptr)
        : m_seen(seen)
        , m_action(action)
        , m_next(std::move(next)) {}

protected:
    // Records the call before acting on it, so that actions which throw are still counted.
    void Finalize() override {
        {
            // The inner block frees the mutex before the action runs. The destructor takes the
            // same non-recursive mutex, so an action that destroyed a probe on this thread while
            // it was held would deadlock.
            std::lock_guard lock(m_seen->mutex);
            m_seen->finalizeThread = std::this_thread::get_id();
        }
        if (!host::GC::IsFinalizerThread()) {
            ++m_seen->finalizedOffFinalizerThread;
        }
        ++m_seen->finalized;
        switch (m_action) {
        case OnFinalize::Nothing:
            break;
        case OnFinalize::DropNext:
            m_next = nullptr;
            break;
        case OnFinalize::HandleToSelf: {
            // Takes the count up and back down while the object is already being finalised. The
            // release at the end of this scope must not count as a new last release.
            const host::Handle<Probe> self(this, host::take_reference);
            break;
        }
        case OnFinalize::Resurrect:
            // This handle outlives Finalize, so the object must not be destroyed when Finalize
            // returns.
            g_resurrected = host::Handle<Probe>(this, host::take_reference);
            break;
        case OnFinalize::Wait:
            host::GC::WaitForPendingFinalizers();
            break;
        case OnFinalize::ThrowHost:
            throw host::InvalidOperationException(u"boom"_hs);
        case OnFinalize::ThrowNative:
            throw std::runtime_error("native boom");
        case OnFinalize::ThrowInt:
            throw 7;
        }
    }

public:
    // The lock is a local of the body, so it is released before the members are destroyed.
    // Releasing `m_next` may therefore lead to another probe's destructor without holding the
    // mutex.
    ~Probe() override {
        std::lock_guard lock(m_seen->mutex);
        m_seen->destroyThread = std::this_thread::get_id();
        ++m_seen->destroyed;
    }

private:
    Observations* m_seen;
    OnFinalize m_action;
    host::Object m_next; // released in Finalize (DropNext) or by the destructor
};

using ProbeHandle = host::Handle<Probe>;

class CollectorTest : public testing::Test {
protected:
    // Objects left over from earlier tests would otherwise still change the process-wide counters
    // while a test compares them.
    void SetUp() override { host::GC::WaitForPendingFinalizers(); }
    // Probes that the test body dropped last refer to `seen`: finalise them before it goes.
    void TearDown() override { host::GC::WaitForPendingFinalizers(); }

    Observations seen;
};

TEST_F(CollectorTest, SuppressedObjectsDieAtOnceOnTheReleasingThread) {
    struct Case {
        const char* name;
        bool suppress;
        bool reRegister;
    };
    const Case cases[] = {{"suppressed", true, false}, {"suppressed, re-registered", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case so that counts start at 0. The re-registered probe is still queued
        // when its handle goes, so that branch waits before this object is destroyed.
        Observations local;
        const auto disposed = host::GC::ObjectsDisposed();
        {
            const ProbeHandle probe = host::gcnew<ProbeHandle>(&local, OnFinalize::Nothing);
            if (c.suppress) {
                host::GC::SuppressFinalize(probe);
            }
            if (c.reRegister) {
                host::GC::ReRegisterForFinalize(probe);
            }
        }
        if (!c.reRegister) {
            // There is no wait before these checks: the probe must be gone as soon as the block
            // above closes.
            EXPECT_EQ(local.destroyed, 1);
            EXPECT_EQ(local.finalized, 0);
            EXPECT_EQ(local.destroyThread, std::this_thread::get_id());
            EXPECT_EQ(host::GC::ObjectsDisposed(), disposed + 1);
        } else {
            host::GC::WaitForPendingFinalizers();
            EXPECT_EQ(local.finalized, 1);
            EXPECT_EQ(local.destroyed, 1);
            EXPECT_NE(local.destroyThread, std::this_thread::get_id());
        }
    }
}

TEST_F(CollectorTest, FinalisesOnTheFinalizerThreadAndCounts) {
    // The counters run for the whole process, so the test compares differences, not absolute
    // values.
    const auto created = host::GC::ObjectsCreated();
    const auto finalized = host::GC::ObjectsFinalized();
    const auto disposed = host::GC::ObjectsDisposed();
    { const ProbeHandle probe = host::gcnew<ProbeHandle>(&seen, OnFinalize::Nothing); }
    host::GC::WaitForPendingFinalizers();

    EXPECT_EQ(seen.finalized, 1);
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(seen.finalizedOffFinalizerThread, 0);
    EXPECT_NE(seen.finalizeThread, std::this_thread::get_id());
    EXPECT_EQ(seen.destroyThread, seen.finalizeThread);
    EXPECT_FALSE(host::GC::IsFinalizerThread());
    EXPECT_EQ(host::GC::ObjectsCreated(), created + 1);
    EXPECT_EQ(host::GC::ObjectsFinalized(), finalized + 1);
    // An object that went through the finaliser counts as finalised and not as disposed.
    EXPECT_EQ(host::GC::ObjectsDisposed(), disposed);
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
}

TEST_F(CollectorTest, WaitCoversObjectsThatFinalisersQueue) {
    // A chain whose links are released alternately inside Finalize and by the destructor,
    // both on the finaliser thread while it is busy.
    constexpr int length = 50;
    host::Object next;
    // Each new probe takes over the previous one, so the probe made last (i = 49) heads the chain.
    // Its destructor releases 48, whose Finalize drops 47, and so on down to 0, which holds null.
    for (int i = 0; i < length; ++i) {
        next = host::gcnew<ProbeHandle>(
            &seen, i % 2 == 0 ? OnFinalize::DropNext : OnFinalize::Nothing, std::move(next));
    }
    // Only the head is released here. The other 49 become pending while the finaliser works, so a
    // wait that covered just what was queued at the call would see too few.
    next = nullptr;
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(seen.finalized, length);
    EXPECT_EQ(seen.destroyed, length);
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
}

TEST_F(CollectorTest, ThrowingFinaliserIsReportedOnceAndTheThreadGoesOn) {
    struct Case {
        OnFinalize action;
        const char* report;
    };
    const Case cases[] = {{OnFinalize::ThrowHost, "threw a host exception (boom)"},
                          {OnFinalize::ThrowNative, "threw a native exception (native boom)"},
                          {OnFinalize::ThrowInt, "threw an exception"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        Observations local;
        // Capturing starts before the probe is dropped, because the finaliser thread may write its
        // report at any moment after that.
        testing::internal::CaptureStderr();
        { const ProbeHandle failing = host::gcnew<ProbeHandle>(&local, c.action); }
        host::GC::WaitForPendingFinalizers();
        { const ProbeHandle after = host::gcnew<ProbeHandle>(&local, OnFinalize::Nothing); }
        host::GC::WaitForPendingFinalizers();
        const std::string report = testing::internal::GetCapturedStderr();

        // Two probes per case: the failing one and the one dropped after it, which shows that the
        // thread survived. Both are destroyed, so a throwing Finalize does not leak its object.
        EXPECT_EQ(local.finalized, 2);
        EXPECT_EQ(local.destroyed, 2);
        EXPECT_NE(report.find("Finalize() of (anonymous namespace)::Probe"), std::string::npos)
            << report;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        // The first newline is also the last character, so the text is exactly one line and the
        // failure was reported once.
        EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line: " << report;
    }
}

TEST_F(CollectorTest, HandleToItselfInFinalizeDoesNotQueueItAgain) {
    const auto finalized = host::GC::ObjectsFinalized();
    { const ProbeHandle probe = host::gcnew<ProbeHandle>(&seen, OnFinalize::HandleToSelf); }
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(seen.finalized, 1);
    EXPECT_EQ(seen.destroyed, 1);
    // If releasing the inner handle queued the object again, the counter would rise by 2.
    EXPECT_EQ(host::GC::ObjectsFinalized(), finalized + 1);
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
}

TEST_F(CollectorTest, ResurrectedObjectIsNotFinalisedTwice) {
    { const ProbeHandle probe = host::gcnew<ProbeHandle>(&seen, OnFinalize::Resurrect); }
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(seen.finalized, 1);
    EXPECT_EQ(seen.destroyed, 0);
    ASSERT_NE(g_resurrected, nullptr);

    g_resurrected = nullptr; // destroyed at once, here, without a second Finalize
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(seen.destroyThread, std::this_thread::get_id());
    // Gives a wrongly queued second finalisation the chance to run before the count is checked
    // again.
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(seen.finalized, 1);
}

TEST_F(CollectorTest, WaitingInsideAFinaliserReturns) {
    { const ProbeHandle probe = host::gcnew<ProbeHandle>(&seen, OnFinalize::Wait); }
    // The finaliser thread itself waits inside Finalize, with its own object not yet finished. If
    // that inner call did not return, this one would hang.
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(seen.finalized, 1);
    EXPECT_EQ(seen.destroyed, 1);
}

TEST_F(CollectorTest, ManyThreadsReleaseAtOnce) {
    constexpr int threads = 8;
    constexpr int perThread = 400;
    // Stays alive until the test body ends, so it is in neither total below; TearDown waits for
    // its finalisation.
    const ProbeHandle shared = host::gcnew<ProbeHandle>(&seen, OnFinalize::Nothing);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t, shared] {
            for (int i = 0; i < perThread; ++i) {
                const ProbeHandle probe = host::gcnew<ProbeHandle>(&seen, OnFinalize::Nothing);
                // Even threads suppress even values of i and odd threads odd ones, so each thread
                // suppresses 200 of its 400 probes. In all 3200 are destroyed and 1600 finalised.
                if ((i + t) % 2 == 0) {
                    host::GC::SuppressFinalize(probe);
                }
                const host::Object copy = shared; // contended count on one object
                host::GC::KeepAlive(copy);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(seen.destroyed, threads * perThread);
    EXPECT_EQ(seen.finalized, threads * perThread / 2);
    EXPECT_EQ(seen.finalizedOffFinalizerThread, 0);
}

} // namespace
