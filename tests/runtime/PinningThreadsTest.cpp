// Threads in the pin registry across their lives: a release that waits for a thread which
// lives on after its call, and calls from thread-specific destructors after the runtime's own.
#include <limits.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/host/Runtime.h>
#include <interfaceapi/host/ThreadState.h>

namespace {

using namespace std::chrono_literals;

class Probe : public host::implementation::Object {
public:
    Probe() { host::GC::SuppressFinalize(*this); }
};

class ProbeHandle : public host::Handle<Probe> {
public:
    using Handle::Handle;
};

bool eventually(const auto& holds, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// A resource whose release takes its time: it waits until the test has looked at the
// counter while the release runs.
struct SlowResource {
    std::atomic<bool> releasing{false};
    std::atomic<bool> looked{false};
    std::atomic<int> released{0};
};

void releaseSlowly(void* resource) noexcept {
    auto& slow = *static_cast<SlowResource*>(resource);
    slow.releasing = true;
    (void)eventually([&] { return slow.looked.load(); }, 5s);
    ++slow.released;
}

// The thread whose call pinned the owner returns from it and lives on, making no further
// call, and this thread makes none either: the release can only come from the finaliser's
// pass over what waits. And while that release runs it still counts as waiting, so that a
// count of zero means every release has run.
TEST(PinningThreads, AReleaseWaitingForALiveThreadRunsInTheFinalisersPassAndCountsUntilDone) {
    const ProbeHandle owner = host::gcnew<ProbeHandle>();
    static SlowResource resource; // outlives the test, should its release never run
    std::latch pinned(1);
    std::latch disposed(1);
    std::latch returned(1);
    std::latch finished(1);
    std::thread caller([&] {
        {
            host::PinFrame pins(owner.get());
            pinned.count_down();
            disposed.wait();
        }
        returned.count_down();
        finished.wait(); // alive, and calling nothing, until the test ends
    });
    pinned.wait();
    host::ReleaseWhenUnpinned(*owner.get(), &resource, &releaseSlowly);
    EXPECT_EQ(host::detail::resourcesAwaitingUnpin(), 1);
    disposed.count_down();
    returned.wait();

    if (!eventually([&] { return resource.releasing.load(); })) {
        ADD_FAILURE() << "nothing released what waited for a thread that lives on";
        finished.count_down();
        caller.join();
        return;
    }
    const std::int64_t countedWhileReleasing = host::detail::resourcesAwaitingUnpin();
    resource.looked = true;
    EXPECT_EQ(countedWhileReleasing, 1) << "counted off before the release had run";
    EXPECT_TRUE(eventually([] { return host::detail::resourcesAwaitingUnpin() == 0; }));
    EXPECT_EQ(resource.released.load(), 1);
    finished.count_down();
    caller.join();
}

// A key made after the runtime's own, whose destructor makes a call in the last round of
// thread-specific destructors: after that round no destructor runs again.
pthread_key_t s_lateKey;
std::atomic<ProbeHandle*> s_lateTarget{nullptr};
std::atomic<int> s_lateCalls{0};

void callInLastRound(void* value) {
    const auto round = reinterpret_cast<std::uintptr_t>(value);
    if (round < PTHREAD_DESTRUCTOR_ITERATIONS) {
        pthread_setspecific(s_lateKey, reinterpret_cast<void*>(round + 1));
        return;
    }
    host::PinFrame pins(s_lateTarget.load()->get());
    ++s_lateCalls;
}

void releaseCounted(void* resource) noexcept {
    ++*static_cast<std::atomic<int>*>(resource);
}

// Four threads in turn make a call as they end, after the runtime's exit step: each is taken
// out of the registry again, so a disposal that walks it while another thread is registered
// finds live threads only (it spun on a self-linked entry before) and releases at once.
TEST(PinningThreads, CallsFromALateThreadSpecificDestructorLeaveNoThreadInTheRegistry) {
    if (host::detail::kThreadSanitizer) {
        // It ends its own record of a thread before the last round of these destructors.
        GTEST_SKIP() << "ThreadSanitizer cannot run code in the last thread-specific round";
    }
    ProbeHandle target = host::gcnew<ProbeHandle>();
    { host::PinFrame first(target.get()); } // the runtime's key exists before the late one
    ASSERT_EQ(pthread_key_create(&s_lateKey, &callInLastRound), 0);
    s_lateTarget = &target;
    for (int i = 0; i < 4; ++i) {
        std::thread ending([&] {
            { host::PinFrame pins(target.get()); }
            pthread_setspecific(s_lateKey, reinterpret_cast<void*>(1));
        });
        ending.join();
    }
    EXPECT_EQ(s_lateCalls.load(), 4);

    std::latch registered(1);
    std::latch done(1);
    std::thread other([&] {
        { host::PinFrame pins(target.get()); }
        registered.count_down();
        done.wait();
    });
    registered.wait();
    std::atomic<int> released{0};
    auto disposal = std::async(std::launch::async, [&] {
        host::ReleaseWhenUnpinned(*target.get(), &released, &releaseCounted);
    });
    if (disposal.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the disposal spins in the registry";
        std::fflush(nullptr);
        std::_Exit(1); // its thread holds the registry's lock for good
    }
    // Other threads have called the target, so the disposal retires it to the next pass.
    EXPECT_TRUE(eventually([&] { return released.load() == 1; }));
    done.count_down();
    other.join();
    pthread_key_delete(s_lateKey);
}

} // namespace
