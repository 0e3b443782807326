// The hospice's lock: a critical section and the scoped block that holds it.
#pragma once

#include <mutex>

// A non-recursive lock entered and left explicitly; CriticalBlock is the usual way in.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter() { m_mutex.lock(); }
    void leave() noexcept { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

// Holds a critical section for the lifetime of the block.
class CriticalBlock {
public:
    explicit CriticalBlock(CriticalSection& section)
        : m_section(section) {
        m_section.enter();
    }
    ~CriticalBlock() { m_section.leave(); }

    CriticalBlock(const CriticalBlock&) = delete;
    CriticalBlock& operator=(const CriticalBlock&) = delete;

private:
    CriticalSection& m_section;
};
