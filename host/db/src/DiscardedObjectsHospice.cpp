// Slot bookkeeping and emptying of the discarded-objects hospice.
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <interfaceapi/db/DiscardedObjectsHospice.h>
#include <interfaceapi/db/MostlyDeadObject.h>
#include <interfaceapi/host/GC.h>

namespace {

std::int32_t checkedCapacity(std::int32_t capacity) {
    if (capacity < 0) {
        throw std::invalid_argument("DiscardedObjectsHospice: capacity must not be negative");
    }
    return capacity;
}

} // namespace

DiscardedObjectsHospice::DiscardedObjectsHospice(std::int32_t capacity)
    : m_capacity(checkedCapacity(capacity))
    , m_slots(std::make_unique<Slot[]>(static_cast<std::size_t>(capacity)))
    , m_staged(std::make_unique<std::int32_t[]>(
          static_cast<std::size_t>(std::min(capacity, kStagedSlots)))) {
    const auto size = static_cast<std::size_t>(capacity);
    m_free.reserve(size);
    m_occupied.reserve(size);
    m_emptying.reserve(size);
    // Hand out the lowest slots first: pushed in reverse, popped from the back.
    for (std::int32_t index = capacity; index > 0; --index) {
        m_free.push_back(index - 1);
    }
}

DiscardedObjectsHospice::~DiscardedObjectsHospice() {
    // Ended by a finaliser: what the finaliser thread built here goes in first, and the end
    // of its batch no longer publishes into this hospice.
    if (host::GC::IsFinalizerThread()) {
        publishStaged();
        if (m_stagedToPublish) {
            host::detail::cancelFinalizerBatchEnd(&publishAtBatchEnd, this);
        }
    }
    emptyHospice();
}

void* DiscardedObjectsHospice::reserve() noexcept {
    if (m_free.empty()) {
        return nullptr;
    }
    const std::int32_t index = m_free.back();
    m_free.pop_back();
    m_occupied.push_back(index); // within the reserved capacity: no allocation
    return slotAt(index);
}

void* DiscardedObjectsHospice::takeStagedSlots() noexcept {
    if (!host::GC::IsFinalizerThread()) {
        return nullptr;
    }
    // Every slot taken holds a record: take twice as many next time. A finaliser that keeps
    // up finalises a few objects a batch, and taking (and giving back) the full kStagedSlots
    // for each of those would cost more than the locked way.
    if (m_stagedTaken != 0) {
        m_stagedWanted = std::min(2 * m_stagedWanted, kStagedSlots);
    }
    publishStaged();
    if (!m_stagedToPublish) {
        if (!host::detail::callAtFinalizerBatchEnd(&publishAtBatchEnd, this)) {
            return nullptr;
        }
        m_stagedToPublish = true;
    }
    std::int32_t taken = 0;
    {
        CriticalBlock block(m_criticalSection);
        const auto free = static_cast<std::int32_t>(m_free.size());
        taken = std::min({m_stagedWanted, m_capacity, free});
        // The free list's top, lowest slot first, as single reserve()s would hand them out.
        std::reverse_copy(m_free.end() - taken, m_free.end(), m_staged.get());
        m_free.resize(static_cast<std::size_t>(free - taken));
    }
    m_stagedTaken = taken;
    if (taken == 0) {
        return nullptr; // full: addOne's locked way finds no slot either
    }
    return slotAt(m_staged[0]);
}

void DiscardedObjectsHospice::publishStaged() noexcept {
    if (m_stagedTaken == 0) {
        return;
    }
    // Most of the slots taken were not needed: take half as many next time.
    if (2 * m_stagedBuilt < m_stagedTaken) {
        m_stagedWanted = std::max(m_stagedWanted / 2, kFirstStagedSlots);
    }
    std::int32_t* const staged = m_staged.get();
    {
        CriticalBlock block(m_criticalSection);
        // Both within the capacity reserved: no allocation.
        m_occupied.insert(m_occupied.end(), staged, staged + m_stagedBuilt);
        // Unused slots go back lowest last, so that the lowest is handed out first again.
        m_free.insert(m_free.end(), std::make_reverse_iterator(staged + m_stagedTaken),
                      std::make_reverse_iterator(staged + m_stagedBuilt));
        m_count.fetch_add(m_stagedBuilt, std::memory_order_release);
    }
    m_stagedTaken = 0;
    m_stagedBuilt = 0;
}

void DiscardedObjectsHospice::publishAtBatchEnd(void* hospice) noexcept {
    auto& self = *static_cast<DiscardedObjectsHospice*>(hospice);
    self.m_stagedToPublish = false;
    self.publishStaged();
}

std::int32_t DiscardedObjectsHospice::emptyHospice() {
    // Take the current records out under the lock; the swap leaves the hospice with a list
    // that still has the full capacity reserved: the emptying list, lent to one emptying at
    // a time, or (while it is lent) a new one.
    std::vector<std::int32_t> batch;
    bool lent = false;
    {
        CriticalBlock block(m_criticalSection);
        if (!m_emptyingLent) {
            m_emptyingLent = true;
            lent = true;
            batch.swap(m_emptying);
        }
    }
    if (!lent) {
        batch.reserve(static_cast<std::size_t>(m_capacity));
    }
    {
        CriticalBlock block(m_criticalSection);
        batch.swap(m_occupied);
    }
    // The taken slots are neither free nor occupied now, so nobody else touches them.
    Slot* const slots = m_slots.get();
    for (const std::int32_t index : batch) {
        static_cast<MostlyDeadObject*>(static_cast<void*>(slots[index].bytes))->~MostlyDeadObject();
    }
    const auto destroyed = static_cast<std::int32_t>(batch.size());
    CriticalBlock block(m_criticalSection);
    m_free.insert(m_free.end(), batch.begin(), batch.end());
    m_count.fetch_sub(destroyed, std::memory_order_acq_rel);
    if (lent) {
        batch.clear();
        m_emptying.swap(batch);
        m_emptyingLent = false;
    }
    return destroyed;
}
