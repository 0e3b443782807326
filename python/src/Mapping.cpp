// Mapping files through the tool's own reader and writer: reading fills one new table proxy
// per family, writing reads the tables back in table order. Both run without the interpreter
// lock; only the proxies handed to Python are made with it.
#include "Mapping.h"

#include "FamilyBridge.h"
#include "ProxyBinding.h"

#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace interfaceapi_python {
namespace {

namespace families = Tavenor::Oskera::Proxy::DB::families;

template <class... Traits>
struct Families {
    using Tables = std::tuple<typename Traits::Table...>;

    // A new table per family holding the file's mappings. The key and info proxies made for
    // each mapping are disposed as soon as the table has its copies.
    static Tables load(const exportmap::MappingFile& file) {
        return Tables{fill<exportmap::FamilyBridge<Traits>>(file)...};
    }

    static exportmap::MappingFile read(const Tables& tables) {
        exportmap::MappingFile file;
        (readInto<exportmap::FamilyBridge<Traits>>(std::get<typename Traits::Table>(tables), file),
         ...);
        return file;
    }

    static py::tuple toPython(const Tables& tables) {
        return py::make_tuple(binding::toPython(std::get<typename Traits::Table>(tables))...);
    }

    // The tables as Python gives them (any sequence of five table proxies, in table order);
    // a wrong or None entry is a TypeError naming what was expected.
    static Tables fromPython(const py::sequence& tables) {
        if (py::len(tables) != sizeof...(Traits)) {
            throw py::type_error("expected one table per family, in table order");
        }
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Tables{tables[I].template cast<typename Traits::Table>()...};
        }
        (std::index_sequence_for<Traits...>{});
    }

private:
    template <class Bridge>
    static typename Bridge::Table fill(const exportmap::MappingFile& file) {
        const auto table = host::gcnew<typename Bridge::Table>();
        for (const auto& mapping : Bridge::of(file)) {
            const auto key = Bridge::makeKey(mapping);
            const auto info = Bridge::makeInfo(mapping);
            table.Add(key, info);
            key.Dispose();
            info.Dispose();
        }
        return table;
    }

    template <class Bridge>
    static void readInto(const typename Bridge::Table& table, exportmap::MappingFile& file) {
        const auto iterator = Bridge::iterator(table);
        auto& mappings = Bridge::of(file);
        while (iterator.MoveNext()) {
            const auto pair = iterator.Current();
            const auto key = pair.Key();
            const auto info = pair.Value();
            mappings.push_back(Bridge::mapping(key, info));
            key.Dispose();
            info.Dispose();
        }
        iterator.Dispose();
    }
};

using AllFamilies = families::AllFamilies<Families>;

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
        AllFamilies::Tables tables =
            binding::withoutGil([&] { return AllFamilies::load(result.mappings); });
        return py::make_tuple(AllFamilies::toPython(tables), py::list());
    });
    module.def("_mapping_check",
               [](const std::string& path) { return diagnostics(readFile(path)); });
    module.def("_mapping_save", [](const py::sequence& tables, const std::string& path) {
        const AllFamilies::Tables held = AllFamilies::fromPython(tables);
        const bool written = binding::withoutGil([&] {
            const std::string text = exportmap::writeMappings(AllFamilies::read(held));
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
