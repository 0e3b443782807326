// The enumerable and enumerator protocols, generic (T) and non-generic (<>, i.e. <void>).
#pragma once

#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/IDisposable.h>

namespace host {

// Handles. host::IEnumerator<T> walks values of T; host::IEnumerator<> (T = void) is the
// non-generic protocol, whose items are host::Object. Likewise host::IEnumerable.
template <class T = void>
class IEnumerator;
template <class T = void>
class IEnumerable;

namespace implementation {

template <class T = void>
class IEnumerator;
template <class T = void>
class IEnumerable;

// Non-generic enumerator: items are host objects (values come boxed, see host::Box).
template <>
class [[gnu::visibility("default")]] IEnumerator<void> {
public:
    virtual ~IEnumerator();
    virtual bool MoveNext() = 0;
    virtual host::Object CurrentObject() = 0;
    virtual void Reset() = 0;
};

// Generic enumerator: includes the non-generic protocol and the disposable one.
// Protocol: MoveNext() before each item, Current() while it returned true, Dispose() at
// the end; Reset() returns to before the first item.
template <class T>
class IEnumerator : public virtual IEnumerator<void>, public virtual IDisposable {
public:
    virtual T Current() = 0;
    // Dispose() is the disposable protocol's: Object::Dispose(), which the implementing
    // class overrides, reached through the root object (see IDisposable).
};

// Non-generic enumerable. The member is GetBasicIEnumerator, not GetEnumerator, so that
// one class can implement both protocols (C++ cannot overload on the return type).
template <>
class [[gnu::visibility("default")]] IEnumerable<void> {
public:
    virtual ~IEnumerable();
    virtual host::IEnumerator<> GetBasicIEnumerator() = 0;
};

// Generic enumerable: includes the non-generic protocol.
template <class T>
class IEnumerable : public virtual IEnumerable<void> {
public:
    virtual host::IEnumerator<T> GetEnumerator() = 0;
};

} // namespace implementation

template <>
class IEnumerator<void> : public Handle<implementation::IEnumerator<void>> {
public:
    using Handle::Handle;

    bool MoveNext() const { return deref().MoveNext(); }
    Object CurrentObject() const { return deref().CurrentObject(); }
    void Reset() const { deref().Reset(); }
};

template <class T>
class IEnumerator : public Handle<implementation::IEnumerator<T>> {
    using Base = Handle<implementation::IEnumerator<T>>;

public:
    using Base::Base;

    bool MoveNext() const { return this->deref().MoveNext(); }
    T Current() const { return this->deref().Current(); }
    Object CurrentObject() const { return this->deref().CurrentObject(); }
    void Reset() const { this->deref().Reset(); }
    void Dispose() const {
        (void)this->deref(); // the null check
        detail::ObjectAccess::pointer(*this)->Dispose();
    }
};

template <>
class IEnumerable<void> : public Handle<implementation::IEnumerable<void>> {
public:
    using Handle::Handle;

    IEnumerator<> GetBasicIEnumerator() const { return deref().GetBasicIEnumerator(); }
};

template <class T>
class IEnumerable : public Handle<implementation::IEnumerable<T>> {
    using Base = Handle<implementation::IEnumerable<T>>;

public:
    using Base::Base;

    IEnumerator<T> GetEnumerator() const { return this->deref().GetEnumerator(); }
    IEnumerator<> GetBasicIEnumerator() const { return this->deref().GetBasicIEnumerator(); }
};

} // namespace host
