// Writes the bash completion script: the command line's words as data, read from the parser's
// own definitions, and one fixed function that offers them.
#include "BashCompletion.h"

#include <algorithm>
#include <map>

#include <CLI/CLI.hpp>

#include <exportmap/MappingModel.h>

#include "CommandLine.h"

namespace exportmap {
namespace {

// Every word the script offers is single-quoted, so that nothing in a name reaches the shell.
std::string singleQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

template <class Names>
std::string words(const Names& names) {
    std::string list;
    for (const auto& name : names) {
        list += (list.empty() ? "" : " ") + std::string(name);
    }
    return list;
}

// The long names of the options a user types: every shown option, not the hidden ones.
std::vector<std::string> longOptions(const CLI::App& app, bool withHelp) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        const bool special = option == app.get_help_ptr() || option == app.get_version_ptr();
        if (!option->nonpositional() || option->get_group().empty() || (special && !withHelp)) {
            continue;
        }
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    return names;
}

// The fixed part: reads the words before the cursor as the parser does (an option that takes
// a value takes the next word too), then offers what the data says fits the cursor's place.
constexpr std::string_view kFunction = R"(
_exportmap() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local takes_value=" ${_exportmap_words[takes-value]} "
    local command="" index word
    local -a positionals=()
    for ((index = 1; index < COMP_CWORD; index++)); do
        word=${COMP_WORDS[index]}
        if [[ $takes_value == *" $word "* ]]; then
            ((index++))
        elif [[ $word != -* ]]; then
            if [[ -z $command ]]; then
                command=$word
            else
                positionals+=("$word")
            fi
        fi
    done

    local offered
    if [[ $takes_value == *" $previous "* ]]; then
        offered=${_exportmap_words[value:$command:$previous]-}
    elif [[ -z $command ]]; then
        offered="${_exportmap_words[commands]} ${_exportmap_words[options:]}"
    elif [[ $current == -* ]]; then
        offered=${_exportmap_words[options:$command]-}
    else
        local place=${#positionals[@]}
        local rest=${_exportmap_words[rest:$command]-}
        if [[ -n $rest ]] && ((place >= rest)); then
            offered=${_exportmap_words[after:$command:${positionals[rest - 1]}:$((place - rest))]-}
        elif [[ ${_exportmap_words[files:$command:$place]-} == yes ]]; then
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$current"))
            return
        else
            offered=${_exportmap_words[argument:$command:$place]-}
        fi
    fi
    COMPREPLY=($(compgen -W "$offered" -- "$current"))
}
complete -F _exportmap exportmap
)";

} // namespace

std::string bashCompletion(CLI::App& tool, const std::vector<FamilyKeyWords>& keyWords) {
    std::map<std::string, std::string> data; // sorted, so the script's bytes are stable
    std::vector<std::string> takesValue;
    std::vector<std::string> commands = {std::string(kHelpCommand)};
    for (const CLI::App* command : tool.get_subcommands({})) {
        commands.push_back(command->get_name());
    }
    data["commands"] = words(commands);
    data["options:"] = words(longOptions(tool, true));
    // `help COMMAND` takes a command's name.
    data["argument:" + std::string(kHelpCommand) + ":0"] =
        words(std::vector(commands.begin() + 1, commands.end()));

    const std::vector<std::string> inherited =
        longOptions(tool, false); // --stats, after the command
    for (CLI::App* command : tool.get_subcommands({})) {
        const std::string name = command->get_name();
        std::vector<std::string> options = longOptions(*command, true);
        options.insert(options.end(), inherited.begin(), inherited.end());
        std::sort(options.begin(), options.end());
        data["options:" + name] = words(options);
        std::size_t place = 0;
        for (CLI::Option* option : command->get_options()) {
            const std::vector<std::string> choices = choicesOf(*option);
            if (option->nonpositional()) {
                if (option->get_expected_max() > 0) { // not a flag
                    for (const std::string& longName : option->get_lnames()) {
                        takesValue.push_back("--" + longName);
                        data["value:" + name + ":--" + longName] = words(choices);
                    }
                }
                continue;
            }
            const std::string at = name + ":" + std::to_string(place);
            if (option->get_name() == kFileArgument) {
                data["files:" + at] = "yes";
            } else if (!choices.empty()) {
                data["argument:" + at] = words(choices);
            } else if (option->get_items_expected_max() > 1 && place > 0) {
                // Values that follow a family: each family's key values, place by place.
                data["rest:" + name] = std::to_string(place);
                for (const FamilyKeyWords& family : keyWords) {
                    for (std::size_t value = 0; value < family.values.size(); ++value) {
                        if (!family.values[value].empty()) {
                            data["after:" + name + ":" + std::string(family.family) + ":" +
                                 std::to_string(value)] = words(family.values[value]);
                        }
                    }
                }
            }
            ++place;
        }
    }
    std::sort(takesValue.begin(), takesValue.end());
    takesValue.erase(std::unique(takesValue.begin(), takesValue.end()), takesValue.end());
    data["takes-value"] = words(takesValue);

    std::string script = "# bash completion for exportmap. Generated by `exportmap "
                         "--bash-completion` from the tool's\n# command line and the family "
                         "table; do not edit.\ndeclare -gA _exportmap_words=(\n";
    for (const auto& [key, value] : data) {
        script += "    [" + singleQuoted(key) + "]=" + singleQuoted(value) + "\n";
    }
    script += ")";
    script += kFunction;
    return script;
}

} // namespace exportmap
