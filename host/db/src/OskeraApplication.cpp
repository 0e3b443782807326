// Publication of the one application and its orderly shutdown against the finaliser thread.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/host/GC.h>

namespace {

void waitForFinalizers() {
    if (!host::GC::IsFinalizerThread()) {
        host::GC::WaitForPendingFinalizers();
    }
}

// Orders emptyCurrentHospice's look at the application against its unpublishing, and wakes
// a destructor waiting for emptyings. Never destroyed: an emptying may run during static
// destruction.
struct EmptyingSync {
    std::mutex lock;
    std::condition_variable finished;
};

EmptyingSync& emptyingSync() {
    static EmptyingSync& sync = *new EmptyingSync;
    return sync;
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
    {
        // Unpublished under the lock, so no emptying is between finding this application and
        // counting itself; then only those already counted are waited for, and new
        // applications' emptyings cannot keep this one waiting.
        EmptyingSync& sync = emptyingSync();
        std::unique_lock<std::mutex> block(sync.lock);
        s_current.store(nullptr, std::memory_order_release);
        sync.finished.wait(block, [this] { return m_emptyingsInFlight == 0; });
    }
    waitForFinalizers();
    m_hospice.emptyHospice();
}

std::int32_t OskeraApplication::emptyCurrentHospice() {
    EmptyingSync& sync = emptyingSync();
    OskeraApplication* application = nullptr;
    {
        std::lock_guard<std::mutex> block(sync.lock);
        application = s_current.load(std::memory_order_acquire);
        if (application == nullptr) {
            return 0;
        }
        ++application->m_emptyingsInFlight;
    }
    // Counted down however the emptying ends (its list may fail to allocate), under the lock,
    // so the destructor cannot free the application between the count and the notification.
    struct Leave {
        EmptyingSync& sync;
        OskeraApplication& application;
        ~Leave() {
            std::lock_guard<std::mutex> block(sync.lock);
            if (--application.m_emptyingsInFlight == 0) {
                sync.finished.notify_all();
            }
        }
    } leave{sync, *application};
    return application->m_hospice.emptyHospice();
}
