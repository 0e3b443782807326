// The disposable protocol: implementation::IDisposable and its handle host::IDisposable.
#pragma once

#include <host/Handle.h>

namespace host {

namespace implementation {

// Interfaces are abstract classes that do not derive from Object; object classes derive
// from Object and from the interfaces they implement (`public virtual`, always safe).
class [[gnu::visibility("default")]] IDisposable {
public:
    virtual ~IDisposable();
    virtual void Dispose() = 0;
};

} // namespace implementation

class IDisposable : public Handle<implementation::IDisposable> {
public:
    using Handle::Handle;

    void Dispose() const { deref().Dispose(); }
};

} // namespace host
