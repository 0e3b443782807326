// The proxies' enumerations as Python IntEnum classes, and the type caster that carries their
// values across: integers in, members out (a number that names no member comes back a plain int).
#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include <interfaceapi/proxies/ProxyFamilies.h>

namespace interfaceapi_python::binding {

namespace families = Tavenor::Oskera::Proxy::DB::families;

// An enumeration the family table lists: its name and members come from there.
template <class E>
concept ProxyEnumeration = requires {
    families::Enumeration<E>::kDescription;
};

// The Python class of E and its members by value, made once at module load. Strong references
// held for the process's life: the caster may run until the interpreter's very end.
template <ProxyEnumeration E>
struct EnumClass {
    static inline PyObject* type = nullptr;
    static inline PyObject* byValue = nullptr; // the class's _value2member_map_
};

// Makes E's IntEnum class (enum.IntEnum's functional form, so it is the standard library's
// own type in every respect) with its members from the family table, and adds it to module.
template <ProxyEnumeration E>
void intEnum(pybind11::module_& module, const char* doc) {
    namespace py = pybind11;
    const auto& description = families::Enumeration<E>::kDescription;
    const std::string name(description.name);
    py::list members;
    for (const auto& member : description.members) {
        members.append(py::make_tuple(std::string(member.name), member.value));
    }
    py::object cls = py::module_::import("enum").attr("IntEnum")(
        name, members, py::arg("module") = module.attr("__name__"), py::arg("qualname") = name);
    cls.attr("__doc__") = doc;
    module.attr(name.c_str()) = cls;
    EnumClass<E>::byValue = py::object(cls.attr("_value2member_map_")).release().ptr();
    EnumClass<E>::type = cls.release().ptr();
}

} // namespace interfaceapi_python::binding

namespace pybind11::detail {

template <interfaceapi_python::binding::ProxyEnumeration E>
struct type_caster<E> {
    PYBIND11_TYPE_CASTER(E, const_name("int"));

    // Any Python int (the members are ints) within 32 bits crosses unchanged, named or not:
    // enumerations pass by number. bool is refused, as an int argument refuses it.
    bool load(handle src, bool /*convert*/) {
        if (!PyLong_Check(src.ptr()) || PyBool_Check(src.ptr())) {
            return false;
        }
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(src.ptr(), &overflow);
        if (overflow != 0 || number < INT32_MIN || number > INT32_MAX) {
            PyErr_Clear();
            return false;
        }
        value = static_cast<E>(static_cast<std::int32_t>(number));
        return true;
    }

    static handle cast(E from, return_value_policy /*policy*/, handle /*parent*/) {
        using Class = interfaceapi_python::binding::EnumClass<E>;
        object number = reinterpret_steal<object>(
            PyLong_FromLong(static_cast<long>(static_cast<std::int32_t>(from))));
        if (!number) {
            return nullptr;
        }
        PyObject* member = PyDict_GetItemWithError(Class::byValue, number.ptr()); // borrowed
        if (member != nullptr) {
            return handle(member).inc_ref();
        }
        return PyErr_Occurred() != nullptr ? nullptr : number.release();
    }
};

} // namespace pybind11::detail
