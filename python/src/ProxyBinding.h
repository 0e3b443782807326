// The templates the generated bindings stand on: one Python class per proxy handle, the
// conversions of handles and host lists, and the protocols of tables and iterators.
#pragma once

#include "EnumCaster.h"
#include "StringCaster.h"

#include <cstdint>
#include <interfaceapi/host/Runtime.h>
#include <pybind11/pybind11.h>
#include <string>
#include <type_traits>
#include <utility>

namespace py = pybind11;

namespace interfaceapi_python::binding {

// Runs f without the interpreter lock: for native work long enough to be worth giving other
// Python threads the interpreter (listings, list conversions, file loading).
template <class F>
decltype(auto) withoutGil(F&& f) {
    py::gil_scoped_release release;
    return std::forward<F>(f)();
}

// A proxy argument as the proxies take it: None is the null handle, which the operation
// refuses with its own identity and argument name.
template <class P>
const P& orNull(const P* proxy) {
    static const P null{nullptr};
    return proxy != nullptr ? *proxy : null;
}

inline std::string reprText(const py::handle& value) {
    return py::repr(value).cast<std::string>();
}

// The pybind11 record of a bound handle class, found once: py::cast would look it up by
// hashing its type's name, and look for a more derived type through its vtable, on every
// object it makes, where a proxy class is final and bound once.
template <class H>
const py::detail::type_info* boundType() {
    static const py::detail::type_info* const type = py::detail::get_type_info(typeid(H), true);
    return type;
}

// A new Python object holding the handle's one reference, or None for a null handle.
template <class H>
py::object toPython(H handle) {
    if (!handle) {
        return py::none();
    }
    const auto moveInto = [](const void* source) -> void* {
        return new H(std::move(*const_cast<H*>(static_cast<const H*>(source))));
    };
    // Null with the Python error set when the object cannot be made.
    return py::reinterpret_steal<py::object>(py::detail::type_caster_generic::cast(
        &handle, py::return_value_policy::move, py::handle(), boundType<H>(), nullptr, moveInto));
}

template <class T>
py::list listToPython(const host::IList<T>& list) {
    if (!list) {
        return py::list();
    }
    // The list's object once: each list[i] would find its interface again (a dynamic_cast).
    auto& items = list.deref();
    const std::int32_t count = items.Count();
    py::list out(count);
    for (std::int32_t i = 0; i < count; ++i) {
        py::object item = toPython(items.Item(i));
        if (!item) {
            throw py::error_already_set();
        }
        PyList_SET_ITEM(out.ptr(), i, item.release().ptr());
    }
    return out;
}

// A host list of the elements of any Python iterable (None: the null list, refused by the
// operation); None elements stay null handles for the operation to judge.
template <class T>
host::IList<T> listFromPython(const py::object& iterable) {
    if (iterable.is_none()) {
        return nullptr;
    }
    const auto list = host::gcnew<host::List<T>>(0);
    for (const py::handle item : iterable) {
        if (item.is_none()) {
            list.Add(T(nullptr));
        } else if (py::isinstance<T>(item)) {
            list.Add(item.cast<const T&>());
        } else {
            throw py::type_error("expected " + reprText(py::type::of<T>()) + " elements, not " +
                                 reprText(py::type::of(item)));
        }
    }
    return host::IList<T>(list);
}

// Fields of repr(): name=value, with Python's own spelling of the value.
inline std::string fieldText(const char* name, const py::handle& value) {
    return std::string(name) + "=" + reprText(value);
}
template <class V>
std::string field(const char* name, V&& value) {
    if constexpr (requires {
                      value.Count();
                      value[0];
                  }) {
        return fieldText(name, listToPython(value));
    } else {
        return fieldText(name, py::cast(std::forward<V>(value)));
    }
}

// ClassName(field=value, ...), or <ClassName: disposed> once the native object is gone.
template <class P, class Fields>
std::string reprOf(const P& proxy, const char* name, Fields&& fields) {
    if (!proxy.IsValidObject()) {
        return std::string("<") + name + ": disposed>";
    }
    return std::string(name) + "(" + fields() + ")";
}

// The Python class of a proxy handle. The members every proxy class has are the generator's
// table of common protocol members (tools/proxygen/python_module.py), which writes each
// class's binding of them and its stub; these are the functions they bind.
template <class P>
py::class_<P> proxyClass(py::module_& module, const char* name, const char* doc) {
    return py::class_<P>(module, name, doc);
}

// The context manager: `with proxy:` gives the proxy and disposes of it at the end.
inline py::object enter(py::object self) {
    return self;
}
template <class P>
void exitDisposing(const P& self, const py::args&) {
    self.Dispose();
}

// Equality by identity: two Python objects are equal when they hold the same host object, as
// handles compare in C++; the hash follows it.
template <class P>
bool sameObject(const P& self, const py::object& other) {
    return py::isinstance<P>(other) && other.cast<const P&>() == self;
}
template <class P>
py::ssize_t identityHash(const P& self) {
    return static_cast<py::ssize_t>(reinterpret_cast<std::uintptr_t>(self.get()) >> 4);
}

// The walk of an iterator proxy as a Python iterator of (key, info) pairs.
template <class It>
void iteratorProtocols(py::class_<It>& cls) {
    cls.def_property_readonly(
        "current",
        [](const It& self) {
            const auto pair = self.Current();
            return py::make_tuple(toPython(pair.Key()), toPython(pair.Value()));
        },
        "The current mapping as new key and info proxies over copies; None off a mapping.");
    cls.def("__iter__", [](py::object self) { return self; });
    cls.def("__next__", [](const It& self) {
        if (!self.MoveNext()) {
            throw py::stop_iteration();
        }
        const auto pair = self.Current();
        return py::make_tuple(toPython(pair.Key()), toPython(pair.Value()));
    });
}

// The mapping protocols of a table: len, in, [], get, []=, del, iteration over the keys in
// key order (as a dict's iteration gives its keys), keys(), values(), items() (the pairs).
// Every one is the table's own operation, so a None key is refused as the operation refuses
// it; interfaceapi._mappings adds the mixins of collections.abc.MutableMapping over these.
template <class Table, class Key, class Info, class Lookup, class Walk>
void tableProtocols(py::class_<Table>& cls, Lookup lookup, Walk walk) {
    cls.def("__len__", [](const Table& self) { return self.Count(); });
    cls.def(
        "__contains__",
        [](const Table& self, const Key* key) { return self.ContainsKey(orNull(key)); },
        py::arg("key").none(true));
    cls.def(
        "__getitem__",
        [lookup](const Table& self, const Key* key) {
            Info info = (self.*lookup)(orNull(key));
            if (!info) {
                throw py::key_error(reprText(py::cast(key)));
            }
            return py::cast(std::move(info));
        },
        py::arg("key").none(true));
    cls.def(
        "get",
        [lookup](const Table& self, const Key* key, py::object fallback) -> py::object {
            Info info = (self.*lookup)(orNull(key));
            return info ? py::cast(std::move(info)) : fallback;
        },
        py::arg("key").none(true), py::arg("default") = py::none(),
        "The info the key maps to (a new proxy over a copy), or default when it maps none.");
    cls.def(
        "__setitem__",
        [](const Table& self, const Key* key, const Info* info) {
            self.Add(orNull(key), orNull(info));
        },
        py::arg("key").none(true), py::arg("info").none(true));
    cls.def(
        "__delitem__",
        [](const Table& self, const Key* key) {
            // Whatever Remove refuses (a None key, a disposed table) it reports itself, with
            // its own identity and argument name; only an absent key is this protocol's.
            if (key == nullptr || !self.IsValidObject()) {
                self.Remove(orNull(key));
            }
            const std::int32_t before = self.Count();
            self.Remove(*key);
            if (self.Count() == before) {
                throw py::key_error(reprText(py::cast(key)));
            }
        },
        py::arg("key").none(true));
    cls.def("__iter__", [](const Table& self) {
        return py::iter(listToPython(withoutGil([&] { return self.GetKeys(); })));
    });
    cls.def("keys", [](const Table& self) {
        return listToPython(withoutGil([&] { return self.GetKeys(); }));
    });
    cls.def("values", [](const Table& self) {
        return listToPython(withoutGil([&] { return self.GetValues(); }));
    });
    // The first mapping, taken out: one step of a walk, not a listing of every key.
    cls.def(
        "popitem",
        [walk](const Table& self) {
            const auto iterator = (self.*walk)();
            if (!iterator.MoveNext()) {
                throw py::key_error("popitem(): the table is empty");
            }
            const auto pair = iterator.Current();
            self.Remove(pair.Key());
            return py::make_tuple(toPython(pair.Key()), toPython(pair.Value()));
        },
        "Removes the first mapping in key order and returns it as new key and info proxies; "
        "KeyError when the table is empty.");
    cls.def("items", [walk](const Table& self) {
        py::list items;
        for (const py::handle pair : toPython((self.*walk)())) {
            items.append(pair);
        }
        return items;
    });
}

} // namespace interfaceapi_python::binding
