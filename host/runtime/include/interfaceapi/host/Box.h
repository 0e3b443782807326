// host::Box<T>: a value held by a host object, so that it can travel as a host::Object.
#pragma once

#include <type_traits>
#include <utility>

#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>

namespace host {

namespace implementation {

template <class T>
class Box : public Object {
public:
    /// A box has nothing to finalise: it is destroyed as soon as it is unreachable.
    explicit Box(T value)
        : m_value(std::move(value)) {
        host::GC::SuppressFinalize(*this);
    }

    const T& Value() const noexcept { return m_value; }

private:
    T m_value;
};

} // namespace implementation

/// A value of T as a host object: `host::gcnew<host::Box<T>>(value)`.
template <class T>
class Box : public Handle<implementation::Box<T>> {
    using Base = Handle<implementation::Box<T>>;

public:
    using Base::Base;

    /// The boxed value.
    T Value() const { return this->deref().Value(); }
};

/// A value as a host object: handles stay what they are, other values are boxed.
/// Unbox with `object.as<host::Box<T>>().Value()`.
template <class T>
Object ToObject(const T& value) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return value;
    } else {
        return gcnew<Box<T>>(value);
    }
}

} // namespace host
