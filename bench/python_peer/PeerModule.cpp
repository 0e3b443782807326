// The peer of the Python benchmark: the native calls the proxies wrap, bound by hand with
// plain pybind11 as a Python author would, with no envelope, keep-alive or identities.
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <interfaceapi/interface/ExportFontTable.h>
#include <interfaceapi/interface/ExportLineweightTable.h>
#include <interfaceapi/utility/AString.h>

namespace py = pybind11;

// The name must match the extension module's file name, because Python's import looks for the
// matching init symbol.
PYBIND11_MODULE(_interfaceapi_peer, module) {
    // A Python int that does not fit 32 bits raises TypeError before the constructor runs.
    py::class_<ExportLineweightKey>(module, "LineweightKey")
        .def(py::init<const int32_t&>())
        .def_property_readonly("original_lineweight", &ExportLineweightKey::getOriginalLineweight);
    py::class_<ExportFontKey>(module, "FontKey")
        .def(py::init([](const std::u16string& name) {
            // The Python object takes ownership of the returned pointer and deletes the key when
            // it is collected.
            return new ExportFontKey(AString(std::u16string_view(name)));
        }))
        .def_property_readonly("original_font_name", [](const ExportFontKey& key) {
            return std::u16string(key.getOriginalFontName().view());
        });
    py::class_<ExportFontInfo>(module, "FontInfo").def(py::init([](const std::u16string& name) {
        return new ExportFontInfo(AString(std::u16string_view(name)));
    }));
    // Registered after FontKey and FontInfo, so the signature of add shows their Python names.
    py::class_<ExportFontTable>(module, "FontTable")
        .def(py::init<>())
        .def("add", &ExportFontTable::add)
        .def("get_keys", [](const ExportFontTable& table) {
            const ArrReturn<ExportFontKey> keys = table.getKeys();
            // The slots start out null, so the loop must fill each one before the list reaches
            // Python.
            py::list out(static_cast<std::size_t>(keys.count()));
            for (int32_t i = 0; i < keys.count(); ++i) {
                // Each element is a fresh copy that its Python object owns, so it outlives the
                // local array.
                out[static_cast<std::size_t>(i)] =
                    py::cast(new ExportFontKey(keys[i]), py::return_value_policy::take_ownership);
            }
            return out;
        });
}
