// A record type and a definition of DiscardedObjectsHospice::addOne for exercising the hospice
// here; the system library has its own of both.
#pragma once

#include <interfaceapi/db/CriticalSection.h>
#include <interfaceapi/db/DiscardedObjectsHospice.h>
#include <interfaceapi/db/MostlyDeadObject.h>

// Owns one discarded object and destroys it with the record.
template <class T>
class TestMostlyDeadType final : public MostlyDeadObject {
public:
    explicit TestMostlyDeadType(T* object) noexcept
        : m_object(object) {}
    ~TestMostlyDeadType() override { delete m_object; }

private:
    T* m_object;
};

// Places the record under the lock, allocating nothing; destroys the object at once,
// outside the lock, when the hospice is full.
template <class T>
void DiscardedObjectsHospice::addOne(T* pMostlyDead) {
    static_assert(sizeof(TestMostlyDeadType<T>) <= kRecordSize);
    static_assert(alignof(TestMostlyDeadType<T>) <= kRecordAlign);
    if (pMostlyDead == nullptr) {
        return;
    }
    {
        CriticalBlock block(criticalSection());
        if (void* storage = reserve()) {
            new (storage) TestMostlyDeadType<T>(pMostlyDead);
            ++m_count;
            pMostlyDead = nullptr;
        }
    }
    delete pMostlyDead;
}
