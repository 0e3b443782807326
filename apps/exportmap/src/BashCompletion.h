// The bash completion script, written from the tool's own command line and the family table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace exportmap {

// The words each key value of one family may take: an enumeration's members, or none for
// free text (a name or a number).
struct FamilyKeyWords {
    std::string_view family;
    std::vector<std::vector<std::string_view>> values;
};

// Every family's key words, from lookup's definitions.
std::vector<FamilyKeyWords> familyKeyWords();

// A script for bash-completion that completes what `tool` takes at each place of the command
// line: commands, options, option values with a fixed set of names, files for FILE, the
// values of a positional with such names, and for the key values that follow a family its
// enumeration members (`keyWords`). Only the data differs between tools; the logic is fixed.
std::string bashCompletion(CLI::App& tool, const std::vector<FamilyKeyWords>& keyWords);

} // namespace exportmap
