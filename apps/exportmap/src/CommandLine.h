// What every command needs to put itself on the command line: help text that fits, option
// values checked against their names, and the table of the tool's commands.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "HelpText.h"

namespace CLI {
class App;
class Option;
class Validator;
} // namespace CLI

namespace exportmap {

// Option descriptions start in this column of the help.
inline constexpr std::size_t kHelpColumn = 24;

// An option's description, wrapped to the space beside the option names.
std::string describe(std::string_view text);
// A paragraph wrapped to the help's width.
std::string paragraph(std::string_view text);
// A footer, which ends its line so that what the shell prints next starts on its own.
std::string footer(std::string_view text);

// "a, b or c": names for help text.
std::string listInWords(std::span<const std::string_view> names);

// An option's value among `names`, with the nearest ones suggested for a value that is not
// ("unknown `noun` ..."); the help shows the names as {table,json,map}.
CLI::Validator oneOf(std::vector<std::string_view> names, std::string_view noun = "value");
// The names an option's oneOf check takes, in order; none for an option without one.
std::vector<std::string> choicesOf(CLI::Option& option);

// The positional argument that names a mapping file (or - for standard input).
inline constexpr std::string_view kFileArgument = "FILE";
// The word that asks for help with the command after it: `exportmap help show`.
inline constexpr std::string_view kHelpCommand = "help";

// The output format an option's checked value names (text and table alike).
OutputFormat formatNamed(const std::string& name);

// What a command runs with once the command line has been read: the housekeeping that waits
// for the finaliser and empties the hospice, for commands that walk large tables.
struct CommandContext {
    std::function<void()> housekeeping;
};
using CommandRun = std::function<int(const CommandContext&)>;

// Adds the command `name` to `tool` with its options and help, and returns how to run it
// with what the command line gave them.
using DefineCommand = CommandRun (*)(CLI::App& tool, std::string_view name);

struct ToolCommand {
    std::string_view name;
    DefineCommand define;
};

// Each command's definition, in its own file beside its run function.
CommandRun defineShow(CLI::App& tool, std::string_view name);
CommandRun defineLookup(CLI::App& tool, std::string_view name);
CommandRun defineCheck(CLI::App& tool, std::string_view name);

// The tool's commands, in the order the help lists them.
inline constexpr ToolCommand kCommands[] = {
    {"show", defineShow},
    {"lookup", defineLookup},
    {"check", defineCheck},
};

// The commands' names, in kCommands' order.
std::span<const std::string_view> commandNames();

} // namespace exportmap
