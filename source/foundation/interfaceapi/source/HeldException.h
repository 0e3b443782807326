// impl::HeldException: keeps a caught exception alive to the end of the holder's scope, at no
// cost on the paths that catch nothing.
#pragma once

namespace Tavenor::Oskera::Proxy::DB::impl {

// Every envelope declares two, before its guard, so that a native exception it caught dies
// after the guard has closed. A std::exception_ptr would do the same, but its destructor
// calls out of line through its own address, so the compiler keeps it in memory and tests it
// on every exit. The exception itself waits in a per-thread stack; this holder's only state
// is whether it pushed one. That flag is a constant on every path (false on the success
// path, so its destruction is dropped; true after a hold), so no register has to carry it
// across the raise that follows a hold, and the envelope saves none for it at entry.
//
// Holders release in reverse order of holding, as scopes end: an envelope holds an
// application error before a failure translating it, and declares the holders in that
// order, and a nested envelope runs in another's try block, never in its catch clause.
class HeldException {
public:
    HeldException() noexcept = default;
    HeldException(const HeldException&) = delete;
    HeldException& operator=(const HeldException&) = delete;
    [[gnu::always_inline]] ~HeldException() {
        if (m_holding) [[unlikely]] {
            releaseNewest();
        }
    }

    // In a catch clause: keeps the exception being handled until this holder ends. Each
    // holder holds once at most (each catch clause of an envelope runs once).
    [[gnu::always_inline]] void holdCurrent() noexcept {
        holdCurrentException();
        m_holding = true;
    }

private:
    // Pushes the exception being handled on the calling thread's stack of held exceptions;
    // when the stack's slots are all taken it counts the hold only, and the exception then
    // lives as long as the catch clause that handles it. Out of line and cold.
    [[gnu::visibility("default"), gnu::cold]] static void holdCurrentException() noexcept;
    // Pops the newest hold, releasing its exception (which may end it). Out of line and cold.
    [[gnu::visibility("default"), gnu::cold]] static void releaseNewest() noexcept;

    bool m_holding = false;
};

} // namespace Tavenor::Oskera::Proxy::DB::impl
