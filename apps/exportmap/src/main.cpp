// exportmap: loads export mapping files into the export mapping tables through the proxies,
// and shows, looks up and checks them.
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exportmap/MappingModel.h>
#include <exportmap/NearestNames.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/Exception.h>

#include "BashCompletion.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "RuntimeStatistics.h"
#include "StandardOutput.h"
#include "Version.h"

namespace exportmap {
namespace {

// What the tool does, with the families' names from the family table.
std::string description() {
    std::string families;
    for (const std::string_view family : familyNames()) {
        families += (families.empty() ? "" : ", ") + std::string(family);
    }
    return "Loads an export mapping file into the export mapping tables (" + families +
           ") through the proxies, and shows, looks up or checks what they hold. " +
           std::string(kFileArgument) + " is a path, or - for standard input.";
}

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

// A wrong command line: the message, prefixed like every message of the tool, and where to
// read more.
int usageError(const std::string& message) {
    printUnchecked(stderr, "exportmap: {}\nRun with --help for more information.\n", message);
    return kUsage;
}

std::string commandList() {
    std::string list;
    for (const std::string_view name : commandNames()) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    return list;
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
        if (word == kHelpCommand) {
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
            help = true;
            continue; // the command to help with, if any, comes next
        }
        const auto names = commandNames();
        if (std::find(names.begin(), names.end(), word) == names.end()) {
            return usageError("unknown command \"" + word + "\"; expected one of " + commandList() +
                              didYouMean(word, names));
        }
        break;
    }
    if (help) {
        arguments.emplace_back("--help");
    }
    return std::nullopt;
}

// The option names `app` takes, long and short, with their dashes.
void addOptionNames(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group().empty()) {
            continue; // hidden: never suggested
        }
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
        for (const std::string& name : option->get_snames()) {
            names.push_back("-" + name);
        }
    }
}

// What the command line held that no option or argument took: an unknown option, answered
// with the nearest of the options the command takes, or a word too many.
int refuseExtra(const CLI::App& tool, const CLI::App* command, const std::string& extra) {
    const std::string where = command != nullptr ? " for " + command->get_name() : "";
    if (!extra.starts_with("-") || extra == "-") {
        return usageError("unexpected argument \"" + extra + "\"" + where);
    }
    std::vector<std::string> owned;
    addOptionNames(tool, owned);
    if (command != nullptr) {
        addOptionNames(*command, owned);
    }
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    const std::vector<std::string_view> names(owned.begin(), owned.end());
    std::string list; // the long names; the short ones are suggested too
    for (const std::string_view name : names) {
        if (name.starts_with("--")) {
            list += (list.empty() ? "" : ", ") + std::string(name);
        }
    }
    // "--fromat=json" is the option "--fromat" with a value.
    const std::string option = extra.substr(0, extra.find('='));
    return usageError("unknown option \"" + option + "\"" + where + "; expected one of " + list +
                      didYouMean(option, names));
}

// Where parsing stopped early: help or the version asked for (printed to stdout through the
// checked writer), or a wrong command line.
int parseEnded(const CLI::App& app, const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
        std::ostringstream out;
        app.exit(e, out, std::cerr);
        standardOutput().write(out.str());
        return kSuccess;
    }
    if (app.get_subcommands().empty()) {
        // A mistyped option before the command (`exportmap --verison`) is what went wrong,
        // not the command left out.
        if (!app.remaining().empty() && app.remaining().front().starts_with("-")) {
            return refuseExtra(app, nullptr, app.remaining().front());
        }
        return usageError("a command is required; expected one of " + commandList());
    }
    // The parser's own messages, with the command they are about.
    return usageError(app.get_subcommands().front()->get_name() + ": " + e.what());
}

// Runs the chosen command under an application whose hospice takes what the finaliser
// releases, then checks (and with --stats prints) that every count balances.
int runWithStatistics(const CommandRun& run, bool stats) {
    RuntimeStatistics statistics;
    int status = kSuccess;
    {
        // The application owns the hospice that receives what the finaliser thread releases.
        OskeraApplication application(kHospiceCapacity);
        statistics.attach(application);
        const CommandContext context{[&] {
            statistics.settle();
        }};
        status = runCommand([&] { return run(context); });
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

int runTool(int argc, char** argv) {
    CLI::App app{paragraph(description()), "exportmap"};
    app.get_formatter()->column_width(kHelpColumn);
    // The help calls them commands, as the messages and the manual page do.
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.set_version_flag("-V,--version", fmt::format("exportmap {}", toolVersion()),
                         describe("Print the version and exit"));
    app.set_help_flag("-h,--help", describe("Print this help and exit"));
    app.footer(footer(kFooter));
    app.require_subcommand(1);
    app.fallthrough(); // --stats may also follow the command
    // Unknown options are answered here, with the nearest names, not by the parser.
    app.allow_extras();
    bool stats = false;
    app.add_flag("--stats", stats,
                 describe("Print on stderr what the host runtime and the hospice did, and "
                          "whether every count balances at exit"));

    std::vector<std::pair<CLI::App*, CommandRun>> commands;
    for (const ToolCommand& command : kCommands) {
        CommandRun run = command.define(app, command.name);
        CLI::App* subcommand = app.get_subcommand(std::string(command.name));
        subcommand->allow_extras();
        subcommand->group("Commands");
        commands.emplace_back(subcommand, std::move(run));
    }
    // The build writes the installed bash completion with this; hidden from the help.
    app.add_flag_callback("--bash-completion",
                          [&app] {
                              standardOutput().write(bashCompletion(app, familyKeyWords()));
                              throw CLI::Success();
                          })
        ->group("");

    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> refused = readCommandWord(arguments)) {
        return *refused;
    }
    std::reverse(arguments.begin(), arguments.end()); // CLI11 takes them last first
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        return parseEnded(app, e);
    }

    const CLI::App* chosen = nullptr;
    const CommandRun* run = nullptr;
    for (const auto& [subcommand, commandRun] : commands) {
        if (*subcommand) {
            chosen = subcommand;
            run = &commandRun;
        }
    }
    for (const CLI::App* part : {static_cast<const CLI::App*>(&app), chosen}) {
        if (part != nullptr && !part->remaining().empty()) {
            return refuseExtra(app, chosen, part->remaining().front());
        }
    }

    return runWithStatistics(*run, stats);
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
