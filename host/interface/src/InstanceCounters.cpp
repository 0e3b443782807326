// Instance counters of the native export classes.
#include <array>
#include <cstddef>

#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/utility/ShardedCounters.h>

#include "NativeCall.h"

namespace {

using interface_diagnostics::kNativeClassCount;
using interface_diagnostics::NativeClass;

// Constructions of class c at 2c, destructions at 2c + 1: both only grow, and live is their
// difference.
constexpr std::size_t kCountsPerClass = 2;
constinit utility_detail::ShardedCounters<static_cast<std::size_t>(kNativeClassCount) *
                                          kCountsPerClass>
    g_counts;

std::size_t constructedAt(NativeClass nativeClass) noexcept {
    return static_cast<std::size_t>(nativeClass) * kCountsPerClass;
}

std::size_t destroyedAt(NativeClass nativeClass) noexcept {
    return constructedAt(nativeClass) + 1;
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
    g_counts.add(constructedAt(nativeClass));
}

void destroyedNative(NativeClass nativeClass) noexcept {
    g_counts.add(destroyedAt(nativeClass));
}

} // namespace interface_detail

namespace interface_diagnostics {

std::int64_t liveInstances(NativeClass nativeClass) noexcept {
    // Destructions first: an object made and ended between the two sums then shows as alive
    // for a moment, never as destroyed twice.
    const std::int64_t destroyed = g_counts.sum(destroyedAt(nativeClass));
    return g_counts.sum(constructedAt(nativeClass)) - destroyed;
}

std::int64_t constructedInstances(NativeClass nativeClass) noexcept {
    return g_counts.sum(constructedAt(nativeClass));
}

std::int64_t totalLiveInstances() noexcept {
    std::int64_t total = 0;
    for (int c = 0; c < kNativeClassCount; ++c) {
        total += liveInstances(static_cast<NativeClass>(c));
    }
    return total;
}

const char* nativeClassName(NativeClass nativeClass) noexcept {
    return kClassNames[static_cast<std::size_t>(nativeClass)];
}

} // namespace interface_diagnostics
