// Deferred destruction: the hospice record over a native class and DiscardedObjectsHospice::addOne.
#pragma once

#include <atomic>

#include <interfaceapi/db/CriticalSection.h>
#include <interfaceapi/db/DiscardedObjectsHospice.h>
#include <interfaceapi/db/MostlyDeadObject.h>
#include <interfaceapi/host/GC.h>

namespace Tavenor::Oskera::Proxy::DB::detail {

// A hospice record: holds one discarded native object until the hospice's owner destroys the
// record. Records are built in storage the hospice reserved (MostlyDeadObject's placement
// new) and never free that storage; all records have the same size, whatever T is.
template <class T>
class MostlyDeadType final : public MostlyDeadObject {
public:
    explicit MostlyDeadType(T* pMostlyDead) noexcept
        : m_pMostlyDead(pMostlyDead) {}

    // Native destructors never throw; `delete` picks T's own deallocation function when it
    // has one (keys, infos, modifiers, tables) and the global one otherwise (iterators).
    ~MostlyDeadType() override { delete m_pMostlyDead; }

private:
    T* m_pMostlyDead;
};

} // namespace Tavenor::Oskera::Proxy::DB::detail

// Takes over pMostlyDead, or destroys it at once when the hospice has no storage left. On the
// finaliser thread the record goes into a slot that thread took beforehand, without the lock.
// Elsewhere the lock is held across reserve, the record's construction and the count's
// increment and nothing else: nothing is allocated under it and no native object is
// destroyed under it.
template <class T>
inline void DiscardedObjectsHospice::addOne(T* pMostlyDead) {
    using Record = Tavenor::Oskera::Proxy::DB::detail::MostlyDeadType<T>;
    static_assert(sizeof(Record) <= kRecordSize && alignof(Record) <= kRecordAlign,
                  "a hospice record must fit the hospice's slots");
    if (pMostlyDead == nullptr) {
        return;
    }
    // The finaliser thread's slots taken beforehand: no call, no lock.
    if (host::GC::IsFinalizerThread() && m_stagedBuilt < m_stagedTaken) [[likely]] {
        new (slotAt(m_staged[static_cast<std::size_t>(m_stagedBuilt)])) Record(pMostlyDead);
        built(); // published with the finaliser's batch
        return;
    }
    addOneSlowly(pMostlyDead);
}

// Out of line, so that the way above needs no frame: slots taken now, or the lock.
template <class T>
[[gnu::noinline]] void DiscardedObjectsHospice::addOneSlowly(T* pMostlyDead) {
    using Record = Tavenor::Oskera::Proxy::DB::detail::MostlyDeadType<T>;
    if (void* storage = takeStagedSlots()) {
        new (storage) Record(pMostlyDead);
        built();
        return;
    }
    {
        CriticalBlock block(m_criticalSection);
        if (void* storage = reserve()) {
            new (storage) Record(pMostlyDead);
            m_count.fetch_add(1, std::memory_order_release);
            pMostlyDead = nullptr; // the record owns it now
        }
    }
    delete pMostlyDead; // no storage: destroyed here, on the calling thread, outside the lock
}
