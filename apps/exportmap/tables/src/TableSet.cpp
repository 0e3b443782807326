// Filling and reading back a host's set of table proxies with the shared loops.
#include <exportmap/tables/TableLoops.h>
#include <exportmap/tables/TableSet.h>

namespace exportmap {
namespace {

// Both folds run over the comma operator, so tables are handled in the order of the bridge list.
// Looking a table up by type compiles only while no two bridges share a Table type.
template <class... Bridges>
struct SetLoops {
    static TableSet load(const MappingFile& file) {
        TableSet tables{host::gcnew<typename Bridges::Table>()...};
        std::size_t done = 0;
        (fillTable<Bridges>(std::get<typename Bridges::Table>(tables), Bridges::of(file), done),
         ...);
        return tables;
    }

    static MappingFile read(const TableSet& tables) {
        MappingFile file;
        std::size_t done = 0;
        // Bridge can't be deduced from its nested Table type, so the fold below has to name it
        // explicitly.
        const auto one = [&]<class Bridge>(const typename Bridge::Table& table) {
            auto& mappings = Bridge::of(file);
            mappings.reserve(static_cast<std::size_t>(table.Count()));
            // Moving out of the mapping is fine because walkTable counts its proxies before the
            // visit and doesn't read it afterwards.
            walkTable<Bridge>(table, WalkOptions{}, done,
                              [&](auto& mapping) { mappings.push_back(std::move(mapping)); });
        };
        (one.template operator()<Bridges>(std::get<typename Bridges::Table>(tables)), ...);
        return file;
    }
};

using Loops = MappedFamilies<SetLoops>;

} // namespace

TableSet loadTables(const MappingFile& file) {
    return Loops::load(file);
}

MappingFile readTables(const TableSet& tables) {
    return Loops::read(tables);
}

} // namespace exportmap
