// host::Exception, the runtime's exception classes and the helpers that throw them.
#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/StringBuilder.h>

#include "Demangle.h"
#include "OutOfMemory.h"
#include "Utf.h"

namespace host {

using namespace literals;

namespace detail {

// Gives exceptions their default or composed messages and serves those messages as UTF-8 through
// what(). The conversion is lazy: the first what() makes a reference-counted block, and copies
// taken afterwards share it instead of converting again. A block's text does not change once it is
// published, so readers need no lock. The out-of-memory exception is the exception to this
// laziness: it is built and converted at load, then rethrown each time. The throw helpers at the
// end put the failing values into the message before they throw.
struct Utf8Block {
    std::atomic<int> references;
    std::string text;
};

namespace {

// The source still holds its own reference, so the count cannot reach zero here and relaxed order
// is enough. Null, a text not yet converted, passes through, and the copy later converts for
// itself.
Utf8Block* retained(Utf8Block* block) noexcept {
    if (block != nullptr) {
        block->references.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void release(Utf8Block* block) noexcept {
    // fetch_sub returns the count before the subtraction: with two holders the first release sees
    // 2 and leaves the block, the second sees 1 and deletes it. The acquire-release order makes
    // the other holders' last reads happen before the delete.
    if (block != nullptr && block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete block;
    }
}

} // namespace

const char* const kUnconvertedMessage =
    "The exception's message could not be converted to UTF-8: out of memory.";

Utf8Text::Utf8Text(const Utf8Text& other) noexcept
    : m_block(retained(other.m_block.load(std::memory_order_acquire))) {}

Utf8Text& Utf8Text::operator=(const Utf8Text& other) noexcept {
    // Retain first, release second: on self-assignment a count of 1 goes to 2 and back to 1, where
    // the other order would delete the block still in use.
    Utf8Block* const block = retained(other.m_block.load(std::memory_order_acquire));
    release(m_block.exchange(block, std::memory_order_acq_rel));
    return *this;
}

Utf8Text::~Utf8Text() {
    release(m_block.load(std::memory_order_relaxed));
}

// The pointer stays valid only while some holder keeps the block; assigning over or destroying the
// last one ends it.
const char* Utf8Text::made() const noexcept {
    const Utf8Block* const block = m_block.load(std::memory_order_acquire);
    return block != nullptr ? block->text.c_str() : nullptr;
}

// The argument matters only until a block exists; afterwards the stored text is returned whatever
// is passed.
const char* Utf8Text::get(std::u16string_view text) const noexcept {
    if (const char* const before = made()) {
        return before;
    }
    Utf8Block* fresh = nullptr;
    try {
        // The count starts at 1, the reference of this object itself. A failure stores nothing, so
        // the next call tries again.
        fresh = new Utf8Block{{1}, utf16ToUtf8(text)};
    } catch (...) {
        return nullptr; // only std::bad_alloc can come from the two allocations
    }
    Utf8Block* expected = nullptr;
    // Only null is replaced, so racing callers all return the same text. On failure the winner's
    // block lands in expected, and the acquire order makes its text readable. The loser's block
    // was never published, so it is deleted without counting.
    if (!m_block.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
        delete fresh; // another thread's conversion came first
        return expected->text.c_str();
    }
    return fresh->text.c_str();
}

} // namespace detail

Exception::Exception(String message) noexcept
    : m_message(std::move(message)) {}
Exception::~Exception() = default;

const char* Exception::what() const noexcept {
    const char* const text = m_what.get(m_message.View());
    return text != nullptr ? text : detail::kUnconvertedMessage;
}

NullReferenceException::NullReferenceException() noexcept
    : Exception(u"Object reference not set to an instance of an object."_hs) {}
NullReferenceException::~NullReferenceException() = default;

InvalidCastException::InvalidCastException() noexcept
    : Exception(u"Specified cast is not valid."_hs) {}
InvalidCastException::~InvalidCastException() = default;

ArgumentOutOfRangeException::ArgumentOutOfRangeException() noexcept
    : Exception(u"Specified argument was out of the range of valid values."_hs) {}
ArgumentOutOfRangeException::~ArgumentOutOfRangeException() = default;

InvalidOperationException::InvalidOperationException() noexcept
    : Exception(u"Operation is not valid due to the current state of the object."_hs) {}
InvalidOperationException::~InvalidOperationException() = default;

OutOfMemoryException::OutOfMemoryException() noexcept
    : Exception(u"Insufficient memory to continue: the host runtime could not allocate."_hs) {}
OutOfMemoryException::~OutOfMemoryException() = default;

namespace {

// The one instance, made in static storage when the library loads and never destroyed, so
// that it can be raised during static destruction too.
const std::exception_ptr& outOfMemory() noexcept {
    // Raw storage has no destructor to run at exit, so the reference held in it keeps the
    // exception alive.
    alignas(std::exception_ptr) static unsigned char storage[sizeof(std::exception_ptr)];
    static const std::exception_ptr* const instance = [] {
        auto* const made =
            new (storage) std::exception_ptr(std::make_exception_ptr(OutOfMemoryException()));
        // Its UTF-8 message too is made now: what() must not need memory when there is none.
        try {
            // Rethrowing is how the object inside an exception_ptr is reached; catching by
            // reference lets what() store its text in that object and not in a copy.
            std::rethrow_exception(*made);
        } catch (const OutOfMemoryException& exception) {
            (void)exception.what();
        }
        return made;
    }();
    return *instance;
}

// Forces the construction at load; a first call made earlier by another static initialiser also
// works, since the local static is built on demand.
[[maybe_unused]] const std::exception_ptr& s_outOfMemoryAtLoad = outOfMemory();

} // namespace

namespace detail {

// Rethrowing the stored instance copies nothing: the catch clause receives that very object.
// The C++ runtime's small header for the rethrow comes from its emergency pool when the heap
// is exhausted.
void throwOutOfMemory() {
    std::rethrow_exception(outOfMemory());
}

void throwNullReference() {
    throw NullReferenceException();
}

void throwInvalidCast(const std::type_info& from, const std::type_info& to) {
    throw InvalidCastException(orOutOfMemory([&] {
        return StringBuilder()
            .Append(u"Unable to cast object of type '")
            .AppendUtf8(readableName(from))
            .Append(u"' to type '")
            .AppendUtf8(readableName(to))
            .Append(u"'.")
            .ToString();
    }));
}

// Does no check itself: the caller has already found the index bad. Index 5 with count 3 ends the
// message with "Index: 5, count: 3."
void throwIndexOutOfRange(std::int32_t index, std::int32_t count) {
    throw ArgumentOutOfRangeException(
        StringBuilder()
            .Append(u"Index was out of range. Must be non-negative and less than the size of "
                    u"the collection. Index: ")
            .AppendNumber(index)
            .Append(u", count: ")
            .AppendNumber(count)
            .Append(u".")
            .ToString());
}

void throwNegativeCapacity(std::int32_t capacity) {
    throw ArgumentOutOfRangeException(StringBuilder()
                                          .Append(u"Capacity must be non-negative: ")
                                          .AppendNumber(capacity)
                                          .Append(u".")
                                          .ToString());
}

void throwNoCurrentItem() {
    throw InvalidOperationException(
        u"Enumeration has either not started or has already finished."_hs);
}

} // namespace detail

} // namespace host
