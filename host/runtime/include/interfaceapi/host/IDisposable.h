// The disposable protocol: implementation::IDisposable and its handle host::IDisposable.
#pragma once

#include <interfaceapi/host/Handle.h>

namespace host {

namespace implementation {

/// Interfaces are abstract classes that do not derive from Object; object classes derive
/// from Object and from the interfaces they implement (`public virtual`, always safe).
///
/// The disposable protocol is the one interface without members of its own: every proxy
/// implements it, and a polymorphic base would cost each of them a second vtable pointer.
/// Its member is Object::Dispose(), virtual in every object, which a class implementing the
/// protocol overrides; deriving from this class is what makes it disposable (as<IDisposable>
/// and the conversion to host::IDisposable find it). Handles of interfaces that include the
/// protocol (host::IEnumerator<T>) call it the same way, through the root object.
class IDisposable {
protected:
    IDisposable() noexcept = default;
    IDisposable(const IDisposable&) noexcept = default;
    IDisposable& operator=(const IDisposable&) noexcept = default;
    ~IDisposable() = default;
};

} // namespace implementation

/// A handle to any disposable object, every proxy among them.
class IDisposable : public Handle<implementation::IDisposable> {
public:
    using Handle::Handle;

    /// Releases what the object holds now; see the object's own Dispose.
    void Dispose() const {
        (void)deref(); // the null check
        detail::ObjectAccess::pointer(*this)->Dispose();
    }
};

} // namespace host
