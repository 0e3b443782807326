// The templates the generated bindings stand on: one Python class per proxy handle, the
// conversions of handles and host lists, and the protocols of tables and iterators.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include <interfaceapi/host/Runtime.h>

#include "EnumCaster.h"
#include "StringCaster.h"

namespace py = pybind11;

namespace interfaceapi_python::binding {

// Takes the interpreter lock back after native work. An interpreter that has begun to finalise
// ends a daemon thread that asks for the lock with pthread_exit; the unwind that starts would
// run the destructors of the Python objects of the frames above without the lock, and meets
// a noexcept destructor on its way. Such a thread has nothing left to do in this process: it
// stays here, without the lock, touching nothing, until the process ends.
inline void retakeGil(PyThreadState* state) noexcept {
    try {
        PyEval_RestoreThread(state);
    } catch (...) { // the forced unwind: nothing else leaves PyEval_RestoreThread
        for (;;) {
            ::pause();
        }
    }
}

// Runs f without the interpreter lock: for native work long enough to be worth giving other
// Python threads the interpreter (listings, list conversions, file loading).
template <class F>
decltype(auto) withoutGil(F&& f) {
    struct Released {
        PyThreadState* state = PyEval_SaveThread();
        Released() = default;
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;
        ~Released() { retakeGil(state); }
    } released;
    return std::forward<F>(f)();
}

// Proxy handles: the classes whose Python objects hold one host reference.
template <class T>
inline constexpr bool isProxyHandle = std::is_base_of_v<host::Object, T>;

// Whether the Python object of a proxy class was made by its __init__: an object from
// __new__ alone, or whose __init__ failed, has storage that no constructor ever ran on.
inline bool holdsConstructedHandle(py::handle object, const std::type_info& type) {
    if (object.is_none()) {
        return true;
    }
    auto* const instance = reinterpret_cast<py::detail::instance*>(object.ptr());
    const auto valueAndHolder =
        instance->get_value_and_holder(py::detail::get_type_info(type), false);
    return !valueAndHolder || valueAndHolder.holder_constructed();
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

// A new Python object holding the handle's one reference, or None for a null handle. Built as
// pybind11's move cast builds it, without its two lookups per object: the registry probed for
// an object already wrapping the source's address (a temporary here, never wrapped), and the
// class's record found again by its type's name in init_instance.
template <class H>
py::object toPython(H handle) {
    if (!handle) {
        return py::none();
    }
    const py::detail::type_info* const type = boundType<H>();
    PyObject* const made = type->type->tp_alloc(type->type, 0);
    if (made == nullptr) {
        throw py::error_already_set();
    }
    auto object = py::reinterpret_steal<py::object>(made);
    auto* const instance = reinterpret_cast<py::detail::instance*>(made);
    instance->allocate_layout();
    auto valueAndHolder = instance->get_value_and_holder(type);
    H* const value = new H(std::move(handle));
    valueAndHolder.value_ptr() = value;
    // The holder first: should registering fail, the object's end destroys the handle.
    using Holder = typename py::class_<H>::holder_type;
    new (std::addressof(valueAndHolder.holder<Holder>())) Holder(value);
    valueAndHolder.set_holder_constructed();
    instance->owned = true;
    py::detail::register_instance(instance, value, type);
    valueAndHolder.set_instance_registered();
    return object;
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

// The protocols of tables and iterators. Like the members every proxy class has, these are
// the functions that the generator's tables of protocol members (tools/proxygen/
// python_module.py) bind, each class's binding and its stub written from the same entry.

// An iterator's mapping as a (key, info) pair of new proxies over copies.
template <class Pair>
py::tuple pairToPython(const Pair& pair) {
    return py::make_tuple(toPython(pair.Key()), toPython(pair.Value()));
}

template <class It>
py::tuple currentPair(const It& self) {
    return pairToPython(self.Current());
}
template <class It>
py::tuple nextPair(const It& self) {
    if (!self.MoveNext()) {
        throw py::stop_iteration();
    }
    return pairToPython(self.Current());
}

// A new iterator proxy over the table, from its public iterator's getter.
template <class Table, auto Walk>
py::object walkOf(const Table& self) {
    return toPython((self.*Walk)());
}

// Every table protocol is the table's own operation, so a None key is refused as the
// operation refuses it; interfaceapi._mappings adds the mixins of
// collections.abc.MutableMapping over these.
template <class Table>
std::int32_t tableLength(const Table& self) {
    return self.Count();
}

// `x in table` for any x, as Mapping.__contains__ takes it: what is not a key is not in the
// table; None reaches ContainsKey, which refuses it.
template <class Table, class Key>
bool containsKey(const Table& self, const py::handle& key) {
    if (key.is_none()) {
        return self.ContainsKey(Key(nullptr));
    }
    if (!py::isinstance<Key>(key)) {
        return false;
    }
    return self.ContainsKey(key.cast<const Key&>());
}

template <class Table, class Key, auto Lookup>
py::object getItem(const Table& self, const Key* key) {
    auto info = (self.*Lookup)(orNull(key));
    if (!info) {
        throw py::key_error(reprText(py::cast(key)));
    }
    return toPython(std::move(info));
}

template <class Table, class Key, auto Lookup>
py::object getOr(const Table& self, const Key* key, py::object fallback) {
    auto info = (self.*Lookup)(orNull(key));
    return info ? toPython(std::move(info)) : std::move(fallback);
}

template <class Table, class Key, class Info>
void setItem(const Table& self, const Key* key, const Info* info) {
    self.Add(orNull(key), orNull(info));
}

template <class Table, class Key>
void deleteItem(const Table& self, const Key* key) {
    // Whatever Remove refuses (a None key, a disposed table) it reports itself, with its own
    // identity and argument name; only an absent key is this protocol's.
    if (key == nullptr || !self.IsValidObject()) {
        self.Remove(orNull(key));
    }
    const std::int32_t before = self.Count();
    self.Remove(*key);
    if (self.Count() == before) {
        throw py::key_error(reprText(py::cast(key)));
    }
}

// Iteration over the keys in key order, as a dict's iteration gives its keys: a snapshot.
template <class Table>
py::iterator iterateKeys(const Table& self) {
    return py::iter(listToPython(withoutGil([&] { return self.GetKeys(); })));
}
template <class Table>
py::list tableKeys(const Table& self) {
    return listToPython(withoutGil([&] { return self.GetKeys(); }));
}
template <class Table>
py::list tableValues(const Table& self) {
    return listToPython(withoutGil([&] { return self.GetValues(); }));
}

// The first mapping, taken out: one step of a walk, not a listing of every key.
template <class Table, auto Walk>
py::tuple popFirst(const Table& self) {
    const auto iterator = (self.*Walk)();
    if (!iterator.MoveNext()) {
        throw py::key_error("popitem(): the table is empty");
    }
    const auto pair = iterator.Current();
    self.Remove(pair.Key());
    return pairToPython(pair);
}

// The (key, info) pairs, from the table's public iterator.
template <class Table, auto Walk>
py::list tableItems(const Table& self) {
    py::list items;
    const auto iterator = (self.*Walk)();
    while (iterator.MoveNext()) {
        items.append(pairToPython(iterator.Current()));
    }
    return items;
}

} // namespace interfaceapi_python::binding

namespace pybind11::detail {

// Every proxy argument, self among them, is loaded through this caster: one whose object was
// never constructed is refused with a TypeError before anything reads its storage.
template <class P>
class type_caster<P, std::enable_if_t<interfaceapi_python::binding::isProxyHandle<P>>>
    : public type_caster_base<P> {
public:
    bool load(handle source, bool convert) {
        if (!type_caster_base<P>::load(source, convert)) {
            return false;
        }
        if (!interfaceapi_python::binding::holdsConstructedHandle(source, typeid(P))) {
            throw type_error(std::string(Py_TYPE(source.ptr())->tp_name) +
                             " object is not initialised: its __init__ never ran or failed");
        }
        return true;
    }
};

} // namespace pybind11::detail
