// host::Exception, the runtime's exception classes and the helpers that throw them.
#include "Demangle.h"
#include "OutOfMemory.h"

#include <exception>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/StringBuilder.h>
#include <new>
#include <string>
#include <typeinfo>

namespace host {

using namespace literals;

Exception::Exception(String message) noexcept
    : m_message(std::move(message)) {}
Exception::~Exception() = default;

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
    alignas(std::exception_ptr) static unsigned char storage[sizeof(std::exception_ptr)];
    static const std::exception_ptr* const instance =
        new (storage) std::exception_ptr(std::make_exception_ptr(OutOfMemoryException()));
    return *instance;
}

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
