// Help text and checked option values shared by the commands' definitions.
#include "CommandLine.h"

#include <algorithm>
#include <array>

#include <CLI/CLI.hpp>

#include <exportmap/NearestNames.h>

namespace exportmap {

// The option names take the first 24 of the help's 80 columns, which leaves 56 for the text.
std::string describe(std::string_view text) {
    return wrapped(text, kHelpWidth - kHelpColumn);
}

std::string paragraph(std::string_view text) {
    return wrapped(text, kHelpWidth);
}

std::string footer(std::string_view text) {
    return paragraph(text) + "\n";
}

std::string listInWords(std::span<const std::string_view> names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For three names the separators are nothing, ", " and " or "; for two, the second is
        // already the last and gets " or ".
        list += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

namespace {
// The name oneOf gives its check, by which choicesOf finds it again.
constexpr const char* kChoicesCheck = "choices";
} // namespace

// The check keeps views of the names, not copies, so their characters must outlive it. No name may
// hold a comma, since choicesOf splits the shown list there.
CLI::Validator oneOf(std::vector<std::string_view> names, std::string_view noun) {
    std::string shown;
    for (const std::string_view name : names) {
        shown += (shown.empty() ? "{" : ",") + std::string(name);
    }
    shown += "}";
    return CLI::Validator(
        [names, noun = std::string(noun)](const std::string& value) -> std::string {
            // CLI11 takes an empty result as acceptance and other text as the error message.
            if (std::find(names.begin(), names.end(), value) != names.end()) {
                return {};
            }
            std::string list;
            for (const std::string_view name : names) {
                list += (list.empty() ? "" : ", ") + std::string(name);
            }
            return "unknown " + noun + " \"" + value + "\"; expected one of " + list +
                   didYouMean(value, names);
        },
        shown, kChoicesCheck);
}

std::vector<std::string> choicesOf(CLI::Option& option) {
    std::vector<std::string> names;
    try {
        // "{table,json,map}", as oneOf shows them.
        const std::string shown = option.get_validator(kChoicesCheck)->get_description();
        for (std::size_t at = 1; at < shown.size();) {
            // The last name has no comma after it, so the closing brace ends it. In "{table,json}"
            // the names start at 1 and 7 and end before 6 and 11; the next start, 12, stops the
            // loop.
            const std::size_t end = std::min(shown.find(',', at), shown.size() - 1);
            names.push_back(shown.substr(at, end - at));
            at = end + 1;
        }
    } catch (const CLI::OptionNotFound&) {
        // no oneOf check: no fixed names
    }
    return names;
}

// A name other than "json" and "map" falls through to Table.
OutputFormat formatNamed(const std::string& name) {
    return name == "json"  ? OutputFormat::Json
           : name == "map" ? OutputFormat::Map
                           : OutputFormat::Table;
}

std::span<const std::string_view> commandNames() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const auto names = [] {
        std::array<std::string_view, std::size(kCommands)> list;
        std::transform(std::begin(kCommands), std::end(kCommands), list.begin(),
                       [](const ToolCommand& command) { return command.name; });
        return list;
    }();
    return names;
}

} // namespace exportmap
