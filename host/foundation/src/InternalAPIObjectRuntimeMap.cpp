// The registry's holder and its creation on first use.
#include <new>

#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>

namespace {
// Constant-initialised, so it is null before any dynamic initialiser of any library runs.
constinit InternalAPIObjectRuntimeMap::Map* s_objectRuntimeMap = nullptr;
} // namespace

InternalAPIObjectRuntimeMap::Map*& InternalAPIObjectRuntimeMap::getObjectRuntimeMap() noexcept {
    return s_objectRuntimeMap;
}

InternalAPIObjectRuntimeMap::Map& InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap() {
    Map*& holder = getObjectRuntimeMap();
    if (holder == nullptr) {
        using Pool = Allor::AlloType<Allor::kRegistryPool>;
        void* storage = Pool::allocate(sizeof(Map));
        try {
            holder = ::new (storage) Map();
        } catch (...) {
            Pool::deallocate(storage, sizeof(Map));
            throw;
        }
    }
    return *holder;
}

const ARuntimeClass* InternalAPIObjectRuntimeMap::getAObjectRuntimeClass() noexcept {
    return AObject::s_GetARunTimeClass();
}
