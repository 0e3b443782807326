// An array element shaped like the native export classes, recording its construction,
// copies, destruction order and use of its class-level allocation functions.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <interfaceapi/utility/AString.h>

struct ElementLog {
    int live = 0;
    int copies = 0;
    int placementNews = 0;
    int placementDeletes = 0;
    int copiesUntilFailure = 0; // >0: that copy (1 = the next one) throws
    std::vector<int> destroyed; // ids, in destruction order
};

inline ElementLog& elementLog() {
    static ElementLog log;
    return log;
}

struct CopyFailure : std::runtime_error {
    CopyFailure()
        : std::runtime_error("copy failed") {}
};

class TrackedElement {
public:
    explicit TrackedElement(int id = -1)
        : m_id(id)
        , m_name(nameFor(id)) {
        ++elementLog().live;
    }
    TrackedElement(const TrackedElement& other)
        : m_id(copyId(other))
        , m_name(other.m_name) {
        ++elementLog().live;
        ++elementLog().copies;
    }
    TrackedElement& operator=(const TrackedElement&) = default;
    ~TrackedElement() {
        --elementLog().live;
        elementLog().destroyed.push_back(m_id);
    }

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void* operator new(std::size_t, void* slot) noexcept {
        ++elementLog().placementNews;
        return slot;
    }
    static void operator delete(void*, void*) noexcept { ++elementLog().placementDeletes; }

    int id() const { return m_id; }
    const AString& name() const { return m_name; }

private:
    static AString nameFor(int id) { return AString(("element-" + std::to_string(id)).c_str()); }
    static int copyId(const TrackedElement& other) {
        ElementLog& log = elementLog();
        if (log.copiesUntilFailure > 0 && --log.copiesUntilFailure == 0) {
            throw CopyFailure();
        }
        return other.m_id;
    }

    int m_id;
    AString m_name; // heap-backed member: relocation by bytes must keep it intact
};
