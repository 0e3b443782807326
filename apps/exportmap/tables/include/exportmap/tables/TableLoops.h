// The two loops over one family's table proxy: filling it from mapping values, and walking it
// in table order back into mapping values, as every host of the mapping format runs them.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <exportmap/tables/FamilyBridge.h>

namespace exportmap {

// Proxies a walk leaves to the collector between two rounds of housekeeping: well below the
// hospice's capacity, so what the finaliser releases meanwhile always finds room there.
inline constexpr std::size_t kHousekeepingInterval = 1024;

// Told now and then how many mappings have been loaded, or read back, so far (of all tables).
using TableProgress = std::function<void(std::size_t mappings)>;
inline constexpr std::size_t kProgressInterval = 4096;

// How a walk treats the proxies it hands out and what it reports on the way.
struct WalkOptions {
    // The key and info proxies of each mapping: disposed as soon as the mapping is read
    // (false), or left to the collector (true), as a caller that shows finalisation at work
    // wants. A layer info's modifier proxies are always left to the collector.
    bool leaveToCollector = false;
    // Runs after every kHousekeepingInterval proxies left to the collector, so that the
    // hospice keeps up however large the table is; empty: nothing runs.
    std::function<void()> housekeeping;
    TableProgress progress;
};

// Adds every mapping to table; `done` counts mappings across calls for `progress`. The table
// keeps copies, so the key and info proxies made for each are disposed as soon as it has them.
template <class F>
void fillTable(const typename F::Table& table, const std::vector<typename F::Mapping>& mappings,
               std::size_t& done, const TableProgress& progress = {}) {
    for (const typename F::Mapping& m : mappings) {
        const typename F::Key key = F::makeKey(m);
        const typename F::Info info = F::makeInfo(m);
        table.Add(key, info);
        key.Dispose();
        info.Dispose();
        if (++done % kProgressInterval == 0 && progress) {
            progress(done);
        }
    }
}

// Hands `visit` each mapping of table in table order, walked with the table's iterator, which
// is disposed at the end; `done` counts mappings across calls for the options' progress.
template <class F, class Visit>
void walkTable(const typename F::Table& table, const WalkOptions& options, std::size_t& done,
               const Visit& visit) {
    const auto iterator = F::iterator(table);
    std::size_t leftToCollector = 0;
    while (iterator.MoveNext()) {
        typename F::Mapping mapping;
        {
            const auto pair = iterator.Current();
            const typename F::Key key = pair.Key();
            const typename F::Info info = pair.Value();
            mapping = F::mapping(key, info);
            if (!options.leaveToCollector) {
                key.Dispose();
                info.Dispose();
            }
        }
        leftToCollector += F::proxiesIn(mapping) - (options.leaveToCollector ? 0 : 2);
        visit(mapping);
        if (++done % kProgressInterval == 0 && options.progress) {
            options.progress(done);
        }
        if (leftToCollector >= kHousekeepingInterval && options.housekeeping) {
            options.housekeeping();
            leftToCollector = 0;
        }
    }
    iterator.Dispose();
}

} // namespace exportmap
