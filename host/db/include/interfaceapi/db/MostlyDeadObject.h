// Base of every hospice record: a discarded native object waiting to be destroyed.
#pragma once

#include <cstddef>

// A record lives in storage the hospice reserved and never frees that storage itself:
// records are built with placement new only, and the deallocation functions do nothing,
// so destroying a record (through its virtual destructor) leaves the slot to the hospice.
class MostlyDeadObject {
public:
    // Inline and empty, so that a record's destructor is its own body alone: emptying the
    // hospice runs one per record.
    virtual ~MostlyDeadObject() = 0;

    MostlyDeadObject(const MostlyDeadObject&) = delete;
    MostlyDeadObject& operator=(const MostlyDeadObject&) = delete;

    static void* operator new(std::size_t, void* storage) noexcept { return storage; }
    static void operator delete(void*, void*) noexcept {}
    static void operator delete(void*) noexcept {}
    static void operator delete(void*, std::size_t) noexcept {}

protected:
    MostlyDeadObject() = default;
};

inline MostlyDeadObject::~MostlyDeadObject() = default;
