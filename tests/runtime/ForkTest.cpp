// fork() of a process whose finaliser thread runs, while another thread drops objects and a
// release waits for a pin of a third: the child finalises, waits, releases and exits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/host/Runtime.h>

namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

std::atomic<std::int64_t> s_finalized{0};

class Finalizable : public host::implementation::Object {
protected:
    void Finalize() override { ++s_finalized; }
};

class FinalizableHandle : public host::Handle<Finalizable> {
public:
    using Handle::Handle;
};

std::atomic<int> s_released{0};
bool s_inChild = false;

void releaseCounted(void*) noexcept {
    ++s_released;
}

// What the child checks, one exit code for each fault.
enum ChildFault {
    kNone = 0,
    kNotFinalized = 10,
    kStillPending,
    kWaitingNotReleased,
};

int childChecks() {
    const std::int64_t before = s_finalized.load();
    for (int i = 0; i < 1000; ++i) {
        (void)host::gcnew<FinalizableHandle>();
    }
    host::GC::WaitForPendingFinalizers(); // hung: no finaliser thread in the child
    if (s_finalized.load() - before < 1000) {
        return kNotFinalized;
    }
    if (host::GC::ObjectsPending() != 0) {
        return kStillPending;
    }
    // The call that pinned the owner is the parent's: here nothing pins it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (s_released.load() == 0 || host::detail::resourcesAwaitingUnpin() != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return kWaitingNotReleased;
        }
        std::this_thread::sleep_for(1ms);
    }
    return kNone;
}

// The child's status, or -1 when it did not end within the limit (then it is killed).
int waitForChild(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(1ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Fork, TheChildFinalisesWaitsReleasesAndExits) {
    host::GC::WaitForPendingFinalizers();
    (void)host::gcnew<FinalizableHandle>(); // the finaliser thread runs
    host::GC::WaitForPendingFinalizers();

    // A release that waits for a pin of a thread that lives on in the parent.
    const FinalizableHandle owner = host::gcnew<FinalizableHandle>();
    std::latch pinned(1);
    std::latch forked(1);
    std::thread pinning([&] {
        host::PinFrame pins(owner.get());
        pinned.count_down();
        forked.wait();
    });
    pinned.wait();
    int resource = 0;
    host::ReleaseWhenUnpinned(*owner.get(), &resource, &releaseCounted);

    // Another thread drops objects throughout, except under AddressSanitizer, whose own
    // allocator is not safe to fork while another thread allocates.
    std::atomic<bool> stop{kAddressSanitizer};
    std::thread dropping([&] {
        while (!stop.load()) {
            (void)host::gcnew<FinalizableHandle>();
        }
    });
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            s_inChild = true;
            std::exit(childChecks()); // the exit's own drain runs too
        }
        EXPECT_EQ(waitForChild(child), 0) << "-1: the child never ended";
    }
    stop = true;
    dropping.join();
    forked.count_down();
    pinning.join();
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
}

} // namespace

// LeakSanitizer asks this at exit. A child holds what the parent's other threads held (the C
// library's lists of their thread-local destructors): no leak of the child's own.
extern "C" int __lsan_is_turned_off() {
    return s_inChild ? 1 : 0;
}
