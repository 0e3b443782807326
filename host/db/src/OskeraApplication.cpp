// Publication of the one application and its orderly shutdown against the finaliser thread.
#include <atomic>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/host/GC.h>

namespace {

void waitForFinalizers() {
    if (!host::GC::IsFinalizerThread()) {
        host::GC::WaitForPendingFinalizers();
    }
}

} // namespace

// Constant-initialised, so an application built during another file's static initialisation cannot
// have its pointer overwritten later.
constinit std::atomic<OskeraApplication*> OskeraApplication::s_current{nullptr};

OskeraApplication::OskeraApplication(std::int32_t hospiceCapacity)
    : m_hospice(hospiceCapacity) {
    OskeraApplication* none = nullptr;
    // Succeeds only from null. The throw skips ~OskeraApplication, since construction never
    // finished, so the existing application stays published; only this object's m_hospice is
    // destroyed.
    if (!s_current.compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
        throw ApplicationException("An OskeraApplication exists already.");
    }
}

OskeraApplication::~OskeraApplication() {
    waitForFinalizers();
    s_current.store(nullptr, std::memory_order_release);
    // Without this wait, such a finaliser could still be using m_hospice when it is destroyed
    // after this body.
    waitForFinalizers();
    m_hospice.emptyHospice();
}
