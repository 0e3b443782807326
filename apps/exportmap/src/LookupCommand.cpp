// exportmap lookup: load the tables, then ask the family's table proxy for one key.
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exportmap/EnumerationNames.h>
#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <exportmap/NearestNames.h>
#include <exportmap/tables/ProxyTables.h>

#include "BashCompletion.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "JsonOutput.h"
#include "KeySuggestions.h"
#include "MappingSource.h"
#include "Output.h"
#include "StandardOutput.h"

namespace exportmap {
namespace {

// The key's values from the command line, or the reason they are not a key.
struct KeyArguments {
    // Refers to the request's own vector, so the request must outlive this object. The accessors
    // below index it unchecked: parseKey() tests the index against its size first.
    const std::vector<std::string>& values;
    // Empty as long as no value has failed; run() prints it when parseKey() gives false.
    std::string fault;

    // Copies the value only once it is valid, so on failure the key's field keeps its default. The
    // message counts from one: index 0 is reported as key value 1.
    bool name(std::size_t index, std::string& out) {
        if (!isValidName(values[index])) {
            fault = "key value " + std::to_string(index + 1) +
                    " is not valid UTF-8 text without U+0000";
            return false;
        }
        out = values[index];
        return true;
    }
    bool number(std::size_t index, std::int32_t& out) {
        // The value is stored even when parsing failed, so callers go by the returned flag and not
        // by what `out` holds.
        const ParsedNumber parsed = parseInt32(values[index]);
        fault = parsed.error;
        out = parsed.value;
        return fault.empty();
    }
    bool enumeration(std::size_t index, const Enumeration& type, std::int32_t& out) {
        const ParsedNumber parsed = parseEnumeration(type, values[index]);
        fault = parsed.error;
        out = parsed.value;
        return fault.empty();
    }
};

// The names a mapping file and the command line give the members of enumeration E.
template <class E>
const Enumeration& enumerationNames() {
    static constexpr const auto& row = families::Enumeration<E>::kDescription;
    // Built once per enumeration type, on first use, and alive until the program ends. That lets
    // familyKeyWords() hand out views of member names without copying them.
    static const Enumeration names{row.words, row.members};
    return names;
}

// One family's lookup: the key from the command line (checked before the file is read), then
// the tables loaded and asked for it.
template <class Traits>
struct FamilyLookup {
    using Bridge = FamilyBridge<Traits>;
    using Fields = typename Bridge::Fields;
    using Mapping = typename Bridge::Mapping;
    using Properties =
        std::remove_cvref_t<decltype(families::Class<typename Traits::Key>::kProperties)>;
    // Counts optional fields too: it is the most values a key can take, and the number of places
    // that parseKey() and keyText() walk.
    static constexpr std::size_t kKeyFields = bridge::kSize<decltype(Fields::kKeyFields)>;

    // Gives the exit status: kUsage for a wrong count or value, kNotFoundOrInvalid for an unusable
    // file or an absent key, kSuccess once the info is printed.
    static int run(const LookupRequest& request) {
        const std::size_t given = request.key.size();
        // Only trailing values may be left out. With three key fields of which one is optional,
        // two or three values pass; one fails because 1 + 1 < 3, and four fail because 4 > 3.
        if (given > kKeyFields || given + Fields::kOptionalKeyFields < kKeyFields) {
            printUnchecked(stderr, "exportmap: lookup {} takes {}, got {} value{}\n",
                           request.family, Fields::kKeyUsage, given, given == 1 ? "" : "s");
            return kUsage;
        }
        KeyArguments arguments{request.key, {}};
        // A whole mapping of which only the key is filled in: lookup() takes this type, and the
        // info stays at its defaults.
        Mapping keyOnly;
        if (!parseKey(arguments, Fields::key(keyOnly))) {
            // A key value the file format would refuse is a wrong command line, as a wrong
            // number of them is.
            printUnchecked(stderr, "exportmap: lookup {}: {}\n", request.family, arguments.fault);
            return kUsage;
        }
        // Made before the file is read, so that reading and loading share one quiet first second.
        ProgressLine progress;
        const std::optional<MappingSource> source = readSource(request.file, progress);
        // readSource() has already printed the reason, so only the status is left to give.
        if (!source) {
            return kNotFoundOrInvalid;
        }
        const ProxyTables tables;
        tables.load(source->mappings, [&](std::size_t done) {
            progress.mappings("loading the tables", done, source->mappings.size());
        });
        const std::optional<Mapping> found = tables.table<Bridge>().lookup(keyOnly);
        // Must come before any output below: the result or the error may go to the terminal that
        // shows the progress line.
        progress.clear();
        if (!found) {
            // The keys are gathered only after a miss, from the mappings as read and not from the
            // tables. Each goes in twice: raw for comparing, spelled for showing in the
            // suggestion.
            std::vector<KeyText> keys;
            for (const Mapping& m : Bridge::of(source->mappings)) {
                keys.push_back({keyText(Fields::key(m), true), keyText(Fields::key(m))});
            }
            printUnchecked(stderr, "exportmap: {}: no {} mapping for the key {}{}\n", source->name,
                           familyName(Bridge::kFamily), keyText(Fields::key(keyOnly)),
                           didYouMeanKey(keyText(Fields::key(keyOnly), true), keys));
            return kNotFoundOrInvalid;
        }
        StandardOutput& out = standardOutput();
        if (request.format == OutputFormat::Json) {
            // The whole mapping, key and info, as a record of show's JSON.
            out.write(dumpJson(jsonRecord(*found)) + "\n");
        } else if constexpr (std::is_same_v<typename Fields::InfoValue, LayerInfoValue>) {
            printLayerInfo(out, found->info);
        } else {
            // An info of one name: the name alone.
            static_assert(bridge::kSize<decltype(Fields::kInfoFields)> == 1);
            // The pointer to member applies to the mapping inside the optional, since unary *
            // binds tighter than .* does.
            out.print("{}\n", *found.*std::get<0>(Fields::kInfoFields));
        }
        return kSuccess;
    }

    // Reads the given key values in order; the first fault ends it. Values left out keep the
    // key's defaults.
    template <class Value>
    static bool parseKey(KeyArguments& arguments, Value& key) {
        // The fold over && runs left to right and stops at the first false, so `fault` describes
        // the first bad value. The size test comes before parseField() and keeps it inside the
        // vector: with two values for three fields, I = 2 gives true at once and the third field
        // is left alone.
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return ((I >= arguments.values.size() || parseField<I>(arguments, key)) && ...);
        }
        (std::make_index_sequence<kKeyFields>{});
    }

    // Chooses the parser by the host type of property I, because enumerations and plain numbers
    // are both stored as std::int32_t and the field's own type cannot tell them apart. This needs
    // kProperties and kKeyFields to list the key's values in the same order.
    template <std::size_t I, class Value>
    static bool parseField(KeyArguments& arguments, Value& key) {
        using Host = typename std::tuple_element_t<I, Properties>::Type;
        auto& field = key.*std::get<I>(Fields::kKeyFields);
        if constexpr (std::is_same_v<Host, host::String>) {
            return arguments.name(I, field);
        } else if constexpr (std::is_enum_v<Host>) {
            return arguments.enumeration(I, enumerationNames<Host>(), field);
        } else {
            return arguments.number(I, field);
        }
    }

    // The key as messages spell it: its values, separated by spaces; with `raw`, names as
    // they are (for comparing keys), not spelled as the file format would.
    template <class Value>
    static std::string keyText(const Value& key, bool raw = false) {
        std::string text;
        bridge::forEachIndex<kKeyFields>([&](auto i) {
            using Host = typename std::tuple_element_t<i, Properties>::Type;
            const auto& field = key.*std::get<i>(Fields::kKeyFields);
            if (!text.empty()) {
                text += ' ';
            }
            if constexpr (std::is_same_v<Host, host::String>) {
                // Raw names are joined without quotes, so an empty name between two others shows
                // only as two adjacent spaces.
                text += raw ? field : spellName(field);
            } else if constexpr (std::is_enum_v<Host>) {
                text += spellEnumeration(enumerationNames<Host>(), field);
            } else {
                text += std::to_string(field);
            }
        });
        return text;
    }
};

// Runs the lookup of the family named on the command line.
template <class... Traits>
struct LookupByFamily {
    // Turns the run-time family into a compile-time type: the fold over || tries each type and
    // stops at the first whose family matches. If none does, the status stays kUsage.
    static int run(const LookupRequest& request, Family family) {
        int status = kUsage;
        static_cast<void>(([&] {
            // Must be `if constexpr`: types that are not Mapped are then skipped without
            // instantiating MappingFields or FamilyLookup for them.
            if constexpr (Mapped<Traits>) {
                if (MappingFields<Traits>::kFamily == family) {
                    status = FamilyLookup<Traits>::run(request);
                    return true;
                }
            }
            return false;
        }() || ...));
        return status;
    }
};

// "font NAME; ...; layer CATEGORY SUBCATEGORY [SPECIAL-TYPE]": each family's key values, as
// its usage message names them after the count.
template <class... Traits>
struct KeyForms {
    static std::string list() {
        std::string list;
        const auto one = [&](Family family, std::string_view usage) {
            // Keeps what follows the first ": " of the usage text, which therefore has to contain
            // one. In a text such as "1 value: NAME" the separator is at 7, so the cut at 9 leaves
            // "NAME".
            list += (list.empty() ? "" : "; ") + std::string(familyName(family)) + " " +
                    std::string(usage.substr(usage.find(": ") + 2));
        };
        // Each step gives true, so the fold over && visits all types in order; it serves as a loop
        // over the pack.
        static_cast<void>(([&] {
            if constexpr (Mapped<Traits>) {
                one(MappingFields<Traits>::kFamily, MappingFields<Traits>::kKeyUsage);
            }
            return true;
        }() && ...));
        return list;
    }
};

// Each family's key values, place by place: an enumeration's member names, or none.
template <class... Traits>
struct KeyWords {
    // The outer order is that of the type pack, the inner one that of the key fields, so a value's
    // place on the command line is its index in `values`.
    static std::vector<FamilyKeyWords> list() {
        std::vector<FamilyKeyWords> list;
        static_cast<void>(([&] {
            if constexpr (Mapped<Traits>) {
                using Fields = MappingFields<Traits>;
                using Properties = std::remove_cvref_t<
                    decltype(families::Class<typename Traits::Key>::kProperties)>;
                FamilyKeyWords family{familyName(Fields::kFamily), {}};
                bridge::forEachIndex<bridge::kSize<decltype(Fields::kKeyFields)>>([&](auto i) {
                    using Host = typename std::tuple_element_t<i, Properties>::Type;
                    // Added for names and numbers as well, where it stays empty: without it, the
                    // words of later places would move forward by one. The reference is used only
                    // until the next place is added, which may move the lists.
                    std::vector<std::string_view>& names = family.values.emplace_back();
                    if constexpr (std::is_enum_v<Host>) {
                        for (const EnumerationMember& member : enumerationNames<Host>().members) {
                            names.push_back(member.name);
                        }
                    }
                });
                list.push_back(std::move(family));
            }
            return true;
        }() && ...));
        return list;
    }
};

} // namespace

std::vector<FamilyKeyWords> familyKeyWords() {
    return families::AllFamilies<KeyWords>::list();
}

// Dereferences the family without a test, so request.family must be a known name. On the command
// line the check on FAMILY in defineLookup() sees to that.
int runLookup(const LookupRequest& request) {
    return families::AllFamilies<LookupByFamily>::run(request, *familyFromName(request.family));
}

CommandRun defineLookup(CLI::App& tool, std::string_view name) {
    struct Options {
        LookupRequest request;
        std::string format = "table";
    };
    // Shared because the parser writes into these fields after this function has returned, and the
    // returned closure reads them later still. The closure's copy keeps them alive.
    const auto options = std::make_shared<Options>();
    CLI::App* command = tool.add_subcommand(
        std::string(name), describe("Load FILE into the tables and print the info that its FAMILY "
                                    "table maps KEY to, or say that there is none (exit 1)"));
    command->footer(footer("Examples:\n"
                           "  exportmap lookup tables.exportmap font Arial\n"
                           "  exportmap lookup tables.exportmap pattern Model Brick\n"
                           "  exportmap lookup --format json tables.exportmap layer "
                           "Walls \"\" ExteriorWall"));
    // Positional arguments are filled in the order they are added here: FILE, FAMILY, then KEY,
    // which takes several values and so has to come last.
    command
        ->add_option(std::string(kFileArgument), options->request.file,
                     describe("Mapping file, or - for stdin"))
        ->required();
    command->add_option("FAMILY", options->request.family, describe("The table to ask"))
        ->required()
        ->check(oneOf({familyNames().begin(), familyNames().end()}, "family"));
    // `required` only demands at least one value. How many a family takes is not known until
    // FAMILY is parsed, so FamilyLookup::run() checks the count.
    command
        ->add_option("KEY", options->request.key,
                     describe("The key's values as the file spells them, unquoted: " +
                              families::AllFamilies<KeyForms>::list()))
        ->required();
    command
        ->add_option("--format", options->format,
                     describe("table: the info as text; json: the mapping as a JSON record"))
        ->check(oneOf({"table", "json"}))
        ->capture_default_str();
    // Runs after parsing, so the format is converted here; at definition time `format` still holds
    // its default.
    return [options](const CommandContext&) {
        options->request.format = formatNamed(options->format);
        return runLookup(options->request);
    };
}

} // namespace exportmap
