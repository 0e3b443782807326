// What the host runtime and the hospice did while the tool ran, and whether it all balances.
#pragma once

#include <cstdint>
#include <cstdio>

class OskeraApplication;

namespace exportmap {

// Room for what the finaliser thread hands over between two emptyings (see
// kHousekeepingInterval).
inline constexpr std::int32_t kHospiceCapacity = 4096;

class RuntimeStatistics {
public:
    // Counts from here on: objects the libraries made when they were loaded are not the
    // tool's.
    RuntimeStatistics();

    void attach(OskeraApplication& application) noexcept { m_application = &application; }
    void detach() noexcept { m_application = nullptr; }

    // Waits until the finaliser thread has nothing left and empties the hospice, again and
    // again while emptying it releases more (a native destructor may drop host objects).
    void settle();

    // Every object made was disposed or finalised, none is pending, the hospice is empty and
    // no native object outlived its proxy.
    bool balanced() const;
    void print(std::FILE* out) const;

private:
    struct Counts {
        std::int64_t created = 0;
        std::int64_t disposed = 0;
        std::int64_t finalized = 0;
        std::int64_t pending = 0;
        std::int64_t nativeAlive = 0;
    };
    static Counts now();
    Counts sinceStart() const;

    Counts m_start;
    OskeraApplication* m_application = nullptr;
    std::int64_t m_recordsEmptied = 0;
};

} // namespace exportmap
