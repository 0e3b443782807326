// The two registrations behind InternalAPIMapsInitializer.
#include <utility>

#include <interfaceapi/foundation/InternalAPIMapsInitializer.h>
#include <interfaceapi/foundation/InternalAPITypeMap.h>
#include <interfaceapi/utility/Debug.h>

InternalAPIMapsInitializer::InternalAPIMapsInitializer(
    const ARuntimeClass* runtimeClass, InternalAPIObjectRuntimeMap::APIObjectCreator creator) {
    dbgAssert(runtimeClass != nullptr, "a creator is registered under a runtime class");
    dbgAssert(creator != nullptr, "a registered creator is not empty");
    // A plain insert would keep an entry that already exists, so the empty one left by a failed
    // lookup would never receive its creator. No lock is taken here, so registrations must not
    // overlap with each other or with lookups that miss.
    InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap().insert_or_assign(runtimeClass, creator);
}

// The box arrives by value and is moved on, so the reference it holds passes to the type map.
InternalAPIMapsInitializer::InternalAPIMapsInitializer(APIUnmanagedBox<host::Type> typeBox,
                                                       const ARuntimeClass* runtimeClass) {
    dbgAssert(runtimeClass != nullptr, "a type is paired with a runtime class");
    InternalAPITypeMap::add(std::move(typeBox), runtimeClass);
}
