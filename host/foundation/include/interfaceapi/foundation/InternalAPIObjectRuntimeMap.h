// The process-wide registry from native runtime class to the creator of its API object.
#pragma once

#include <map>
#include <utility>

#include <interfaceapi/host/Object.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/Allocators.h>

// One registry per process, shared by every library that registers or looks up creators.
// The map does not exist until first needed: registration or a lookup creates it from
// Allor::AlloType<1>, and it then lives for the process. The registry takes no lock; it is
// written at load and by lookups that miss, which must not overlap on different threads.
class InternalAPIObjectRuntimeMap {
public:
    // Makes a new API object for a native object; `owned` says whether it takes ownership.
    using APIObjectCreator = host::Object (*)(AObject* nativeObject, bool owned);
    using Map =
        std::map<const ARuntimeClass*, APIObjectCreator, std::less<const ARuntimeClass*>,
                 TreeNodeAllocator<std::pair<const ARuntimeClass* const, APIObjectCreator>>>;

    InternalAPIObjectRuntimeMap() = delete;

    // The holder itself: null until the map has been created.
    static Map*& getObjectRuntimeMap() noexcept;
    // The map, created empty first if the holder is null. If creating it fails, its storage
    // is given back, the holder stays null and the failure passes on.
    static Map& ensureObjectRuntimeMap();
    // Where every walk up the runtime class chain ends.
    static const ARuntimeClass* getAObjectRuntimeClass() noexcept;

    // The creator for nativeObject's runtime class or its nearest registered base.
    // Declared here, defined by the system library that owns the lookup's error reporting.
    template <class T>
    static APIObjectCreator getAPIObjectCreator(const T* nativeObject);
};
