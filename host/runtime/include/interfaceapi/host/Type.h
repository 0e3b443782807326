// host::Type and host::TypeOf<H>(): one type object per handle type, alive for the process.
#pragma once

#include <typeinfo>

#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/String.h>

namespace host {

namespace implementation {

/// Type objects are made once per type and never destroyed: the runtime keeps a reference
/// to each for the whole process, so strong handles to them are always valid.
class [[gnu::visibility("default")]] Type : public Object {
public:
    Type(const std::type_info& info, String name) noexcept;
    ~Type() override;

    const String& Name() const noexcept {
        return m_name;
    }
    const std::type_info& Info() const noexcept {
        return *m_info;
    }

private:
    const std::type_info* m_info;
    String m_name;
};

} // namespace implementation

/// A type object: one per handle type for the whole process (see TypeOf).
class Type : public Handle<implementation::Type> {
public:
    using Handle::Handle;

    /// The readable C++ name of the handle type, e.g. "host::List<host::String>".
    String Name() const { return deref().Name(); }
};

namespace detail {
/// The one type object for `info`; thread-safe; the same in every library of the process.
[[gnu::visibility("default")]] implementation::Type* typeObject(const std::type_info& info);
} // namespace detail

/// The type object of handle type H; the same object on every call, from every library.
template <class H>
Type TypeOf() {
    static implementation::Type* const object = detail::typeObject(typeid(H));
    return Type(object, take_reference);
}

} // namespace host
