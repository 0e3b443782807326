// Storage and lookups of the type map.
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <interfaceapi/foundation/InternalAPITypeMap.h>

namespace {

struct TypePair {
    const ARuntimeClass* runtimeClass;
    APIUnmanagedBox<host::Type> typeBox;
};

struct TypeMapState {
    std::mutex lock;
    std::vector<TypePair> pairs; // registration order
};

// Constant-initialised, so registrations from other libraries' static initialisers find it
// whatever the load order. Its destructor is registered when this library loads, before the
// finaliser thread can start, so it runs after the collector has stopped at exit; releasing
// the type handles then is harmless because type objects are never destroyed.
constinit TypeMapState s_typeMap;

TypeMapState& state() noexcept {
    return s_typeMap;
}

} // namespace

void InternalAPITypeMap::add(APIUnmanagedBox<host::Type> typeBox,
                             const ARuntimeClass* runtimeClass) {
    TypeMapState& map = state();
    std::lock_guard<std::mutex> hold(map.lock);
    auto same = std::find_if(map.pairs.begin(), map.pairs.end(), [&](const TypePair& pair) {
        return pair.runtimeClass == runtimeClass;
    });
    if (same != map.pairs.end()) {
        same->typeBox = std::move(typeBox);
    } else {
        map.pairs.push_back(TypePair{runtimeClass, std::move(typeBox)});
    }
}

host::Type InternalAPITypeMap::find(const ARuntimeClass* runtimeClass) {
    TypeMapState& map = state();
    std::lock_guard<std::mutex> hold(map.lock);
    for (const TypePair& pair : map.pairs) {
        if (pair.runtimeClass == runtimeClass) {
            return pair.typeBox.get();
        }
    }
    return nullptr;
}

const ARuntimeClass* InternalAPITypeMap::findRuntimeClass(const host::Type& type) {
    TypeMapState& map = state();
    std::lock_guard<std::mutex> hold(map.lock);
    for (const TypePair& pair : map.pairs) {
        if (pair.typeBox.get() == type) {
            return pair.runtimeClass;
        }
    }
    return nullptr;
}

std::int32_t InternalAPITypeMap::count() {
    TypeMapState& map = state();
    std::lock_guard<std::mutex> hold(map.lock);
    return static_cast<std::int32_t>(map.pairs.size());
}
