// The envelopes' error translation, and the per-thread stack that keeps what they caught.
#include "foundation/interfaceapi/source/CaughtFailure.h"

#include <exception>
#include <new>
#include <utility>

#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/foundation/ExceptionProxyConvertor.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/Exception.h>

namespace Tavenor::Oskera::Proxy::DB::detail {

using namespace host::literals;

namespace {

struct Caught {
    std::exception_ptr caught;
    std::exception_ptr raised;
};

// Beyond the inline slots, entries are chained from the heap. Between a translation and its
// raise only the scope's closing runs (the guard, and the ends of objects that the pin frame
// deferred), so a thread holds more than one entry only when such an end runs another
// envelope that fails, and more than a few almost never.
struct Spilled {
    Caught entry;
    Spilled* below;
    std::uint32_t lostBelow; // lost entries between this one and `below`
};

constexpr std::uint32_t kInlineEntries = 4;

// Raw storage, so the thread needs no destructor for it: every translation is raised, and so
// popped, before the thread can end.
struct CaughtStack {
    alignas(Caught) unsigned char inlineEntries[kInlineEntries][sizeof(Caught)];
    std::uint32_t depth = 0;
    Spilled* spilled = nullptr;
    // Entries above the newest spilled one (or above the inline ones) that could not be
    // stored for want of memory; they are raised as the host's OutOfMemoryException.
    std::uint32_t lost = 0;
};
constinit thread_local CaughtStack t_caught{};

Caught* inlineEntry(CaughtStack& stack, std::uint32_t index) noexcept {
    return std::launder(reinterpret_cast<Caught*>(stack.inlineEntries[index]));
}

std::exception_ptr outOfMemory() noexcept {
    std::exception_ptr made;
    try {
        host::detail::throwOutOfMemory();
    } catch (...) {
        made = std::current_exception();
    }
    return made;
}

std::exception_ptr nativeFailure(const OperationSite& site, std::int32_t line) {
    return std::make_exception_ptr(InternalExceptionProxy(
        FunctionIdProxy(site.file, line, site.function),
        u"An unidentified native exception was thrown by internal Oskera code."_hs));
}

// The rules, applied to the exception being handled.
std::exception_ptr translated(const OperationSite& site, std::int32_t line) {
    try {
        try {
            throw;
        } catch (const ApplicationException& error) {
            return ExceptionProxyConvertor::GenerateAPIException(&error);
        }
    } catch (const host::Exception&) {
        return std::current_exception();
    } catch (...) {
        return nativeFailure(site, line);
    }
}

void push(Caught entry) noexcept {
    CaughtStack& stack = t_caught;
    if (stack.depth < kInlineEntries) {
        new (stack.inlineEntries[stack.depth]) Caught(std::move(entry));
        ++stack.depth;
        return;
    }
    auto* const spilled = new (std::nothrow) Spilled{std::move(entry), stack.spilled, stack.lost};
    if (spilled == nullptr) {
        ++stack.lost; // `entry` ends here, inside the guard: only when memory has run out
        return;
    }
    stack.spilled = spilled;
    stack.lost = 0;
}

Caught pop() noexcept {
    CaughtStack& stack = t_caught;
    if (stack.lost != 0) {
        --stack.lost;
        return Caught{nullptr, outOfMemory()};
    }
    if (Spilled* const spilled = stack.spilled) {
        stack.spilled = spilled->below;
        stack.lost = spilled->lostBelow;
        Caught entry = std::move(spilled->entry);
        delete spilled;
        return entry;
    }
    Caught* const top = inlineEntry(stack, --stack.depth);
    Caught entry = std::move(*top);
    top->~Caught();
    return entry;
}

} // namespace

bool translateCaughtAt(const OperationSite& site, std::int32_t line) noexcept {
    Caught entry{std::current_exception(), nullptr};
    if (entry.caught == nullptr) {
        return false; // a forced unwind: the caller lets it go on
    }
    try {
        entry.raised = translated(site, line);
    } catch (const host::Exception&) {
        entry.raised = std::current_exception();
    } catch (...) {
        entry.raised = outOfMemory();
    }
    push(std::move(entry));
    return true;
}

void raiseCaught() {
    Caught entry = pop();
    entry.caught = nullptr; // ends the caught exception, unless it is the one raised
    std::rethrow_exception(std::move(entry.raised));
}

} // namespace Tavenor::Oskera::Proxy::DB::detail
