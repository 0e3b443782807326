// Python str <-> host::String: UTF-16 code units on the host side, None for the null string.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include <interfaceapi/host/String.h>
#include <interfaceapi/host/Unicode.h>

namespace pybind11::detail {

template <>
struct type_caster<host::String> {
    PYBIND11_TYPE_CASTER(host::String, const_name("str"));

    // None is the null string, which the proxies refuse with their own identity; any other
    // non-str is not a string.
    bool load(handle source, bool) {
        if (source.is_none()) {
            value = host::String();
            return true;
        }
        if (!PyUnicode_Check(source.ptr()) || PyUnicode_READY(source.ptr()) != 0) {
            return false;
        }
        const Py_ssize_t length = PyUnicode_GET_LENGTH(source.ptr());
        const void* data = PyUnicode_DATA(source.ptr());
        const int kind = PyUnicode_KIND(source.ptr());
        if (kind == PyUnicode_2BYTE_KIND) {
            value = host::String(std::u16string_view(static_cast<const char16_t*>(data),
                                                     static_cast<std::size_t>(length)));
            return true;
        }
        std::u16string units;
        units.reserve(static_cast<std::size_t>(length));
        for (Py_ssize_t i = 0; i < length; ++i) {
            const Py_UCS4 c = PyUnicode_READ(kind, data, i);
            host::unicode::appendUtf16(units, c);
        }
        value = host::String(std::u16string_view(units));
        return true;
    }

    // Unpaired surrogates, which a host string may hold, stay code points of their own
    // ("surrogatepass"), so a name read back is the name stored.
    static handle cast(const host::String& source, return_value_policy, handle) {
        if (source.IsNull()) {
            return none().release();
        }
        const std::u16string_view units = source.View();
        bool narrow = true;
        for (const char16_t unit : units) {
            if (unit >= 0x80) {
                narrow = false;
                break;
            }
        }
        if (narrow) {
            PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(units.size()), 0x7F);
            if (text == nullptr) {
                throw error_already_set();
            }
            auto* out = PyUnicode_1BYTE_DATA(text);
            for (std::size_t i = 0; i < units.size(); ++i) {
                out[i] = static_cast<Py_UCS1>(units[i]);
            }
            return text;
        }
        int byteOrder = -1; // little-endian: the machine's order on every target we build for
        PyObject* text = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units.data()),
                                               static_cast<Py_ssize_t>(units.size() * 2),
                                               "surrogatepass", &byteOrder);
        if (text == nullptr) {
            throw error_already_set();
        }
        return text;
    }
};

} // namespace pybind11::detail
