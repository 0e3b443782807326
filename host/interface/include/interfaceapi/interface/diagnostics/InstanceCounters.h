// Instance counters of the native export mapping classes: what the tool's statistics and the
// Python package report, and how tests prove that every object is destroyed exactly once.
#pragma once

#include <cstdint>

#include <interfaceapi/interface/detail/NativeClass.h>

namespace interface_diagnostics {

// One pair of counts per native class. Every constructor of the class (default, value, copy;
// also the copies a table or an array keeps) counts one construction, its destructor one
// destruction. Threads count on shards of their own and a read sums them, so counting costs
// a constructor no cache line shared with other threads.
using interface_detail::kNativeClassCount;
using interface_detail::NativeClass;
using interface_detail::NativeClassOf;

// Objects of the class alive now (constructed and not yet destroyed, on any thread). A
// negative number means some object was destroyed twice.
std::int64_t liveInstances(NativeClass nativeClass) noexcept;
// Objects of the class constructed since the process started.
std::int64_t constructedInstances(NativeClass nativeClass) noexcept;
// Sum of liveInstances over all classes.
std::int64_t totalLiveInstances() noexcept;
// The class name, for messages.
const char* nativeClassName(NativeClass nativeClass) noexcept;

template <class T>
std::int64_t liveInstances() noexcept {
    return liveInstances(NativeClassOf<T>::value);
}

template <class T>
std::int64_t constructedInstances() noexcept {
    return constructedInstances(NativeClassOf<T>::value);
}

} // namespace interface_diagnostics
