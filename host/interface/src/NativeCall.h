// Entry frame of every native call: the single place where the failure switch and the call
// counter look at a call.
#pragma once

#include <atomic>

namespace interface_detail {

// True while the failure switch is armed or a call counter lives. Off, a native call pays
// for nothing but one relaxed load of this flag.
extern std::atomic<bool> g_callHooksActive;

// Slow path, out of line: counts the call and fires an armed failure when its turn has come.
// Returns whether the call is an outermost one (so the frame must be left again).
bool enterNativeCallSlow();
void leaveNativeCallSlow() noexcept;

// Marks one native call for its lifetime. Calls made while an outer frame is open on the
// same thread belong to the outer call and are neither counted nor failed.
class NativeCallScope {
public:
    NativeCallScope() {
        if (g_callHooksActive.load(std::memory_order_relaxed)) [[unlikely]] {
            m_outermost = enterNativeCallSlow();
        }
    }
    NativeCallScope(const NativeCallScope&) = delete;
    NativeCallScope& operator=(const NativeCallScope&) = delete;
    ~NativeCallScope() {
        if (m_outermost) [[unlikely]] {
            leaveNativeCallSlow();
        }
    }

private:
    bool m_outermost = false;
};

} // namespace interface_detail
