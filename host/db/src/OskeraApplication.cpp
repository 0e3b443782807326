// Publication of the one application and its orderly shutdown against the finaliser thread.
#include <atomic>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/host/GC.h>

namespace {

constinit std::atomic<OskeraApplication*> s_application{nullptr};

void waitForFinalizers() {
    if (!host::GC::IsFinalizerThread()) {
        host::GC::WaitForPendingFinalizers();
    }
}

} // namespace

OskeraApplication::OskeraApplication(std::int32_t hospiceCapacity)
    : m_hospice(hospiceCapacity) {
    OskeraApplication* none = nullptr;
    if (!s_application.compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
        throw ApplicationException("An OskeraApplication exists already.");
    }
}

OskeraApplication::~OskeraApplication() {
    waitForFinalizers();
    s_application.store(nullptr, std::memory_order_release);
    waitForFinalizers();
    m_hospice.emptyHospice();
}

OskeraApplication* OskeraApplication::getApplication_() noexcept {
    return s_application.load(std::memory_order_acquire);
}
