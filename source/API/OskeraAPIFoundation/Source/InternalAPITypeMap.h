// The creator lookup: finds the creator of a native object's proxy by its runtime class.
#pragma once

#include <type_traits>

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/AString.h>

#include "API/OskeraAPIFoundation/Source/APIAStringProxyTypeConverter.h"

namespace Tavenor::Oskera::Proxy::DB::detail {

inline host::String creatorLookupUnit() noexcept {
    using namespace host::literals;
    return u"Source\\API\\OskeraAPIFoundation\\Source\\InternalAPITypeMap"_hs;
}

inline host::String creatorLookupFunction() noexcept {
    using namespace host::literals;
    return u"InternalAPIObjectRuntimeMap::getAPIObjectCreator"_hs;
}

// "Error converting native object to API. No match found for <name> or any of its parents."
inline host::String noCreatorMessage(const ARuntimeClass& runtimeClass) {
    const host::String name = APIAStringProxyTypeConverter::NativeToManaged(
        AString(runtimeClass.getClassPersistentName()));
    return host::String::Concat({u"Error converting native object to API. No match found for ",
                                 name.View(), u" or any of its parents."});
}

// Calls a creator found by the lookup over an object the new proxy is to own, and keeps
// the result only if it is a Proxy (or derived from it); anything else gives null.
template <class Proxy>
Proxy createProxy(InternalAPIObjectRuntimeMap::APIObjectCreator creator, AObject* object) {
    return creator(object, true).template try_as<Proxy>();
}

} // namespace Tavenor::Oskera::Proxy::DB::detail

// Walks from the object's own runtime class towards the AObject runtime class and returns
// the first creator it finds. Every class visited without a creator is left in the map with
// an empty one (the map only grows), so a lookup writes the registry: lookups must not run
// alongside registrations on other threads. Errors are InternalExceptionProxy; the no-match
// error names the object's own class, not the last class visited.
template <class T>
InternalAPIObjectRuntimeMap::APIObjectCreator
InternalAPIObjectRuntimeMap::getAPIObjectCreator(const T* nativeObject) {
    static_assert(std::is_base_of_v<AObject, T>, "the lookup needs an object with a runtime class");
    using namespace host::literals;
    using namespace Tavenor::Oskera::Proxy::DB::detail;

    const AObject* const object = nativeObject;
    const ARuntimeClass* current = object != nullptr ? object->getRuntimeClass() : nullptr;
    if (current == nullptr) {
        throw InternalExceptionProxy(
            FunctionIdProxy(creatorLookupUnit(), __LINE__, creatorLookupFunction()),
            u"Error converting native object to API.  Unable to obtain ARuntimeClass."_hs);
    }
    for (;;) {
        Map& map = ensureObjectRuntimeMap();
        const APIObjectCreator creator = map.try_emplace(current, nullptr).first->second;
        if (creator != nullptr) {
            return creator;
        }
        if (current == getAObjectRuntimeClass()) {
            throw InternalExceptionProxy(
                FunctionIdProxy(creatorLookupUnit(), __LINE__, creatorLookupFunction()),
                noCreatorMessage(*object->getRuntimeClass()));
        }
        current = current->getBaseClass();
        if (current == nullptr) {
            throw InternalExceptionProxy(
                FunctionIdProxy(creatorLookupUnit(), __LINE__, creatorLookupFunction()),
                u"Error converting native object to API.  Unable to obtain ARuntimeClass."_hs);
        }
    }
}
