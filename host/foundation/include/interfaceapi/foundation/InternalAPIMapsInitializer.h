// Registration objects: constructing one adds an entry to the runtime map or the type map.
#pragma once

#include <interfaceapi/foundation/APIUnmanagedBox.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/host/Type.h>
#include <interfaceapi/utility/AObject.h>

// Meant for static objects in the registering library, one per registration; they hold
// nothing once constructed and nothing is unregistered when they are destroyed.
class InternalAPIMapsInitializer {
public:
    // Maps runtimeClass to creator in the runtime map, creating the map if needed. An entry
    // left empty by a failed lookup is filled; an existing creator is replaced.
    // Both arguments must be non-null.
    InternalAPIMapsInitializer(const ARuntimeClass* runtimeClass,
                               InternalAPIObjectRuntimeMap::APIObjectCreator creator);
    // Pairs the boxed type with runtimeClass in the type map, which takes the box over.
    InternalAPIMapsInitializer(APIUnmanagedBox<host::Type> typeBox,
                               const ARuntimeClass* runtimeClass);

    InternalAPIMapsInitializer(const InternalAPIMapsInitializer&) = delete;
    InternalAPIMapsInitializer& operator=(const InternalAPIMapsInitializer&) = delete;
};
