// A host object class for tests that tells when it is destroyed.
#pragma once

#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>

namespace testing_probe {

namespace implementation {

// Destroyed at once when its last handle goes (finalisation suppressed), so a test sees
// exactly when the last reference was released.
class Probe : public host::implementation::Object {
public:
    explicit Probe(int& destroyed)
        : m_destroyed(destroyed) {
        host::GC::SuppressFinalize(*this);
    }
    ~Probe() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

} // namespace implementation

class Probe : public host::Handle<implementation::Probe> {
public:
    using Handle::Handle;
};

} // namespace testing_probe
