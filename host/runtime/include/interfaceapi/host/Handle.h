// host::Handle<Impl, Base>, the typed handle base, and host::gcnew, which makes objects.
#pragma once

#include <concepts>
#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/Object.h>

namespace host {

namespace detail {

template <class Impl>
inline constexpr bool is_object_class_v = std::is_base_of_v<implementation::Object, Impl>;

/// The root object behind a pointer to an object class or to one of its interfaces.
template <class Impl>
implementation::Object* objectOf(Impl* object) noexcept {
    if constexpr (is_object_class_v<Impl>) {
        return object;
    } else {
        return dynamic_cast<implementation::Object*>(object);
    }
}

/// A handle of type From may stand where a handle to ToImpl is wanted: its class or
/// interface derives from ToImpl (a List<T> handle as an IList<T>, a table as an IEnumerable).
template <class From, class ToImpl>
concept ConvertibleHandle =
    HandleType<From> && std::is_convertible_v<typename From::implementation_type*, ToImpl*>;

} // namespace detail

/// Typed handle base. Impl is an object class (derived from implementation::Object) or an
/// interface (an abstract class in host::implementation); Base is the handle this one
/// extends (host::Object, or another handle whose class Impl derives from). It adds no data:
/// the one pointer lives in host::Object and always points at the root object.
///
/// User handle types derive from it, add member functions and write `using Handle::Handle;`
/// (in a template: `using Base = host::Handle<...>; using Base::Base;`), which keeps
/// default, nullptr, copy, move, take_reference and converting construction.
template <class Impl, class Base = Object>
class Handle : public Base {
public:
    /// The object class or interface behind the handle.
    using implementation_type = Impl;

    /// A null handle.
    Handle() noexcept = default;
    /// A null handle.
    Handle(std::nullptr_t) noexcept {}
    /// A handle to an object that exists already, adding a reference.
    Handle(Impl* object, take_reference_t) noexcept
        : Base(detail::ObjectAccess::retain(detail::objectOf(object)), detail::adopt) {}
    /// Takes over a reference the runtime owns already (gcnew, as, try_as); not for user code.
    Handle(implementation::Object* object, detail::adopt_t) noexcept
        : Base(object, detail::adopt) {}

    /// Implicit conversion from any handle whose class or interface derives from Impl.
    template <class Other>
    requires(!std::is_base_of_v<Handle, std::remove_cvref_t<Other>> &&
             detail::ConvertibleHandle<std::remove_cvref_t<Other>, Impl>) Handle(Other&& other)
    noexcept
        : Base(detail::ObjectAccess::share(std::forward<Other>(other)), detail::adopt) {}

    /// The object as Impl, or null for a null handle. Never dereferenced here.
    Impl* get() const noexcept {
        implementation::Object* object = detail::ObjectAccess::pointer(*this);
        if constexpr (detail::is_object_class_v<Impl>) {
            return static_cast<Impl*>(object);
        } else {
            return dynamic_cast<Impl*>(object);
        }
    }

    /// The object for a member call: throws host::NullReferenceException for a null handle.
    Impl& deref() const {
        implementation::Object* object = detail::ObjectAccess::pointer(*this);
        if (object == nullptr) {
            detail::throwNullReference();
        }
        if constexpr (detail::is_object_class_v<Impl>) {
            return *static_cast<Impl*>(object);
        } else {
            Impl* target = dynamic_cast<Impl*>(object);
            if (target == nullptr) {
                detail::throwInvalidCast(typeid(*object), typeid(Impl));
            }
            return *target;
        }
    }
};

namespace detail {

/// Memory for an object of class Impl, from the root's allocation function that its deleting
/// destructor gives it back to; none left raises the host's OutOfMemoryException.
template <class Impl>
void* allocateObject() {
    try {
        if constexpr (alignof(Impl) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            return implementation::Object::operator new(sizeof(Impl),
                                                        std::align_val_t(alignof(Impl)));
        } else {
            return implementation::Object::operator new(sizeof(Impl));
        }
    } catch (const std::bad_alloc&) {
        throwOutOfMemory();
    }
}

template <class Impl>
void freeObject(void* memory) noexcept {
    if constexpr (alignof(Impl) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        implementation::Object::operator delete(memory, sizeof(Impl),
                                                std::align_val_t(alignof(Impl)));
    } else {
        implementation::Object::operator delete(memory, sizeof(Impl));
    }
}

/// Whether Impl allocates through the root's functions, as the collector frees it: a class
/// that declared its own would hide them.
template <class Impl>
constexpr bool usesRootAllocation() {
    void* (*const root)(std::size_t) = &implementation::Object::operator new;
    void* (*const own)(std::size_t) = &Impl::operator new;
    return own == root;
}

} // namespace detail

/// Makes a new object of H's class from args and returns the first handle to it.
/// It always constructs the class: gcnew<H>(otherHandle) passes the handle to the class's
/// constructor (that is how a copying constructor is reached); it never copies a handle.
/// No memory for the object raises the host's OutOfMemoryException. If the constructor
/// throws, the memory is freed and the exception passes on unchanged.
template <class H, class... Args>
requires detail::HandleType<H>
[[nodiscard]] H gcnew(Args&&... args) {
    using Impl = typename H::implementation_type;
    static_assert(detail::is_object_class_v<Impl>,
                  "gcnew needs a handle to an object class, not to an interface");
    static_assert(sizeof(H) == sizeof(implementation::Object*),
                  "a handle type holds the one pointer of host::Object and nothing else");
    static_assert(detail::usesRootAllocation<Impl>(),
                  "object classes use the root object's allocation functions");
    /// Allocation and construction apart, so that only a failed allocation is the runtime's.
    void* const memory = detail::allocateObject<Impl>();
    implementation::Object* object = nullptr;
    try {
        object = ::new (memory) Impl(std::forward<Args>(args)...);
    } catch (...) {
        detail::freeObject<Impl>(memory);
        throw;
    }
    return H(object, detail::adopt);
}

} // namespace host
