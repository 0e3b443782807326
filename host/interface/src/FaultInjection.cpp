// The failure switch and the call counter behind every native call frame.
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "NativeCall.h"

namespace interface_detail {
std::atomic<bool> g_callHooksActive{false};
} // namespace interface_detail

namespace {

using interface_testing::FailureKind;

// What the armed call does.
struct Arming {
    bool runsHook = false;
    FailureKind kind = FailureKind::ApplicationException;
    std::string message;
    std::function<void()> hook;

    void fire() const {
        if (runsHook) {
            hook();
            return;
        }
        switch (kind) {
        case FailureKind::ApplicationException:
            throw ApplicationException(message.c_str());
        case FailureKind::BadAlloc:
            throw std::bad_alloc();
        case FailureKind::Foreign:
            throw interface_testing::ForeignNativeFailure{};
        case FailureKind::Integer:
            throw interface_testing::kIntegerFailure;
        }
    }
};

// Everything below is guarded by g_mutex. The native call's fast path reads only
// interface_detail::g_callHooksActive; the slow path runs while the switch is armed or a
// counter lives, which only tests do, so a lock there costs nothing that matters.
std::mutex g_mutex;
bool g_armed = false;
std::int64_t g_callsLeft = 0;
Arming g_arming;
int g_liveCounters = 0;

std::atomic<std::int64_t> g_callsMade{0};

// Native call frames open on this thread; only the outermost one is a call of its own.
thread_local int t_openFrames = 0;

void updateActiveFlag() {
    interface_detail::g_callHooksActive.store(g_armed || g_liveCounters > 0,
                                              std::memory_order_relaxed);
}

void arm(std::int64_t nthCall, Arming arming) {
    if (nthCall < 1) {
        throw std::invalid_argument("the failing call is counted from 1");
    }
    const std::lock_guard lock(g_mutex);
    g_arming = std::move(arming);
    g_callsLeft = nthCall;
    g_armed = true;
    updateActiveFlag();
}

// Counts one outermost native call and fires the arming whose turn it is.
void onOutermostCall() {
    g_callsMade.fetch_add(1, std::memory_order_relaxed);
    std::optional<Arming> due;
    {
        const std::lock_guard lock(g_mutex);
        if (g_armed && --g_callsLeft == 0) {
            due = std::move(g_arming);
            g_arming = Arming{};
            g_armed = false;
            updateActiveFlag();
        }
    }
    if (due) {
        due->fire();
    }
}

} // namespace

namespace interface_detail {

bool enterNativeCallSlow() {
    if (t_openFrames > 0) {
        return false;
    }
    ++t_openFrames;
    try {
        onOutermostCall();
    } catch (...) {
        --t_openFrames;
        throw;
    }
    return true;
}

void leaveNativeCallSlow() noexcept {
    --t_openFrames;
}

} // namespace interface_detail

namespace interface_testing {

void armFailure(std::int64_t nthCall, FailureKind kind, std::string message) {
    Arming arming;
    arming.kind = kind;
    arming.message = std::move(message);
    arm(nthCall, std::move(arming));
}

void armHook(std::int64_t nthCall, std::function<void()> hook) {
    Arming arming;
    arming.runsHook = true;
    arming.hook = std::move(hook);
    arm(nthCall, std::move(arming));
}

void disarm() noexcept {
    Arming dropped;
    {
        const std::lock_guard lock(g_mutex);
        dropped = std::move(g_arming);
        g_arming = Arming{};
        g_armed = false;
        updateActiveFlag();
    }
    // `dropped` (and the hook it may hold) goes here, outside the lock.
}

bool isArmed() noexcept {
    const std::lock_guard lock(g_mutex);
    return g_armed;
}

bool nativeCallHooksActive() noexcept {
    return interface_detail::g_callHooksActive.load(std::memory_order_relaxed);
}

CallCounter::CallCounter() {
    const std::lock_guard lock(g_mutex);
    ++g_liveCounters;
    updateActiveFlag();
    m_start = g_callsMade.load(std::memory_order_relaxed);
}

CallCounter::~CallCounter() {
    const std::lock_guard lock(g_mutex);
    --g_liveCounters;
    updateActiveFlag();
}

std::int64_t CallCounter::calls() const noexcept {
    return g_callsMade.load(std::memory_order_relaxed) - m_start;
}

} // namespace interface_testing
