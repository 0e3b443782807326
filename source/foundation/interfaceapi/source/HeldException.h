// impl::HeldException: keeps a caught exception alive to the end of the holder's scope, at no
// cost on the paths that catch nothing.
#pragma once

#include <exception>

namespace Tavenor::Oskera::Proxy::DB::impl {

// Every envelope declares two, before its guard, so that a native exception it caught dies
// after the guard has closed. A std::exception_ptr would do the same, but its destructor
// calls out of line through its own address, so the compiler keeps it in memory and tests it
// on every exit. This holder's only state is one pointer, set by value on the failure path:
// on the success path the compiler knows it is still null and drops its destruction.
class HeldException {
public:
    HeldException() noexcept = default;
    HeldException(const HeldException&) = delete;
    HeldException& operator=(const HeldException&) = delete;
    [[gnu::always_inline]] ~HeldException() {
        if (m_held != nullptr) [[unlikely]] {
            release(m_held);
        }
    }

    // Keeps `caught` (std::current_exception() in a catch clause) until this holder ends,
    // releasing what it held before. Always inline, and only values cross the call: were it
    // called, the holder's address would escape, and every exit would have to test it again.
    [[gnu::always_inline]] HeldException& operator=(std::exception_ptr&& caught) noexcept {
        m_held = hold(m_held, static_cast<std::exception_ptr&&>(caught));
        return *this;
    }

private:
    // Releases `previous` (if any) and returns a slot of the calling thread holding `caught`;
    // null when every slot is taken, and then the exception lives as long as the catch
    // clause that handles it. Out of line and cold.
    [[gnu::visibility("default"), gnu::cold]] static std::exception_ptr*
    hold(std::exception_ptr* previous, std::exception_ptr&& caught) noexcept;
    [[gnu::visibility("default"), gnu::cold]] static void
    release(std::exception_ptr* held) noexcept;

    std::exception_ptr* m_held = nullptr;
};

} // namespace Tavenor::Oskera::Proxy::DB::impl
