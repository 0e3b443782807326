// exportmap check: every malformed line, with file, line and column, and warnings for keys a
// reader cannot tell apart; a well-formed file is also loaded, to show that the tables take
// every mapping.
#include "Commands.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "JsonOutput.h"
#include "Lookalikes.h"
#include "MappingSource.h"
#include "ProxyTables.h"
#include "StandardOutput.h"

#include <fmt/core.h>

namespace exportmap {
namespace {

std::string counted(std::size_t count, std::string_view thing) {
    return fmt::format("{} {}{}", count, thing, count == 1 ? "" : "s");
}

struct TableCounts {
    std::int32_t font = 0;
    std::int32_t linetype = 0;
    std::int32_t lineweight = 0;
    std::int32_t pattern = 0;
    std::int32_t layer = 0;
    std::int64_t total() const {
        return std::int64_t{font} + linetype + lineweight + pattern + layer;
    }
};

TableCounts loadedCounts(const MappingFile& mappings) {
    const ProxyTables tables;
    tables.load(mappings);
    return {tables.table<FontFamily>().count(), tables.table<LinetypeFamily>().count(),
            tables.table<LineweightFamily>().count(), tables.table<PatternFamily>().count(),
            tables.table<LayerFamily>().count()};
}

void printText(const std::string& name, const ReadResult& result,
               const std::vector<Warning>& warnings, const std::optional<TableCounts>& counts) {
    printDiagnostics(stderr, name, result.diagnostics);
    for (const Warning& w : warnings) {
        fmt::print(stderr, "{}:{}: warning: {}\n", name, w.line, w.message);
    }
    if (!counts) {
        if (result.diagnostics.front().line != 0) {
            fmt::print(stderr, "{}: {}\n", name,
                       counted(result.diagnostics.size(), "malformed line"));
        }
        return;
    }
    standardOutput().print(
        "{}: well-formed{}; the tables hold {} (font {}, linetype {}, lineweight {}, pattern "
        "{}, layer {})\n",
        name, warnings.empty() ? "" : ", with " + counted(warnings.size(), "warning"),
        counted(static_cast<std::size_t>(counts->total()), "mapping"), counts->font,
        counts->linetype, counts->lineweight, counts->pattern, counts->layer);
}

// {"file": ..., "wellFormed": ..., "diagnostics": [records], "tables": {counts} or null}; the
// records one per line, written as they come.
void printJson(const std::string& name, const ReadResult& result,
               const std::vector<Warning>& warnings, const std::optional<TableCounts>& counts) {
    StandardOutput& out = standardOutput();
    std::string text = "{\"file\": ";
    appendJsonString(text, name);
    text += fmt::format(", \"wellFormed\": {},\n \"diagnostics\": [", counts ? "true" : "false");
    out.write(text);
    bool first = true;
    const auto record = [&](std::string_view severity, int line, int column,
                            std::string_view message) {
        text = first ? "\n  " : ",\n  ";
        first = false;
        text += fmt::format("{{\"severity\": \"{}\"", severity);
        if (line != 0) {
            text += fmt::format(", \"line\": {}", line);
        }
        if (column != 0) {
            text += fmt::format(", \"column\": {}", column);
        }
        text += ", \"message\": ";
        appendJsonString(text, message);
        text += '}';
        out.write(text);
    };
    for (const Diagnostic& d : result.diagnostics) {
        record("error", d.line, d.column, d.message);
    }
    for (const Warning& w : warnings) {
        record("warning", w.line, 0, w.message);
    }
    out.write(first ? "],\n" : "\n ],\n");
    if (counts) {
        out.print(" \"tables\": {{\"font\": {}, \"linetype\": {}, \"lineweight\": {}, "
                  "\"pattern\": {}, \"layer\": {}}}}}\n",
                  counts->font, counts->linetype, counts->lineweight, counts->pattern,
                  counts->layer);
    } else {
        out.write(" \"tables\": null}\n");
    }
}

} // namespace

int runCheck(const CheckRequest& request) {
    const SourceReading reading = readSourceFile(request.file);
    const ReadResult& result = reading.result;
    std::vector<Warning> warnings;
    std::optional<TableCounts> counts;
    if (result.ok()) {
        warnings = lookalikeWarnings(result.mappings);
        counts = loadedCounts(result.mappings);
    }
    if (request.format == OutputFormat::Json) {
        printJson(reading.name, result, warnings, counts);
    } else {
        printText(reading.name, result, warnings, counts);
    }
    if (!result.ok() || (request.strict && !warnings.empty())) {
        return kNotFoundOrInvalid;
    }
    return kSuccess;
}

} // namespace exportmap
