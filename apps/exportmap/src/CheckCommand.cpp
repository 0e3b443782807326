// exportmap check: every malformed line, with file, line and column, and warnings for keys a
// reader cannot tell apart; a well-formed file is also loaded, to show that the tables take
// every mapping.
#include <array>
#include <memory>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exportmap/tables/ProxyTables.h>

#include "CommandLine.h"
#include "Commands.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "JsonOutput.h"
#include "Lookalikes.h"
#include "MappingSource.h"
#include "StandardOutput.h"

namespace exportmap {
namespace {

// Adds a plain "s" for every count but one: "0 warnings", "1 warning", "2 warnings". A noun with
// another plural does not fit.
std::string counted(std::size_t count, std::string_view thing) {
    return fmt::format("{} {}{}", count, thing, count == 1 ? "" : "s");
}

// How many mappings each table holds once loaded, in family order.
using TableCounts = std::array<std::int32_t, kFamilies.size()>;

// Loads the mappings into tables that live just for this call, reporting progress as it goes, and
// keeps the counts alone.
TableCounts loadedCounts(const MappingFile& mappings, ProgressLine& progress) {
    const ProxyTables tables;
    tables.load(mappings, [&](std::size_t done) {
        progress.mappings("loading the tables", done, mappings.size());
    });
    // Indexed by the enumerator's value, here and in both printers, so the values of Family must
    // stay within 0 and the size of kFamilies minus one.
    TableCounts counts{};
    for (const Family family : kFamilies) {
        counts[static_cast<std::size_t>(family)] = tables.count(family);
    }
    return counts;
}

// Problems go to stderr and the closing summary of a well-formed file to standard output, so the
// two can be redirected apart. An empty `counts` means the file was not well-formed.
void printText(const std::string& name, const ReadResult& result,
               const std::vector<Warning>& warnings, const std::optional<TableCounts>& counts) {
    printDiagnostics(stderr, name, result.diagnostics);
    for (const Warning& w : warnings) {
        printUnchecked(stderr, "{}:{}: warning: {}\n", name, w.line, w.message);
    }
    // runCheck leaves `counts` empty just when the result is not ok, and front() below relies on
    // such a result having at least one diagnostic.
    if (!counts) {
        if (result.diagnostics.front().line != 0) {
            printUnchecked(stderr, "{}: {}\n", name,
                           counted(result.diagnostics.size(), "malformed line"));
        }
        return;
    }
    std::size_t total = 0;
    std::string each;
    for (const Family family : kFamilies) {
        const std::int32_t count = (*counts)[static_cast<std::size_t>(family)];
        total += static_cast<std::size_t>(count);
        // Builds the list in brackets, one "name count" pair per family, with a comma before each
        // but the first. Families with a count of zero are listed too.
        each += fmt::format("{}{} {}", each.empty() ? "" : ", ", familyName(family), count);
    }
    standardOutput().print("{}: well-formed{}; the tables hold {} ({})\n", name,
                           warnings.empty() ? "" : ", with " + counted(warnings.size(), "warning"),
                           counted(total, "mapping"), each);
}

// {"file": ..., "wellFormed": ..., "diagnostics": [records], "tables": {counts} or null}; the
// records one per line, written as they come.
void printJson(const std::string& name, const ReadResult& result,
               const std::vector<Warning>& warnings, const std::optional<TableCounts>& counts) {
    StandardOutput& out = standardOutput();
    // Doubled braces are fmt's escape for a literal one. The name goes through dumpJson, which
    // supplies its quotes.
    out.write(fmt::format("{{\"file\":{},\"wellFormed\":{},\n \"diagnostics\":[", dumpJson(name),
                          counts ? "true" : "false"));
    bool first = true;
    // Writes one record at once instead of collecting them all. `first` decides whether a comma is
    // needed before it, so errors and warnings share one list without a trailing comma.
    const auto record = [&](std::string_view severity, int line, int column,
                            std::string_view message) {
        JsonRecord diagnostic;
        diagnostic["severity"] = severity;
        // Zero means "no position" for line and column alike; the key is left out, so that a
        // consumer does not take 0 for a real place.
        if (line != 0) {
            diagnostic["line"] = line;
        }
        if (column != 0) {
            diagnostic["column"] = column;
        }
        diagnostic["message"] = message;
        out.write(first ? "\n  " : ",\n  ");
        out.write(dumpJson(diagnostic));
        first = false;
    };
    for (const Diagnostic& d : result.diagnostics) {
        record("error", d.line, d.column, d.message);
    }
    for (const Warning& w : warnings) {
        // A warning carries a line but no column, hence the 0, which drops the key.
        record("warning", w.line, 0, w.message);
    }
    // With no record written the array closes on the same line, as []; otherwise the bracket gets
    // a line of its own.
    out.write(first ? "],\n" : "\n ],\n");
    // Stays unfilled, and so prints as null, when the file was not loaded.
    JsonRecord tables;
    if (counts) {
        for (const Family family : kFamilies) {
            tables[std::string(familyName(family))] = (*counts)[static_cast<std::size_t>(family)];
        }
    }
    out.write(" \"tables\":" + dumpJson(tables) + "}\n");
}

} // namespace

// Reads, then warns and loads if the text is well-formed, then prints, then picks the exit status.
// `result` is a reference into `reading`, which therefore has to outlive the printing.
int runCheck(const CheckRequest& request) {
    ProgressLine progress;
    const SourceReading reading = readSourceFile(request.file, progress);
    const ReadResult& result = reading.result;
    std::vector<Warning> warnings;
    std::optional<TableCounts> counts;
    // Lookalike warnings and table counts are worked out for a well-formed file alone, so a file
    // with errors reports just those. `counts` doubles as the well-formed flag for both printers.
    if (result.ok()) {
        warnings = lookalikeWarnings(result.mappings);
        counts = loadedCounts(result.mappings, progress);
    }
    // The progress line has to be gone before any report is printed, or the two would mix on a
    // terminal.
    progress.clear();
    if (request.format == OutputFormat::Json) {
        printJson(reading.name, result, warnings, counts);
    } else {
        printText(reading.name, result, warnings, counts);
    }
    // Warnings change the exit status under --strict, not the report: the file is still called
    // well-formed.
    if (!result.ok() || (request.strict && !warnings.empty())) {
        return kNotFoundOrInvalid;
    }
    return kSuccess;
}

// Sets up the subcommand and returns the function that runs it once the command line has been
// parsed.
CommandRun defineCheck(CLI::App& tool, std::string_view name) {
    struct Options {
        CheckRequest request;
        std::string format = "text";
    };
    // CLI11 keeps references to these fields and fills them during parsing, after this function
    // has returned. Shared ownership through the returned lambda keeps them alive; locals would
    // dangle.
    const auto options = std::make_shared<Options>();
    CLI::App* command = tool.add_subcommand(
        std::string(name),
        describe("Report every malformed line of FILE with its line and column (exit 1 if any), "
                 "warn of keys that look alike, and load a well-formed file into the tables"));
    command->footer(footer("Examples:\n"
                           "  exportmap check tables.exportmap\n"
                           "  exportmap check --strict --format json - < tables.exportmap"));
    command
        ->add_option(std::string(kFileArgument), options->request.file,
                     describe("Mapping file, or - for stdin"))
        ->required();
    command
        ->add_option("--format", options->format,
                     describe("text: FILE:LINE:COLUMN: lines; json: the diagnostics as JSON "
                              "records"))
        ->check(oneOf({"text", "json"}))
        ->capture_default_str();
    command->add_flag("--strict", options->request.strict,
                      describe("Warnings fail the check too (exit 1)"));
    // The format is converted here and not above, because its text is known only after parsing. By
    // then the check on --format has limited it to the two names.
    return [options](const CommandContext&) {
        options->request.format = formatNamed(options->format);
        return runCheck(options->request);
    };
}

} // namespace exportmap
