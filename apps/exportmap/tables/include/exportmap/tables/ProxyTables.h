// The five export mapping tables as the tool holds them: one table proxy per family, filled
// from mapping values and read back in table order, all through the proxies.
#pragma once

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>

#include <exportmap/tables/MappedFamilies.h>
#include <exportmap/tables/TableLoops.h>

namespace exportmap {

// One family's table proxy, owned by the tool: made empty, disposed at the end.
template <class F>
class FamilyTable {
public:
    using Mapping = typename F::Mapping;

    FamilyTable()
        : m_table(host::gcnew<typename F::Table>()) {}
    ~FamilyTable() { m_table.Dispose(); }
    FamilyTable(const FamilyTable&) = delete;
    FamilyTable& operator=(const FamilyTable&) = delete;

    void load(const std::vector<Mapping>& mappings, std::size_t& done,
              const TableProgress& progress) const {
        fillTable<F>(m_table, mappings, done, progress);
    }

    // Hands `visit` the mappings in table order. The key and info proxies the walk hands out
    // are left to the collector; `housekeeping` runs after every kHousekeepingInterval of
    // them, so that the hospice keeps up however large the table is.
    template <class Visit>
    void walk(const std::function<void()>& housekeeping, std::size_t& done,
              const TableProgress& progress, const Visit& visit) const {
        walkTable<F>(m_table, WalkOptions{true, housekeeping, progress}, done, visit);
    }

    // The mappings in table order, as walk() hands them out.
    std::vector<Mapping> read(const std::function<void()>& housekeeping, std::size_t& done,
                              const TableProgress& progress) const {
        std::vector<Mapping> mappings;
        mappings.reserve(static_cast<std::size_t>(m_table.Count()));
        walk(housekeeping, done, progress, [&](Mapping& m) { mappings.push_back(std::move(m)); });
        return mappings;
    }

    std::int32_t count() const { return m_table.Count(); }

    // The mapping of the key that `keyOnly` carries (its info values are ignored), or none.
    std::optional<Mapping> lookup(const Mapping& keyOnly) const {
        const typename F::Key key = F::makeKey(keyOnly);
        const typename F::Info info = F::lookup(m_table, key);
        std::optional<Mapping> found;
        if (info != nullptr) {
            found = F::mapping(key, info);
            info.Dispose();
        }
        key.Dispose();
        return found;
    }

private:
    typename F::Table m_table;
};

template <class... Families>
class FamilyTables {
public:
    void load(const MappingFile& file, const TableProgress& progress = {}) const {
        std::size_t done = 0;
        (std::get<FamilyTable<Families>>(m_tables).load(Families::of(file), done, progress), ...);
    }

    MappingFile read(const std::function<void()>& housekeeping,
                     const TableProgress& progress = {}) const {
        MappingFile file;
        std::size_t done = 0;
        ((Families::of(file) =
              std::get<FamilyTable<Families>>(m_tables).read(housekeeping, done, progress)),
         ...);
        return file;
    }

    // Hands `visitor` every table in family order, a mapping at a time, without holding
    // them: visitor.begin(family), visitor.record(mapping) for each, visitor.end(family).
    template <class Visitor>
    void walk(const std::function<void()>& housekeeping, const TableProgress& progress,
              Visitor& visitor) const {
        std::size_t done = 0;
        const auto one = [&](const auto& table, Family family) {
            visitor.begin(family);
            table.walk(housekeeping, done, progress,
                       [&](const auto& mapping) { visitor.record(mapping); });
            visitor.end(family);
        };
        (one(std::get<FamilyTable<Families>>(m_tables), Families::kFamily), ...);
    }

    template <class F>
    const FamilyTable<F>& table() const {
        return std::get<FamilyTable<F>>(m_tables);
    }

    // How many mappings the family's table holds.
    std::int32_t count(Family family) const {
        std::int32_t count = 0;
        ((Families::kFamily == family ? count = table<Families>().count() : 0), ...);
        return count;
    }

private:
    std::tuple<FamilyTable<Families>...> m_tables;
};

// A table per family of the family table that the mapping format has.
using ProxyTables = MappedFamilies<FamilyTables>;

} // namespace exportmap
