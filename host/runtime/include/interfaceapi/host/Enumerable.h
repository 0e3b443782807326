// The enumerable and enumerator protocols, generic (T) and non-generic (<>, i.e. <void>).
#pragma once

#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/IDisposable.h>

namespace host {

/// Handles. host::IEnumerator<T> walks values of T; host::IEnumerator<> (T = void) is the
/// non-generic protocol, whose items are host::Object. Likewise host::IEnumerable.
template <class T = void>
class IEnumerator;
template <class T = void>
class IEnumerable;

/// @cond implementation
// The interfaces that object classes implement; the API reference leaves them out.
namespace implementation {

template <class T = void>
class IEnumerator;
template <class T = void>
class IEnumerable;

/// Non-generic enumerator: items are host objects (values come boxed, see host::Box).
template <>
class [[gnu::visibility("default")]] IEnumerator<void> {
public:
    virtual ~IEnumerator();
    virtual bool MoveNext() = 0;
    virtual host::Object CurrentObject() = 0;
    virtual void Reset() = 0;
};

/// Generic enumerator: includes the non-generic protocol and the disposable one.
/// Protocol: MoveNext() before each item, Current() while it returned true, Dispose() at
/// the end; Reset() returns to before the first item.
template <class T>
class IEnumerator : public virtual IEnumerator<void>, public virtual IDisposable {
public:
    virtual T Current() = 0;
    // Dispose() is the disposable protocol's: Object::Dispose(), which the implementing
    // class overrides, reached through the root object (see IDisposable).
};

/// Non-generic enumerable. The member is GetBasicIEnumerator, not GetEnumerator, so that
/// one class can implement both protocols (C++ cannot overload on the return type).
template <>
class [[gnu::visibility("default")]] IEnumerable<void> {
public:
    virtual ~IEnumerable();
    virtual host::IEnumerator<> GetBasicIEnumerator() = 0;
};

/// Generic enumerable: includes the non-generic protocol.
template <class T>
class IEnumerable : public virtual IEnumerable<void> {
public:
    virtual host::IEnumerator<T> GetEnumerator() = 0;
};

} // namespace implementation
/// @endcond

/// The non-generic enumerator: walks host objects (values come boxed, see host::Box).
template <>
class IEnumerator<void> : public Handle<implementation::IEnumerator<void>> {
public:
    using Handle::Handle;

    /// Moves to the next item; false once there is none.
    bool MoveNext() const { return deref().MoveNext(); }
    /// The current item as a host object.
    Object CurrentObject() const { return deref().CurrentObject(); }
    /// Goes back to before the first item.
    void Reset() const { deref().Reset(); }
};

/// An enumerator of values of T: MoveNext() before each item, Current() while it returned
/// true, Dispose() at the end.
template <class T>
class IEnumerator : public Handle<implementation::IEnumerator<T>> {
    using Base = Handle<implementation::IEnumerator<T>>;

public:
    using Base::Base;

    /// Moves to the next item; false once there is none.
    bool MoveNext() const { return this->deref().MoveNext(); }
    /// The current item.
    T Current() const { return this->deref().Current(); }
    /// The current item as a host object (boxed if it is not a handle).
    Object CurrentObject() const { return this->deref().CurrentObject(); }
    /// Goes back to before the first item.
    void Reset() const { this->deref().Reset(); }
    /// Ends the walk and releases what the enumerator holds.
    void Dispose() const {
        (void)this->deref(); // the null check
        detail::ObjectAccess::pointer(*this)->Dispose();
    }
};

/// The non-generic enumerable.
template <>
class IEnumerable<void> : public Handle<implementation::IEnumerable<void>> {
public:
    using Handle::Handle;

    /// A new enumerator, before the first item, of the non-generic protocol.
    IEnumerator<> GetBasicIEnumerator() const { return deref().GetBasicIEnumerator(); }
};

/// An enumerable of values of T; an input range (see host::begin).
template <class T>
class IEnumerable : public Handle<implementation::IEnumerable<T>> {
    using Base = Handle<implementation::IEnumerable<T>>;

public:
    using Base::Base;

    /// A new enumerator, before the first item.
    IEnumerator<T> GetEnumerator() const { return this->deref().GetEnumerator(); }
    /// A new enumerator, before the first item, of the non-generic protocol.
    IEnumerator<> GetBasicIEnumerator() const { return this->deref().GetBasicIEnumerator(); }
};

} // namespace host
