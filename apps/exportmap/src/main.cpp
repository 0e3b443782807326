// exportmap: loads export mapping files into the export mapping tables through the proxies,
// and shows, looks up and checks them.
#include "Commands.h"
#include "ExitStatus.h"
#include "RuntimeStatistics.h"
#include "Version.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <fmt/core.h>
#include <functional>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/Exception.h>
#include <string>

namespace exportmap {
namespace {

constexpr const char* kDescription =
    "Loads export mapping files into the five export mapping tables (font, linetype, "
    "lineweight, pattern, layer) through the proxies, and shows, looks up and checks them.";

// Runs the chosen command; every proxy it makes is gone when it returns.
int runCommand(const std::function<int()>& command) {
    try {
        return command();
    } catch (const host::Exception& e) {
        fmt::print(stderr, "exportmap: error: {}\n", e.Message().ToUtf8());
    } catch (const std::exception& e) {
        fmt::print(stderr, "exportmap: error: {}\n", e.what());
    }
    return kInternalFault;
}

int runTool(int argc, char** argv) {
    CLI::App app{kDescription, "exportmap"};
    app.set_version_flag("--version", fmt::format("exportmap {}", toolVersion()),
                         "Print the version and exit");
    app.footer("Exit status: 0 success; 1 no mapping for the key, or invalid input; 2 a wrong "
               "command line; 3 the tool itself failed (an unexpected error, or counts that do "
               "not balance).");
    app.require_subcommand(1);
    app.fallthrough(); // --stats may also follow the command
    bool stats = false;
    app.add_flag("--stats", stats,
                 "Print on stderr what the host runtime and the hospice did, and whether every "
                 "count balances at exit");

    ShowRequest show;
    std::string showFile;
    std::string showFormat = "table";
    CLI::App* showCommand = app.add_subcommand(
        "show", "Load FILE (default: the bundled example) and print each table in table order");
    const CLI::Option* showFileOption = showCommand->add_option("FILE", showFile, "Mapping file");
    showCommand
        ->add_option("--format", showFormat,
                     "table: aligned columns; json: the same as JSON; map: the mapping file "
                     "format, which loads back into the same tables")
        ->check(CLI::IsMember({"table", "json", "map"}))
        ->capture_default_str();

    LookupRequest lookup;
    CLI::App* lookupCommand = app.add_subcommand(
        "lookup", "Print the info that FILE maps KEY to, or say that there is none (exit 1)");
    lookupCommand->add_option("FILE", lookup.file, "Mapping file")->required();
    lookupCommand
        ->add_option("FAMILY", lookup.family, "font, linetype, lineweight, pattern or layer")
        ->required()
        ->check(CLI::IsMember({"font", "linetype", "lineweight", "pattern", "layer"}));
    lookupCommand
        ->add_option("KEY", lookup.key,
                     "The key's values as the file spells them, unquoted: font and linetype "
                     "NAME; lineweight NUMBER; pattern TARGET NAME; layer CATEGORY SUBCATEGORY "
                     "[SPECIAL-TYPE]")
        ->required();

    CheckRequest check;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "Report every malformed line of FILE with its line and column; exit 1 if any");
    checkCommand->add_option("FILE", check.file, "Mapping file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kSuccess : kUsage;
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
            show.format = showFormat == "json"  ? OutputFormat::Json
                          : showFormat == "map" ? OutputFormat::Map
                                                : OutputFormat::Table;
            status = runCommand([&] { return runShow(show, [&] { statistics.settle(); }); });
        } else if (*lookupCommand) {
            status = runCommand([&] { return runLookup(lookup); });
        } else {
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

} // namespace
} // namespace exportmap

int main(int argc, char** argv) {
    return exportmap::runTool(argc, argv);
}
