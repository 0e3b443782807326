// Object conversions shared by every proxy class: native objects and arrays into new proxies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/ArrImpl.h>
#include <interfaceapi/utility/Owner.h>

#include "API/OskeraAPIFoundation/Source/InternalAPIProxyTypeTags.h"
#include "API/OskeraAPIFoundation/Source/InternalAPITypeMap.h"

namespace Tavenor::Oskera::Proxy::DB::detail {

// Classes with a runtime class (the simple-family keys and infos) get their proxy from the
// creator that the lookup finds; the others (layer classes, modifiers, iterators) from the
// proxy's own (object, owned) constructor.
template <class Native>
inline constexpr bool uses_creator_lookup_v = std::is_base_of_v<AObject, Native>;

// The proxy that `creator` makes over the object `holder` owns; the holder lets go of the
// object only once the proxy exists.
template <class Proxy, class Native>
Proxy adoptThroughCreator(InternalAPIObjectRuntimeMap::APIObjectCreator creator,
                          Owner<Native>& holder) {
    Proxy proxy = createProxy<Proxy>(creator, holder.get());
    static_cast<void>(holder.relinquish());
    return proxy;
}

// The proxy over an object that `holder` owns; the holder ends empty once the proxy owns
// the object, and still owns it if anything fails (so it destroys it). The holder lets go
// only after the proxy exists, so a failing lookup or a failing proxy allocation never
// leaves the object without an owner. A creator that makes a proxy of an unexpected class
// gives null; the object then belongs to that dropped proxy.
template <class Proxy, class Native>
Proxy holderConversion(Owner<Native>& holder) {
    if (!holder) {
        return nullptr;
    }
    if constexpr (uses_creator_lookup_v<Native>) {
        // Looked up on the held object, before the holder lets go of it.
        return adoptThroughCreator<Proxy>(
            InternalAPIObjectRuntimeMap::getAPIObjectCreator(holder.get()), holder);
    } else {
        Proxy proxy = host::gcnew<Proxy>(holder.get(), true);
        static_cast<void>(holder.relinquish());
        return proxy;
    }
}

// A new proxy owning a copy of an object that the caller keeps; null for null. The lookup
// runs on the given object, not on the copy.
template <class Proxy, class Native>
Proxy copyingConversion(const Native* object) {
    if (object == nullptr) {
        return nullptr;
    }
    Owner<std::remove_const_t<Native>> copy(object->copy());
    if constexpr (uses_creator_lookup_v<Native>) {
        return adoptThroughCreator<Proxy>(InternalAPIObjectRuntimeMap::getAPIObjectCreator(object),
                                          copy);
    } else {
        return holderConversion<Proxy>(copy);
    }
}

// A new list, with exactly the capacity it needs, of new proxies over copies of the
// elements, in array order. The array is neither changed nor destroyed. Elements are
// walked by address up to ArrImpl::end, one element size at a time.
//
// The array holds its elements by value, so every one is exactly a Native and has Native's
// runtime class: the creator the lookup finds for the first is the creator of them all, and
// is looked up once per list rather than once per element.
template <class Proxy, class Native>
host::IList<Proxy> arrayToList(const Arr<Native>& array) {
    host::List<Proxy> list = host::gcnew<host::List<Proxy>>(ArrImpl::count(array.storage()));
    auto* const begin = static_cast<const std::byte*>(array.storage());
    auto* const end = static_cast<const std::byte*>(ArrImpl::end(array.storage()));
    auto elementAt = [](const std::byte* element) {
        return static_cast<const Native*>(static_cast<const void*>(element));
    };
    if constexpr (uses_creator_lookup_v<Native>) {
        if (begin == end) {
            return list;
        }
        const InternalAPIObjectRuntimeMap::APIObjectCreator creator =
            InternalAPIObjectRuntimeMap::getAPIObjectCreator(elementAt(begin));
        for (auto* element = begin; element != end; element += sizeof(Native)) {
            Owner<Native> copy(elementAt(element)->copy());
            list.Add(adoptThroughCreator<Proxy>(creator, copy));
        }
    } else {
        for (auto* element = begin; element != end; element += sizeof(Native)) {
            list.Add(converter_for_t<Proxy>::NativeToManaged(elementAt(element)));
        }
    }
    return list;
}

// As arrayToList over an array the library handed over; the conversion takes its storage
// (relocatable, or the utility library's assertion stops the process) and destroys it with
// DestructOper<Native>, also when a conversion fails.
template <class Proxy, class Native>
host::IList<Proxy> arrayToList(ArrReturn<Native>& returned) {
    Arr<Native> local;
    local.swap(returned);
    return arrayToList<Proxy>(local); // local's destructor: ArrImpl::destroy with DestructOper
}

} // namespace Tavenor::Oskera::Proxy::DB::detail
