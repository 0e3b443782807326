// exportmap: loads export mapping files into the export mapping tables through the proxies,
// and shows, looks up and checks them.
#include "Commands.h"
#include "ExitStatus.h"
#include "HelpText.h"
#include "RuntimeStatistics.h"
#include "StandardOutput.h"
#include "Version.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <exportmap/MappingModel.h>
#include <exportmap/NearestNames.h>
#include <fmt/core.h>
#include <functional>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/Exception.h>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

namespace exportmap {
namespace {

constexpr std::string_view kCommandNames[] = {"show", "lookup", "check"};
// Option descriptions start in this column of the help.
constexpr std::size_t kHelpColumn = 24;

std::string describe(std::string_view text) {
    return wrapped(text, kHelpWidth - kHelpColumn);
}

std::string paragraph(std::string_view text) {
    return wrapped(text, kHelpWidth);
}

// A footer ends its line, so that what the shell prints next starts on its own.
std::string footer(std::string_view text) {
    return paragraph(text) + "\n";
}

constexpr const char* kDescription =
    "Loads an export mapping file into the five export mapping tables (font, linetype, "
    "lineweight, pattern, layer) through the proxies, and shows, looks up or checks what "
    "they hold. FILE is a path, or - for standard input.";

constexpr const char* kFooter = "Examples:\n"
                                "  exportmap show\n"
                                "  exportmap show --format json tables.exportmap > tables.json\n"
                                "  exportmap lookup tables.exportmap font Arial\n"
                                "  cat tables.exportmap | exportmap check -\n"
                                "\n"
                                "Exit status: 0 success; 1 no mapping for the key, or a "
                                "malformed file; 2 a wrong command line; 3 the tool failed (the "
                                "output could not be written, an unexpected error, counts that "
                                "do not balance); 4 the reader of the output went away (a "
                                "closed pipe). `exportmap COMMAND --help` says more.";

// Where output that could not be written leaves the tool: quietly when the reader of a pipe
// went away (nobody is left to read a message), with the system's reason otherwise.
int outputFailed(const OutputFailure& failure) {
    if (failure.error() == EPIPE) {
        return kOutputClosed;
    }
    printUnchecked(stderr, "exportmap: error: {}\n", failure.what());
    return kInternalFault;
}

// Runs the chosen command; every proxy it makes is gone when it returns.
int runCommand(const std::function<int()>& command) {
    try {
        return command();
    } catch (const OutputFailure& failure) {
        return outputFailed(failure);
    } catch (const std::bad_alloc&) {
        printUnchecked(stderr, "exportmap: error: out of memory\n");
    } catch (const host::Exception& e) {
        printUnchecked(stderr, "exportmap: error: {}\n", e.Message().ToUtf8());
    } catch (const std::exception& e) {
        printUnchecked(stderr, "exportmap: error: {}\n", e.what());
    }
    return kInternalFault;
}

bool isCommand(std::string_view word) {
    return std::find(std::begin(kCommandNames), std::end(kCommandNames), word) !=
           std::end(kCommandNames);
}

// The command line's first word that is not an option: the command. `exportmap help
// [COMMAND]` is read as `exportmap [COMMAND] --help`; a word that names no command is refused
// with the nearest names. Returns the exit status when the command line is refused.
std::optional<int> readCommandWord(std::vector<std::string>& arguments) {
    bool help = false;
    for (std::size_t i = 0; i < arguments.size();) {
        const std::string& word = arguments[i];
        if (word.starts_with("-")) {
            ++i;
            continue; // --stats, --help, --version
        }
        if (word == "help") {
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
            help = true;
            continue; // the command to help with, if any, comes next
        }
        if (!isCommand(word)) {
            printUnchecked(stderr,
                           "exportmap: unknown command \"{}\"; expected one of show, lookup, "
                           "check{}\nRun with --help for more information.\n",
                           word, didYouMean(word, kCommandNames));
            return kUsage;
        }
        break;
    }
    if (help) {
        arguments.emplace_back("--help");
    }
    return std::nullopt;
}

std::string familyCheck(const std::string& name) {
    if (familyFromName(name)) {
        return {};
    }
    return "unknown family \"" + name +
           "\"; expected one of font, linetype, lineweight, pattern, layer" +
           didYouMean(name, familyNames());
}

// An option's value among `names`, with the nearest ones suggested for a value that is not;
// the help shows the names as {table,json,map}.
CLI::Validator oneOf(std::vector<std::string_view> names) {
    std::string shown;
    for (const std::string_view name : names) {
        shown += (shown.empty() ? "{" : ",") + std::string(name);
    }
    shown += "}";
    return CLI::Validator(
        [names](const std::string& value) -> std::string {
            if (std::find(names.begin(), names.end(), value) != names.end()) {
                return {};
            }
            std::string list;
            for (const std::string_view name : names) {
                list += (list.empty() ? "" : ", ") + std::string(name);
            }
            return "unknown value \"" + value + "\"; expected one of " + list +
                   didYouMean(value, names);
        },
        shown);
}

OutputFormat formatNamed(const std::string& name) {
    return name == "json"  ? OutputFormat::Json
           : name == "map" ? OutputFormat::Map
                           : OutputFormat::Table;
}

int runTool(int argc, char** argv) {
    CLI::App app{paragraph(kDescription), "exportmap"};
    app.get_formatter()->column_width(kHelpColumn);
    app.set_version_flag("--version", fmt::format("exportmap {}", toolVersion()),
                         describe("Print the version and exit"));
    app.set_help_flag("-h,--help", describe("Print this help and exit"));
    app.footer(footer(kFooter));
    app.require_subcommand(1);
    app.fallthrough(); // --stats may also follow the command
    bool stats = false;
    app.add_flag("--stats", stats,
                 describe("Print on stderr what the host runtime and the hospice did, and "
                          "whether every count balances at exit"));

    ShowRequest show;
    std::string showFile;
    std::string showFormat = "table";
    CLI::App* showCommand = app.add_subcommand(
        "show", describe("Load FILE (default: the bundled example) into the tables and print "
                         "each table in table order"));
    showCommand->footer(footer("Examples:\n"
                               "  exportmap show\n"
                               "  exportmap show --format map > mine.exportmap\n"
                               "  exportmap show --format json tables.exportmap | jq .font"));
    const CLI::Option* showFileOption =
        showCommand->add_option("FILE", showFile, describe("Mapping file, or - for stdin"));
    showCommand
        ->add_option("--format", showFormat,
                     describe("table: aligned columns; json: the same as JSON; map: the "
                              "mapping file format, which loads back into the same tables"))
        ->check(oneOf({"table", "json", "map"}))
        ->capture_default_str();

    LookupRequest lookup;
    std::string lookupFormat = "table";
    CLI::App* lookupCommand = app.add_subcommand(
        "lookup", describe("Load FILE into the tables and print the info that its FAMILY table "
                           "maps KEY to, or say that there is none (exit 1)"));
    lookupCommand->footer(footer("Examples:\n"
                                 "  exportmap lookup tables.exportmap font Arial\n"
                                 "  exportmap lookup tables.exportmap pattern Model Brick\n"
                                 "  exportmap lookup --format json tables.exportmap layer "
                                 "Walls \"\" ExteriorWall"));
    lookupCommand->add_option("FILE", lookup.file, describe("Mapping file, or - for stdin"))
        ->required();
    lookupCommand
        ->add_option("FAMILY", lookup.family,
                     describe("font, linetype, lineweight, pattern or layer"))
        ->required()
        ->check(CLI::Validator(familyCheck, "", ""));
    lookupCommand
        ->add_option("KEY", lookup.key,
                     describe("The key's values as the file spells them, unquoted: font and "
                              "linetype NAME; lineweight NUMBER; pattern TARGET NAME; layer "
                              "CATEGORY SUBCATEGORY [SPECIAL-TYPE]"))
        ->required();
    lookupCommand
        ->add_option("--format", lookupFormat,
                     describe("table: the info as text; json: the mapping as a JSON record"))
        ->check(oneOf({"table", "json"}))
        ->capture_default_str();

    CheckRequest check;
    std::string checkFormat = "text";
    CLI::App* checkCommand = app.add_subcommand(
        "check", describe("Report every malformed line of FILE with its line and column (exit 1 "
                          "if any), warn of keys that look alike, and load a well-formed file "
                          "into the tables"));
    checkCommand->footer(footer("Examples:\n"
                                "  exportmap check tables.exportmap\n"
                                "  exportmap check --strict --format json - < tables.exportmap"));
    checkCommand->add_option("FILE", check.file, describe("Mapping file, or - for stdin"))
        ->required();
    checkCommand
        ->add_option("--format", checkFormat,
                     describe("text: FILE:LINE:COLUMN: lines; json: the diagnostics as JSON "
                              "records"))
        ->check(oneOf({"text", "json"}))
        ->capture_default_str();
    checkCommand->add_flag("--strict", check.strict,
                           describe("Warnings fail the check too (exit 1)"));

    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> refused = readCommandWord(arguments)) {
        return *refused;
    }
    std::reverse(arguments.begin(), arguments.end()); // CLI11 takes them last first
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        // Help and the version go to stdout through the checked writer; faults to stderr.
        std::ostringstream out;
        const int status = app.exit(e, out, std::cerr);
        standardOutput().write(out.str());
        return status == 0 ? kSuccess : kUsage;
    }

    RuntimeStatistics statistics;
    int status = kSuccess;
    {
        // The application owns the hospice that receives what the finaliser thread releases.
        OskeraApplication application(kHospiceCapacity);
        statistics.attach(application);
        if (*showCommand) {
            if (*showFileOption) {
                show.file = showFile;
            }
            show.format = formatNamed(showFormat);
            status = runCommand([&] { return runShow(show, [&] { statistics.settle(); }); });
        } else if (*lookupCommand) {
            lookup.format = formatNamed(lookupFormat);
            status = runCommand([&] { return runLookup(lookup); });
        } else {
            check.format = formatNamed(checkFormat);
            status = runCommand([&] { return runCheck(check); });
        }
        statistics.settle();
        if (stats) {
            statistics.print(stderr);
        }
        if (!statistics.balanced()) {
            if (!stats) {
                statistics.print(stderr);
            }
            status = kInternalFault;
        }
        statistics.detach();
    }
    return status;
}

// Output is complete only once it has been written: what is still buffered is written and
// checked before the status is final.
int finish(int status) {
    try {
        standardOutput().flush();
    } catch (const OutputFailure& failure) {
        return status == kSuccess || status == kNotFoundOrInvalid ? outputFailed(failure) : status;
    }
    return status;
}

} // namespace
} // namespace exportmap

int main(int argc, char** argv) {
    using namespace exportmap;
    // A closed pipe makes writes fail with EPIPE instead of killing the tool, so that it ends
    // with its own status. Set before any thread starts, so every thread inherits it.
    std::signal(SIGPIPE, SIG_IGN);
    occupyStandardDescriptors();
    if (!standardOutputIsWritable()) {
        printUnchecked(stderr, "exportmap: error: stdout is closed or not open for writing; "
                               "expected somewhere to write the output\n");
        return kInternalFault;
    }
    return finish(runTool(argc, argv));
}
