// The root object class: counting construction and destruction, the default finaliser.
#include <interfaceapi/host/Object.h>

#include "Counters.h"

namespace host::implementation {

Object::Object() noexcept {
    detail::counters::count(detail::counters::Kind::Created);
}

// Counted here, after every derived destructor has run. An object whose constructor threw,
// or that never reached a handle, counts as disposed.
Object::~Object() {
    detail::counters::count(m_finalized ? detail::counters::Kind::Finalized
                                        : detail::counters::Kind::Disposed);
}

// Only classes that implement IDisposable are disposed through it; they override this.
void Object::Dispose() {}

} // namespace host::implementation
