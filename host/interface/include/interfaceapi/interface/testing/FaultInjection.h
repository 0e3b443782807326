// Failure switch of the native export mapping library: makes a chosen native call throw, or
// runs a test's function inside it, and counts native calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace interface_testing {

// What an armed failure of kind Foreign throws: neither ApplicationException nor
// std::bad_alloc, so callers see a failure of no known kind.
struct ForeignNativeFailure {};

enum class FailureKind {
    ApplicationException, // the foundation's ApplicationException with the given message
    BadAlloc,             // std::bad_alloc
    Foreign,              // ForeignNativeFailure
    Integer,              // a plain int (kIntegerFailure)
};

inline constexpr int kIntegerFailure = 42;

// A native call is a call into one of the library's classes from outside it: a constructor
// (default, value or copy), copy(), an accessor, a table, iterator or modifier-list
// operation. Calls the library makes into itself while serving a call (the copies a table
// stores, the elements of an array it returns) are part of that call and are not counted
// on their own; neither are destructors and operator new/delete.
//
// Arms the switch: the nthCall-th native call from now (1 = the very next one, on any
// thread) throws `kind` before it changes anything. The switch then disarms itself.
// Arming again replaces an earlier arming that has not fired yet. An nthCall below 1 throws
// std::invalid_argument.
void armFailure(std::int64_t nthCall, FailureKind kind,
                std::string message = "Injected native failure.");
// As armFailure, but the nthCall-th native call runs `hook` on its own thread before doing
// its work, then goes on normally (or passes on what the hook throws). Native calls that the
// hook makes on that thread are part of the hooked call and are not counted.
void armHook(std::int64_t nthCall, std::function<void()> hook);
// Cancels an arming that has not fired yet.
void disarm() noexcept;
// True while an arming waits for its call.
bool isArmed() noexcept;
// True while native calls take the switch's slow path (armed, or a CallCounter lives).
// Otherwise a native call pays one relaxed atomic load for the switch and nothing more.
bool nativeCallHooksActive() noexcept;

// Counts the native calls made, on any thread, while it lives. Several may live at once.
class CallCounter {
public:
    CallCounter();
    CallCounter(const CallCounter&) = delete;
    CallCounter& operator=(const CallCounter&) = delete;
    ~CallCounter();

    // Native calls made since this counter was made.
    std::int64_t calls() const noexcept;

private:
    std::int64_t m_start;
};

// Arms on construction and disarms on destruction, so an arming never outlives a test.
class ScopedFailure {
public:
    ScopedFailure(std::int64_t nthCall, FailureKind kind,
                  std::string message = "Injected native failure.") {
        armFailure(nthCall, kind, std::move(message));
    }
    ScopedFailure(std::int64_t nthCall, std::function<void()> hook) {
        armHook(nthCall, std::move(hook));
    }
    ScopedFailure(const ScopedFailure&) = delete;
    ScopedFailure& operator=(const ScopedFailure&) = delete;
    ~ScopedFailure() { disarm(); }

    // True once the armed call has come (or the arming was cancelled or replaced).
    bool fired() const noexcept { return !isArmed(); }
};

} // namespace interface_testing
