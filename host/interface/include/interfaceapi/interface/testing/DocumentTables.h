// Plays the document that owns export mapping tables: tables owned outside any proxy, which
// proxies reach by weak reference and which the document may destroy while they still do.
// For tests and the command-line tool.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include <interfaceapi/interface/ExportFontTable.h>
#include <interfaceapi/interface/ExportLinetypeTable.h>
#include <interfaceapi/interface/ExportLineweightTable.h>
#include <interfaceapi/interface/ExportPatternTable.h>

namespace interface_testing {

// One table the document owns. destroy() is the document deleting the table (or undoing its
// creation): every weak link over it goes stale. It may run on another thread than the one
// using proxies over the table; get() on that other thread then sees null or the live table.
template <class Table>
class DocumentTable {
public:
    DocumentTable()
        : m_table(new Table()) {}
    DocumentTable(const DocumentTable&) = delete;
    DocumentTable& operator=(const DocumentTable&) = delete;
    ~DocumentTable() { destroy(); }

    // The table while the document has it, else null.
    Table* get() const noexcept { return m_table.load(std::memory_order_acquire); }
    bool exists() const noexcept { return get() != nullptr; }

    // Destroys the table now, on the calling thread; a second call does nothing.
    void destroy() noexcept { delete m_table.exchange(nullptr, std::memory_order_acq_rel); }

    // Gives the document a new, empty table (the old one, if any, is destroyed first).
    Table* recreate() {
        destroy();
        Table* const table = new Table();
        m_table.store(table, std::memory_order_release);
        return table;
    }

private:
    std::atomic<Table*> m_table;
};

// A document with one table of each simple family.
struct Document {
    DocumentTable<ExportFontTable> fontTable;
    DocumentTable<ExportLinetypeTable> linetypeTable;
    DocumentTable<ExportLineweightTable> lineweightTable;
    DocumentTable<ExportPatternTable> patternTable;

    template <class Table>
    DocumentTable<Table>& table() noexcept {
        if constexpr (std::is_same_v<Table, ExportFontTable>) {
            return fontTable;
        } else if constexpr (std::is_same_v<Table, ExportLinetypeTable>) {
            return linetypeTable;
        } else if constexpr (std::is_same_v<Table, ExportLineweightTable>) {
            return lineweightTable;
        } else {
            static_assert(std::is_same_v<Table, ExportPatternTable>, "a simple family's table");
            return patternTable;
        }
    }
};

} // namespace interface_testing
