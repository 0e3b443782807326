// Live-instance counters of the native export classes.
#include "NativeCall.h"

#include <array>
#include <atomic>
#include <interfaceapi/interface/testing/InstanceCounters.h>

namespace {

using interface_testing::kNativeClassCount;
using interface_testing::NativeClass;

// For one class, `live` rises and falls while `constructed` only grows: three constructions and
// one destruction leave 2 and 3.
struct ClassCounts {
    std::atomic<std::int64_t> live{0};
    std::atomic<std::int64_t> constructed{0};
};

std::array<ClassCounts, kNativeClassCount> g_counts;

// The enumerator is used as an index without a range check, so its value must lie below
// kNativeClassCount.
ClassCounts& countsOf(NativeClass nativeClass) noexcept {
    return g_counts[static_cast<std::size_t>(nativeClass)];
}

// Indexed by NativeClass like g_counts, so the order must match the enumerators. A missing name
// still compiles and leaves a null pointer at the end.
constexpr std::array<const char*, kNativeClassCount> kClassNames = {
    "ExportFontKey",         "ExportFontInfo",
    "ExportFontTable",       "ExportFontTableIterator",
    "ExportLinetypeKey",     "ExportLinetypeInfo",
    "ExportLinetypeTable",   "ExportLinetypeTableIterator",
    "ExportLineweightKey",   "ExportLineweightInfo",
    "ExportLineweightTable", "ExportLineweightTableIterator",
    "ExportPatternKey",      "ExportPatternInfo",
    "ExportPatternTable",    "ExportPatternTableIterator",
    "ExportLayerKey",        "ExportLayerInfo",
    "ExportLayerTable",      "ExportLayerTableIterator",
    "LayerModifier",
};

} // namespace

namespace interface_detail {

void constructingNative(NativeClass nativeClass) {
    // A constructor called from outside is a native call; one called while the library
    // serves a call (a copy it keeps or hands out) belongs to that call.
    const NativeCallScope call;
    // Reached only once the call scope has opened: an armed failure throws from there, so a
    // construction it stops changes neither counter.
    ClassCounts& counts = countsOf(nativeClass);
    counts.live.fetch_add(1, std::memory_order_relaxed);
    counts.constructed.fetch_add(1, std::memory_order_relaxed);
}

// Opens no NativeCallScope, so this step is not counted as a call and cannot fire an armed
// failure, whose exception would terminate the program in a noexcept function.
void destroyedNative(NativeClass nativeClass) noexcept {
    countsOf(nativeClass).live.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace interface_detail

namespace interface_testing {

std::int64_t liveInstances(NativeClass nativeClass) noexcept {
    return countsOf(nativeClass).live.load(std::memory_order_relaxed);
}

std::int64_t constructedInstances(NativeClass nativeClass) noexcept {
    return countsOf(nativeClass).constructed.load(std::memory_order_relaxed);
}

// Adds up separate relaxed loads, not one snapshot: objects made or destroyed on other threads
// meanwhile may or may not be included.
std::int64_t totalLiveInstances() noexcept {
    std::int64_t total = 0;
    for (const ClassCounts& counts : g_counts) {
        total += counts.live.load(std::memory_order_relaxed);
    }
    return total;
}

const char* nativeClassName(NativeClass nativeClass) noexcept {
    return kClassNames[static_cast<std::size_t>(nativeClass)];
}

} // namespace interface_testing
