/*
 * Compares the runtime's process-wide counters with a snapshot taken at construction. settle()
 * should run before balanced() or print(), since objects still waiting for the finaliser count as
 * an imbalance. The hospice is consulted only while an application is attached; without one it
 * counts as empty.
 */
#include "RuntimeStatistics.h"

#include <fmt/core.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

#include "StandardOutput.h"

namespace exportmap {

RuntimeStatistics::RuntimeStatistics()
    : m_start(now()) {}

RuntimeStatistics::Counts RuntimeStatistics::now() {
    Counts counts;
    counts.created = host::GC::ObjectsCreated();
    counts.disposed = host::GC::ObjectsDisposed();
    counts.finalized = host::GC::ObjectsFinalized();
    counts.pending = host::GC::ObjectsPending();
    for (int c = 0; c < interface_diagnostics::kNativeClassCount; ++c) {
        counts.nativeAlive += interface_diagnostics::liveInstances(
            static_cast<interface_diagnostics::NativeClass>(c));
    }
    return counts;
}

RuntimeStatistics::Counts RuntimeStatistics::sinceStart() const {
    const Counts end = now();
    // Pending is taken as it stands, not as a difference: whatever still waits matters, whenever
    // it was made.
    return {end.created - m_start.created, end.disposed - m_start.disposed,
            end.finalized - m_start.finalized, end.pending, end.nativeAlive - m_start.nativeAlive};
}

void RuntimeStatistics::settle() {
    // Each round empties what the previous one let through; a handful always suffices, and
    // the bound keeps a fault from turning into a hang.
    for (int round = 0; round < 16; ++round) {
        // Waiting comes first, so that records the finaliser hands over are in the hospice when it
        // is emptied.
        host::GC::WaitForPendingFinalizers();
        const std::int32_t emptied =
            m_application ? m_application->getDiscardedObjectsHospice().emptyHospice() : 0;
        m_recordsEmptied += emptied;
        // Both must hold in one round, because emptying records can itself queue new objects.
        if (emptied == 0 && host::GC::ObjectsPending() == 0) {
            return;
        }
    }
}

bool RuntimeStatistics::balanced() const {
    const Counts c = sinceStart();
    const std::int32_t held =
        m_application ? m_application->getDiscardedObjectsHospice().count() : 0;
    // For example, 10 created balance with 7 disposed and 3 finalised, provided nothing is
    // pending, held or natively alive.
    return c.created == c.disposed + c.finalized && c.pending == 0 && held == 0 &&
           c.nativeAlive == 0;
}

void RuntimeStatistics::print(std::FILE* out) const {
    const Counts c = sinceStart();
    const std::int32_t held =
        m_application ? m_application->getDiscardedObjectsHospice().count() : 0;
    printUnchecked(
        out,
        "exportmap: host objects (proxies and lists): {} created, {} disposed, {} finalised, "
        "{} pending\n",
        c.created, c.disposed, c.finalized, c.pending);
    // The placed figure is derived: 40 emptied by settle() and 2 still held give 42.
    printUnchecked(out, "exportmap: hospice: {} records placed, {} emptied, {} held\n",
                   m_recordsEmptied + held, m_recordsEmptied, held);
    printUnchecked(out, "exportmap: native objects still alive: {}\n", c.nativeAlive);
    if (balanced()) {
        printUnchecked(out, "exportmap: every count balances: created = disposed + finalised, "
                            "nothing pending, the hospice empty, no native object left\n");
    } else {
        printUnchecked(out, "exportmap: error: the counts do not balance\n");
    }
}

} // namespace exportmap
