// The application object: at most one per process at a time, owner of the hospice.
#pragma once

#include <atomic>
#include <cstdint>

#include <interfaceapi/db/DiscardedObjectsHospice.h>

/// Constructing one publishes it (getApplication_), destroying it unpublishes it. The
/// application empties its hospice when told to (getDiscardedObjectsHospice().emptyHospice())
/// and once more when it is destroyed.
///
/// Destruction is safe while the finaliser thread is placing records: the destructor waits
/// for pending finalisers while still published, so their records land in the hospice;
/// unpublishes; waits again, for a finaliser that read the pointer just before; and then
/// empties the hospice. Each wait covers what was pending when it began, so the destructor
/// returns while other threads keep dropping objects. The waits use the host runtime's
/// collector (host::GC, reached through host_foundation's dependency on host_runtime) and are
/// skipped on the finaliser thread itself, where no other finaliser can be running.
///
/// Threads that do not own the application empty its hospice with emptyCurrentHospice: the
/// destructor, once it has unpublished the application, waits for every such emptying that
/// found it, and later ones find the next application or none. The finaliser's way in
/// (getApplication_, then addOne) is covered by the waits above and stays a single load.
class OskeraApplication {
public:
    /// Throws ApplicationException while another application exists, and
    /// std::invalid_argument for a negative capacity.
    explicit OskeraApplication(std::int32_t hospiceCapacity = 1024);
    ~OskeraApplication();
    OskeraApplication(const OskeraApplication&) = delete;
    OskeraApplication& operator=(const OskeraApplication&) = delete;

    /// The current application, or null while there is none.
    static OskeraApplication* getApplication_() noexcept {
        return s_current.load(std::memory_order_acquire);
    }

    /// Empties the hospice of the current application, if there is one, and returns how many
    /// records it destroyed (0 without an application). Safe while another thread destroys
    /// the application; not from a record's destructor that destroys the application itself.
    static std::int32_t emptyCurrentHospice();

    /// The hospice that takes the native objects of finalised proxies.
    DiscardedObjectsHospice& getDiscardedObjectsHospice() noexcept { return m_hospice; }

private:
    // Read inline: every finalised proxy that owns a native object asks for it.
    static std::atomic<OskeraApplication*> s_current;

    DiscardedObjectsHospice m_hospice;
    // emptyCurrentHospice calls that found this application and have not finished; guarded
    // by the lock in OskeraApplication.cpp that also orders them against unpublishing.
    std::int32_t m_emptyingsInFlight = 0;
};
