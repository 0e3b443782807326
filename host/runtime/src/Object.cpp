// The root object class: counting construction and destruction, the default finaliser.
#include "Counters.h"

#include <host/Object.h>

namespace host::implementation {

Object::Object() noexcept {
    detail::counters::created.fetch_add(1, std::memory_order_relaxed);
}

// Counted here, after every derived destructor has run. An object whose constructor threw,
// or that never reached a handle, counts as disposed.
Object::~Object() {
    auto& counter = m_finalized ? detail::counters::finalized : detail::counters::disposed;
    counter.fetch_add(1, std::memory_order_relaxed);
}

void Object::Finalize() {}

// Only classes that implement IDisposable are disposed through it; they override this.
void Object::Dispose() {}

} // namespace host::implementation
