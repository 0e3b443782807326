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
    ~HeldException() {
        if (m_held != nullptr) [[unlikely]] {
            release(m_held);
        }
    }

    // Keeps `caught` (std::current_exception() in a catch clause) until this holder ends.
    HeldException& operator=(std::exception_ptr&& caught) noexcept {
        if (m_held != nullptr) {
            release(m_held);
        }
        m_held = hold(static_cast<std::exception_ptr&&>(caught));
        return *this;
    }

private:
    // A slot of the calling thread holding `caught`; null when every slot is taken, and then
    // the exception lives as long as the catch clause that handles it. Out of line and cold.
    [[gnu::visibility("default")]] static std::exception_ptr*
    hold(std::exception_ptr&& caught) noexcept;
    [[gnu::visibility("default")]] static void release(std::exception_ptr* held) noexcept;

    std::exception_ptr* m_held = nullptr;
};

} // namespace Tavenor::Oskera::Proxy::DB::impl
