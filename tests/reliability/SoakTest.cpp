// Soak: proxies of every family made and dropped for a fixed time, with a new application
// (and so a new hospice) every round. Resident memory must stay bounded; it is printed at
// the start and the end.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>

#include "NativeCensus.h"
#include "ProxyChurn.h"
#include "ResidentMemory.h"
#include "TableChurn.h"

namespace reliability {
namespace {

// Seconds to run: INTERFACEAPI_SOAK_SECONDS, else 20.
int soakSeconds() {
    if (const char* text = std::getenv("INTERFACEAPI_SOAK_SECONDS")) {
        return std::max(1, std::atoi(text));
    }
    return 20;
}

void round(std::uint32_t seed) {
    const OskeraApplication application(512); // small: some finalised objects find it full
    churnValues(500, seed);
    for (int i = 0; i < 50; ++i) {
        const bool dispose = (seed + static_cast<std::uint32_t>(i)) % 2 == 0;
        churnOwnTable<FontTables>(4, dispose);
        churnOwnTable<LinetypeTables>(4, !dispose);
        churnOwnTable<LineweightTables>(4, dispose);
        churnOwnTable<PatternTables>(4, !dispose);
        churnOwnTable<LayerTables>(4, dispose);
    }
    host::GC::WaitForPendingFinalizers();
} // the application empties its hospice as it goes

TEST(Soak, ResidentMemoryStaysBounded) {
    const auto seconds = soakSeconds();
    // Warm-up: the allocator's and the runtime's first growth (arenas, the finaliser's
    // batches, the hospice's slots) is not a leak.
    for (std::uint32_t warmUp = 0; warmUp < 20; ++warmUp) {
        round(warmUp);
    }
    const std::int64_t start = residentKiB();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::uint32_t rounds = 0;
    std::int64_t peak = start;
    while (std::chrono::steady_clock::now() < deadline) {
        round(++rounds);
        peak = std::max(peak, residentKiB());
    }
    const std::int64_t end = residentKiB();
    std::cout << "soak: " << rounds << " rounds in " << seconds << " s; resident memory " << start
              << " KiB at the start, " << end << " KiB at the end, " << peak << " KiB at the peak"
              << std::endl;
    settle();
    EXPECT_EQ(NativeCensus::take().total(), 0) << NativeCensus::take().nonZero();
    // Slack for the allocator's caches. Over thousands of rounds this fails for anything
    // that keeps a few hundred bytes per round; native objects are counted exactly above.
    EXPECT_LE(end, start + 2 * 1024) << "resident memory grew";
}

} // namespace
} // namespace reliability
