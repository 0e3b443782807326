// Slot bookkeeping and emptying of the discarded-objects hospice.
#include <db/DiscardedObjectsHospice.h>
#include <db/MostlyDeadObject.h>
#include <stdexcept>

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
    , m_slots(std::make_unique<Slot[]>(static_cast<std::size_t>(capacity))) {
    const auto size = static_cast<std::size_t>(capacity);
    m_free.reserve(size);
    m_occupied.reserve(size);
    // Hand out the lowest slots first: pushed in reverse, popped from the back.
    for (std::int32_t index = capacity; index > 0; --index) {
        m_free.push_back(index - 1);
    }
}

DiscardedObjectsHospice::~DiscardedObjectsHospice() {
    emptyHospice();
}

void* DiscardedObjectsHospice::slotAt(std::int32_t index) const noexcept {
    return m_slots[static_cast<std::size_t>(index)].bytes;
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

std::int32_t DiscardedObjectsHospice::emptyHospice() {
    // Take the current records out under the lock; the swap leaves the hospice with a list
    // that still has the full capacity reserved.
    std::vector<std::int32_t> batch;
    batch.reserve(static_cast<std::size_t>(m_capacity));
    {
        CriticalBlock block(m_criticalSection);
        batch.swap(m_occupied);
    }
    // The taken slots are neither free nor occupied now, so nobody else touches them.
    for (const std::int32_t index : batch) {
        static_cast<MostlyDeadObject*>(slotAt(index))->~MostlyDeadObject();
    }
    const auto destroyed = static_cast<std::int32_t>(batch.size());
    CriticalBlock block(m_criticalSection);
    m_free.insert(m_free.end(), batch.begin(), batch.end());
    m_count.fetch_sub(destroyed, std::memory_order_acq_rel);
    return destroyed;
}
