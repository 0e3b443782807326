// The process-wide map pairing a host type with the native runtime class it stands for.
#pragma once

#include <cstdint>

#include <interfaceapi/foundation/APIUnmanagedBox.h>
#include <interfaceapi/host/Type.h>
#include <interfaceapi/utility/AObject.h>

// Filled by registrations at load and read by anyone; guarded by its own lock. Each pair
// keeps its type object reachable through the box it was registered with. The boxes are
// released at process exit, which is safe at any point of the runtime's shutdown because
// type objects are never destroyed.
class InternalAPITypeMap {
public:
    InternalAPITypeMap() = delete;

    // Takes the box over. A second pair for the same runtime class replaces the first.
    static void add(APIUnmanagedBox<host::Type> typeBox, const ARuntimeClass* runtimeClass);

    // The type paired with runtimeClass, or a null handle.
    static host::Type find(const ARuntimeClass* runtimeClass);
    // The runtime class paired with type (the first one registered), or null.
    static const ARuntimeClass* findRuntimeClass(const host::Type& type);
    static std::int32_t count();
};
