// The root object class (host::implementation::Object) and the root handle (host::Object).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/OwnerTag.h>

namespace host {

class Object;
class GC;

/// Explicit tag for making a handle to an object that already exists, adding a reference:
/// `Foo(this, host::take_reference)` inside an object class.
struct take_reference_t {
    /// The tag; spelled host::take_reference.
    explicit take_reference_t() = default;
};
/// The tag value of take_reference_t.
inline constexpr take_reference_t take_reference{};

namespace detail {
// Takes over a reference the caller already owns (gcnew, as, try_as). Not for user code.
struct adopt_t {
    explicit adopt_t() = default;
};
inline constexpr adopt_t adopt{};

struct ObjectAccess;
class Collector;

[[noreturn, gnu::visibility("default")]] void throwNullReference();
[[noreturn, gnu::visibility("default")]] void throwInvalidCast(const std::type_info& from,
                                                               const std::type_info& to);

// Memory for objects, from the runtime's per-thread caches of free blocks in front of the
// global heap. Any thread may free memory that another allocated; `size` is the size that
// was asked for. Allocation throws std::bad_alloc when the heap is exhausted.
[[gnu::visibility("default")]] void* allocateObjectMemory(std::size_t size);
[[gnu::visibility("default")]] void freeObjectMemory(void* memory, std::size_t size) noexcept;
// Gives the calling thread's cached blocks, and the shared ones, back to the heap: until it
// frees some again, every object the thread makes asks the heap. For a thread that is done
// making objects, and for tests that fail the heap's allocations in turn.
[[gnu::visibility("default")]] void trimObjectMemory() noexcept;

} // namespace detail

namespace implementation {

// Root of every object class. Objects are made by host::gcnew and live while a handle
// refers to them; the last handle going away destroys the object at once (finalisation
// suppressed) or queues it for the finaliser thread, which runs Finalize() and then
// destroys it. Interfaces are separate abstract classes that do not derive from Object.
class [[gnu::visibility("default")]] Object {
public:
    // Starts with one reference, which the first handle (made by gcnew) takes over; so a
    // constructor may make and drop handles to `this` without ending the object.
    Object() noexcept;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Every object class allocates through the runtime: objects come and go in large numbers
    // (a proxy per listed key), often ending on another thread than the one that made them,
    // and the runtime's caches serve them in a few instructions where the heap takes
    // many. The deleting destructor passes the dynamic class's size back. Over-aligned
    // classes go to the global heap.
    static void* operator new(std::size_t size) {
        return detail::allocateObjectMemory(size);
    }
    static void operator delete(void* memory, std::size_t size) noexcept {
        detail::freeObjectMemory(memory, size);
    }
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return ::operator new(size, alignment);
    }
    // The global heap needs no size back; the unsized form is declared whether or not the
    // compiler enables sized deallocation (Clang does not by default), so callers' builds
    // need no flag.
    static void operator delete(void* memory, std::size_t, std::align_val_t alignment) noexcept {
        ::operator delete(memory, alignment);
    }

    // The disposable protocol's one member. A class implementing IDisposable overrides it;
    // IDisposable itself declares nothing, so that implementing it costs an object no second
    // vtable pointer. host::IDisposable handles call it here, through the root object.
    virtual void Dispose();

protected:
    // Runs on the finaliser thread once the object is unreachable, unless suppressed.
    // Exceptions are reported and swallowed; the object is destroyed afterwards anyway.
    // Empty and inline, so that an override calling it last ends with what it does itself.
    virtual void Finalize() {}

private:
    friend struct host::detail::ObjectAccess;
    friend class host::detail::Collector;
    friend class host::GC;

    // The header is three words: the vtable pointer, this word (the count, both flags and
    // the owner tag, each its own memory location) and the queue link. 2^31 references to
    // one object are more handles than an address space of them can hold.
    std::atomic<std::int32_t> m_references{1};
    std::atomic<bool> m_finalizeSuppressed{false};
    bool m_finalized = false; // Finalize() has run (set on the finalising thread)
    // The thread this object is biased to, or shared (host/OwnerTag.h): written by its
    // constructor and by the first pin of another thread.
    std::atomic<std::uint16_t> m_ownerTag{detail::ownerTagForNewObject()};
    Object* m_nextPending = nullptr; // finaliser queue link, published by the queue's atomic head
};

static_assert(sizeof(Object) == 3 * sizeof(void*), "the object header is three words");

} // namespace implementation

namespace detail {

struct [[gnu::visibility("default")]] ObjectAccess {
    static implementation::Object* retain(implementation::Object * object) noexcept {
        if (object != nullptr) {
            object->m_references.fetch_add(1, std::memory_order_relaxed);
        }
        return object;
    }
    static void release(implementation::Object * object) noexcept {
        if (object != nullptr &&
            object->m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            unreachable(object);
        }
    }
    // The last reference went: destroy at once or queue for finalisation.
    static void unreachable(implementation::Object * object) noexcept;
    // The object's owner tag (host/OwnerTag.h).
    static std::atomic<std::uint16_t>& ownerTag(implementation::Object & object) noexcept {
        return object.m_ownerTag;
    }

    static implementation::Object* pointer(const host::Object& handle) noexcept;
    // A new reference to the handle's object (lvalue) or the handle's own (rvalue).
    static implementation::Object* share(const host::Object& handle) noexcept;
    static implementation::Object* share(host::Object && handle) noexcept;
};

} // namespace detail

/// The root handle: one pointer, null or one counted reference. Copy adds a reference,
/// move steals it, == is identity. Every handle type derives from it.
class Object {
public:
    /// The class behind the handle: the root object class.
    using implementation_type = implementation::Object;

    /// A null handle.
    Object() noexcept = default;
    /// A null handle.
    Object(std::nullptr_t) noexcept {}
    /// A handle to an object that exists already, adding a reference.
    Object(implementation::Object* object, take_reference_t) noexcept
        : m_object(detail::ObjectAccess::retain(object)) {}
    /// Takes over a reference the runtime owns already (gcnew, as, try_as); not for user code.
    Object(implementation::Object* object, detail::adopt_t) noexcept
        : m_object(object) {}

    /// A second reference to the other handle's object.
    Object(const Object& other) noexcept
        : m_object(detail::ObjectAccess::retain(other.m_object)) {}
    /// Takes the other handle's reference; the other becomes null.
    Object(Object&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)) {}
    /// Refers to the other handle's object, dropping this handle's reference.
    Object& operator=(const Object& other) noexcept {
        Object(other).swap(*this);
        return *this;
    }
    /// Takes the other handle's reference, dropping this one's; the other becomes null.
    Object& operator=(Object&& other) noexcept {
        Object(std::move(other)).swap(*this);
        return *this;
    }
    /// Drops this handle's reference: the handle becomes null.
    Object& operator=(std::nullptr_t) noexcept {
        Object().swap(*this);
        return *this;
    }
    /// Drops the reference; the last one going makes the object unreachable.
    ~Object() { detail::ObjectAccess::release(m_object); }

    /// The object, or null; never dereferenced here.
    implementation::Object* get() const noexcept { return m_object; }
    /// Whether the handle refers to an object.
    explicit operator bool() const noexcept { return m_object != nullptr; }

    /// A handle H to the same object; throws InvalidCastException if the object is not an
    /// H::implementation_type (class or interface). A null handle gives a null H.
    template <class H>
    H as() const;
    /// A handle H to the same object, or a null H if the object is not an
    /// H::implementation_type (class or interface) or the handle is null.
    template <class H>
    H try_as() const& noexcept;
    /// try_as() on a temporary handle, whose reference the result takes over.
    template <class H>
    H try_as() && noexcept;

    /// Identity: whether both handles refer to one object (or both are null).
    friend bool operator==(const Object& left, const Object& right) noexcept {
        return left.m_object == right.m_object;
    }
    /// Whether the handle is null.
    friend bool operator==(const Object& left, std::nullptr_t) noexcept {
        return left.m_object == nullptr;
    }

private:
    friend struct detail::ObjectAccess;

    void swap(Object& other) noexcept { std::swap(m_object, other.m_object); }

    implementation::Object* m_object = nullptr;
};

namespace detail {

inline implementation::Object* ObjectAccess::pointer(const host::Object& handle) noexcept {
    return handle.m_object;
}
inline implementation::Object* ObjectAccess::share(const host::Object& handle) noexcept {
    return retain(handle.m_object);
}
inline implementation::Object* ObjectAccess::share(host::Object&& handle) noexcept {
    return std::exchange(handle.m_object, nullptr);
}

template <class H>
concept HandleType = std::is_base_of_v<host::Object, H> && requires {
    typename H::implementation_type;
};

// Whether a (non-null) object is a Target. A final class has no derived classes, so for one
// that derives from Object without a virtual step, comparing the object's dynamic type is the
// whole test: one comparison of type information, where dynamic_cast walks the class graph
// comparing type names as it goes (the conversions make one such test per proxy they make).
template <class Target>
bool isA(implementation::Object* object) noexcept {
    if constexpr (std::is_final_v<Target> && requires {
                      static_cast<Target*>(static_cast<implementation::Object*>(nullptr));
                  }) {
        return typeid(*object) == typeid(Target);
    } else {
        return dynamic_cast<Target*>(object) != nullptr;
    }
}

} // namespace detail

/// A handle H to the same object, or a null H.
template <class H>
H Object::try_as() const& noexcept {
    static_assert(detail::HandleType<H>, "try_as<H> needs a handle type");
    using Target = typename H::implementation_type;
    if (m_object == nullptr || !detail::isA<Target>(m_object)) {
        return H(nullptr);
    }
    return H(detail::ObjectAccess::retain(m_object), detail::adopt);
}

/// A handle H taking over this handle's reference, or a null H.
template <class H>
H Object::try_as() && noexcept {
    static_assert(detail::HandleType<H>, "try_as<H> needs a handle type");
    using Target = typename H::implementation_type;
    if (m_object == nullptr || !detail::isA<Target>(m_object)) {
        return H(nullptr);
    }
    return H(std::exchange(m_object, nullptr), detail::adopt);
}

template <class H>
H Object::as() const {
    static_assert(detail::HandleType<H>, "as<H> needs a handle type");
    using Target = typename H::implementation_type;
    if (m_object != nullptr && !detail::isA<Target>(m_object)) {
        detail::throwInvalidCast(typeid(*m_object), typeid(Target));
    }
    return H(detail::ObjectAccess::retain(m_object), detail::adopt);
}

/// Throws host::NullReferenceException if the handle is null.
inline void throwIfNull(const Object& handle) {
    if (!handle) {
        detail::throwNullReference();
    }
}

} // namespace host
