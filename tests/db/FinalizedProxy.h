// A host object that, like a proxy, hands its native object to the application's hospice
// when the finaliser thread finalises it.
#pragma once

#include <atomic>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/Handle.h>

#include "Discarded.h"
#include "HospiceRecordForTests.h"

// What became of the native objects of finalised proxies.
struct FinalizationTally {
    std::atomic<int> created{0};
    std::atomic<int> placed{0};    // handed to a hospice
    std::atomic<int> destroyed{0}; // after being placed: by its record, or at once when full
    std::atomic<int> abandoned{0}; // no application: the proxy let go of it
};

namespace implementation {

class FinalizedProxy : public host::implementation::Object {
public:
    explicit FinalizedProxy(FinalizationTally& tally)
        : m_tally(tally)
        , m_native(new Discarded(tally.destroyed)) {
        m_tally.created.fetch_add(1, std::memory_order_relaxed);
    }
    ~FinalizedProxy() override { delete m_native; } // null once finalised

protected:
    void Finalize() override {
        if (OskeraApplication* application = OskeraApplication::getApplication_()) {
            m_tally.placed.fetch_add(1, std::memory_order_relaxed);
            application->getDiscardedObjectsHospice().addOne(m_native);
        } else {
            // Abandoned; the test still frees it so that leak checks stay meaningful.
            m_native->countInto(m_tally.abandoned);
            delete m_native;
        }
        m_native = nullptr;
    }

private:
    FinalizationTally& m_tally;
    Discarded* m_native;
};

} // namespace implementation

class FinalizedProxy : public host::Handle<implementation::FinalizedProxy> {
public:
    using Handle::Handle;
};
