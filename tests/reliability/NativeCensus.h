// The live-instance counters of every native class at one moment, and the settling that
// makes them comparable: finalisers run and the hospice emptied.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace reliability {

class NativeCensus {
public:
    // The counters as they are now.
    static NativeCensus take();

    bool operator==(const NativeCensus&) const = default;
    std::int64_t total() const;
    // The classes whose counts differ from `earlier`, with both counts ("ExportFontKey 3 -> 4").
    std::string differencesFrom(const NativeCensus& earlier) const;
    // The classes with a count other than zero.
    std::string nonZero() const;

private:
    std::array<std::int64_t, 21> m_live{};
};

// Waits for every pending finaliser and then empties the application's hospice (if there is
// an application), so every native object that a dropped proxy owned has been destroyed.
void settle();

} // namespace reliability
