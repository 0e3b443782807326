// Mapping files through the tool's own reader and writer: reading fills one new table proxy
// per family, writing reads the tables back in table order. Both run without the interpreter
// lock; only the proxies handed to Python are made with it.
#include "Mapping.h"

#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <exportmap/tables/TableSet.h>

#include "ProxyBinding.h"

namespace interfaceapi_python {
namespace {

template <class... Bridges>
struct TableSetCasts {
    static py::tuple toPython(const exportmap::TableSet& tables) {
        return py::make_tuple(binding::toPython(std::get<typename Bridges::Table>(tables))...);
    }

    // The tables as Python gives them (any sequence of one table proxy per family, in table
    // order); a wrong or None entry is a TypeError naming what was expected.
    static exportmap::TableSet fromPython(const py::sequence& tables) {
        if (py::len(tables) != sizeof...(Bridges)) {
            throw py::type_error("expected one table per family, in table order");
        }
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return exportmap::TableSet{tables[I].template cast<typename Bridges::Table>()...};
        }
        (std::index_sequence_for<Bridges...>{});
    }
};

using Casts = exportmap::MappedFamilies<TableSetCasts>;

py::list diagnostics(const exportmap::ReadResult& result) {
    py::list out;
    for (const exportmap::Diagnostic& d : result.diagnostics) {
        out.append(py::make_tuple(d.line, d.column, d.message));
    }
    return out;
}

exportmap::ReadResult readFile(const std::string& path) {
    return binding::withoutGil([&] { return exportmap::readMappingFile(path); });
}

} // namespace

void bindMapping(py::module_& module) {
    // The five tables, or (None, diagnostics) when the file is malformed.
    module.def("_mapping_load", [](const std::string& path) -> py::tuple {
        const exportmap::ReadResult result = readFile(path);
        if (!result.ok()) {
            return py::make_tuple(py::none(), diagnostics(result));
        }
        const exportmap::TableSet tables =
            binding::withoutGil([&] { return exportmap::loadTables(result.mappings); });
        return py::make_tuple(Casts::toPython(tables), py::list());
    });
    module.def("_mapping_check",
               [](const std::string& path) { return diagnostics(readFile(path)); });
    module.def("_mapping_save", [](const py::sequence& tables, const std::string& path) {
        const exportmap::TableSet held = Casts::fromPython(tables);
        const bool written = binding::withoutGil([&] {
            const std::string text = exportmap::writeMappings(exportmap::readTables(held));
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.close();
            return static_cast<bool>(out);
        });
        if (!written) {
            PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
            throw py::error_already_set();
        }
    });
}

} // namespace interfaceapi_python
