// Table work the way callers do it, over one family: filling an own table, reading it back,
// walking it both ways, and working on a document's table by reference.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>

#include "support/TableFamilies.h"

namespace reliability {

using namespace table_families;

inline void expectThat(bool holds, const std::string& what) {
    if (!holds) {
        throw std::logic_error(what);
    }
}

template <class Proxy>
void releaseProxy(const Proxy& proxy, bool dispose) {
    if (dispose && proxy != nullptr) {
        proxy.Dispose();
    }
}

// Fills a table of its own with `count` mappings, reads and walks it, empties part of it and
// drops it; `dispose` says whether what it made is disposed or left to the finaliser.
template <class F>
void churnOwnTable(int count, bool dispose) {
    const auto table = host::gcnew<typename F::Table>();
    for (int rank = count - 1; rank >= 0; --rank) {
        const auto key = F::key(rank);
        const auto info = F::info(u"Churned");
        table.Add(key, info);
        releaseProxy(key, dispose);
        releaseProxy(info, !dispose);
    }
    expectThat(table.Count() == count, "own table count");
    const auto probe = F::key(0);
    expectThat(table.ContainsKey(probe), "contains the first key");
    const auto found = F::lookup(table, probe);
    const auto expected = F::info(u"Churned");
    expectThat(found != nullptr && F::infoText(found) == F::infoText(expected), "lookup");
    releaseProxy(expected, dispose);
    const auto keys = table.GetKeys();
    expectThat(keys.Count() == count, "key list");
    int walked = 0;
    for (auto pair : table) { // the enumerable protocol
        expectThat(F::keyText(pair.Key()) == F::keyText(keys[walked]), "walk order");
        ++walked;
    }
    expectThat(walked == count, "walk length");
    const auto iterator = F::publicIterator(table);
    while (iterator.MoveNext()) {
        releaseProxy(iterator.Current().Value(), dispose);
    }
    table.Remove(probe);
    expectThat(table.Count() == count - 1, "remove");
    // The walk above is over: a change makes the native iterator refuse to go on.
    releaseProxy(iterator, dispose);
    releaseProxy(probe, dispose);
    releaseProxy(found, !dispose);
    releaseProxy(table, dispose);
}

// Works on a document's table through a referencing proxy. The document may destroy the
// table at any moment except inside `whileHeld`, which runs while the document waits; the
// iterator taken there is walked afterwards, when the table may be gone or changed.
template <class F, class Hold>
void churnDocumentTable(Hold&& whileHeld, bool dispose) {
    typename F::Table table = nullptr;
    typename F::Iterator iterator = nullptr;
    whileHeld([&](typename F::NativeTable* native) {
        table = host::gcnew<typename F::Table>(native);
        const auto key = F::key(1);
        const auto info = F::info(u"Referenced");
        table.Add(key, info);
        expectThat(table.ContainsKey(key), "document table add");
        iterator = F::publicIterator(table);
        releaseProxy(key, dispose);
        releaseProxy(info, dispose);
    });
    if (iterator == nullptr) {
        return; // the document had no table
    }
    try {
        while (iterator.MoveNext()) {
            releaseProxy(iterator.GetKey(), dispose);
        }
    } catch (const ApplicationExceptionProxy&) {
        // the document changed or destroyed the table during the walk
    }
    try {
        static_cast<void>(table.IsValidObject());
    } catch (...) {
        throw std::logic_error("IsValidObject raised");
    }
    releaseProxy(iterator, dispose);
    releaseProxy(table, dispose);
}

} // namespace reliability
