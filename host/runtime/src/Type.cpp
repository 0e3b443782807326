// Type objects: one per C++ type in the whole process, made on first request, never freed.
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Type.h>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "Demangle.h"
#include "OutOfMemory.h"

namespace host {

namespace detail {

std::string readableName(const std::type_info& info) {
#if __has_include(<cxxabi.h>)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled) {
        return demangled.get();
    }
#endif
    return info.name();
}

namespace {

// Never destroyed, so type objects stay valid through every static destructor. Keys
// compare by type name, so every library of the process finds the same object.
struct TypeRegistry {
    std::mutex mutex;
    std::unordered_map<std::type_index, implementation::Type*> types;
};

TypeRegistry& registry() {
    // In static storage: making it cannot fail for want of memory.
    alignas(TypeRegistry) static unsigned char storage[sizeof(TypeRegistry)];
    static TypeRegistry* const instance = new (storage) TypeRegistry;
    return *instance;
}

} // namespace

implementation::Type* typeObject(const std::type_info& info) {
    TypeRegistry& types = registry();
    std::lock_guard lock(types.mutex);
    auto [entry, inserted] =
        orOutOfMemory([&] { return types.types.try_emplace(std::type_index(info), nullptr); });
    if (inserted) {
        try {
            // The construction reference is never handed to a handle: it is the registry's.
            entry->second = orOutOfMemory([&] {
                return new implementation::Type(info, String::FromUtf8(readableName(info)));
            });
        } catch (...) {
            types.types.erase(entry);
            throw;
        }
    }
    return entry->second;
}

} // namespace detail

namespace implementation {

Type::Type(const std::type_info& info, String name) noexcept
    : m_info(&info)
    , m_name(std::move(name)) {
    host::GC::SuppressFinalize(*this);
}

Type::~Type() = default;

} // namespace implementation

} // namespace host
