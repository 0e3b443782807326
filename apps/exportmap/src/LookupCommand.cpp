// exportmap lookup: load the tables, then ask the family's table proxy for one key.
#include "Commands.h"
#include "ExitStatus.h"
#include "MappingSource.h"
#include "Output.h"
#include "ProxyTables.h"

#include <exportmap/EnumerationNames.h>
#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <fmt/core.h>

namespace exportmap {
namespace {

// The key's values from the command line, or the reason they are not a key.
struct KeyArguments {
    const std::vector<std::string>& values;
    std::string fault;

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

template <class F>
int lookUp(const MappingSource& source, const typename F::Mapping& keyOnly,
           const std::string& keyText) {
    const ProxyTables tables;
    tables.load(source.mappings);
    const std::optional<typename F::Mapping> found = tables.table<F>().lookup(keyOnly);
    if (!found) {
        fmt::print(stderr, "exportmap: {}: no {} mapping for the key {}\n", source.name,
                   familyName(F::kFamily), keyText);
        return kNotFoundOrInvalid;
    }
    StandardOutput& out = standardOutput();
    if constexpr (F::kFamily == Family::Layer) {
        printLayerInfo(out, found->info);
    } else if constexpr (F::kFamily == Family::Font) {
        out.print("{}\n", found->destinationFontName);
    } else if constexpr (F::kFamily == Family::Linetype) {
        out.print("{}\n", found->destinationLinetypeName);
    } else if constexpr (F::kFamily == Family::Lineweight) {
        out.print("{}\n", found->destinationLineweightName);
    } else {
        out.print("{}\n", found->destinationPatternName);
    }
    return kSuccess;
}

} // namespace

int runLookup(const LookupRequest& request) {
    const Family family = *familyFromName(request.family);
    const std::size_t given = request.key.size();
    const auto usage = [&](const char* expected) {
        fmt::print(stderr, "exportmap: lookup {} takes {}, got {} value{}\n", request.family,
                   expected, given, given == 1 ? "" : "s");
        return kUsage;
    };
    switch (family) {
    case Family::Font:
    case Family::Linetype:
        if (given != 1) {
            return usage("one key value: NAME");
        }
        break;
    case Family::Lineweight:
        if (given != 1) {
            return usage("one key value: NUMBER");
        }
        break;
    case Family::Pattern:
        if (given != 2) {
            return usage("two key values: TARGET NAME");
        }
        break;
    case Family::Layer:
        if (given != 2 && given != 3) {
            return usage("two or three key values: CATEGORY SUBCATEGORY [SPECIAL-TYPE]");
        }
        break;
    }

    KeyArguments arguments{request.key, {}};
    FontMapping font;
    LinetypeMapping linetype;
    LineweightMapping lineweight;
    PatternMapping pattern;
    LayerMapping layer;
    std::string keyText;
    bool ok = false;
    switch (family) {
    case Family::Font:
        ok = arguments.name(0, font.originalFontName);
        keyText = spellName(font.originalFontName);
        break;
    case Family::Linetype:
        ok = arguments.name(0, linetype.originalLinetypeName);
        keyText = spellName(linetype.originalLinetypeName);
        break;
    case Family::Lineweight:
        ok = arguments.number(0, lineweight.originalLineweight);
        keyText = std::to_string(lineweight.originalLineweight);
        break;
    case Family::Pattern:
        ok = arguments.enumeration(0, kFillPatternTarget, pattern.originalFillPatternType) &&
             arguments.name(1, pattern.originalFillPatternName);
        keyText = spellEnumeration(kFillPatternTarget, pattern.originalFillPatternType) + " " +
                  spellName(pattern.originalFillPatternName);
        break;
    case Family::Layer:
        ok = arguments.name(0, layer.key.categoryName) &&
             arguments.name(1, layer.key.subCategoryName) &&
             (given < 3 || arguments.enumeration(2, kSpecialType, layer.key.specialType));
        keyText = spellName(layer.key.categoryName) + " " + spellName(layer.key.subCategoryName) +
                  " " + spellEnumeration(kSpecialType, layer.key.specialType);
        break;
    }
    if (!ok) {
        // A key value the file format would refuse is a wrong command line, as a wrong
        // number of them is.
        fmt::print(stderr, "exportmap: lookup {}: {}\n", request.family, arguments.fault);
        return kUsage;
    }

    const std::optional<MappingSource> source = readSource(request.file);
    if (!source) {
        return kNotFoundOrInvalid;
    }
    switch (family) {
    case Family::Font:
        return lookUp<FontFamily>(*source, font, keyText);
    case Family::Linetype:
        return lookUp<LinetypeFamily>(*source, linetype, keyText);
    case Family::Lineweight:
        return lookUp<LineweightFamily>(*source, lineweight, keyText);
    case Family::Pattern:
        return lookUp<PatternFamily>(*source, pattern, keyText);
    case Family::Layer:
        break;
    }
    return lookUp<LayerFamily>(*source, layer, keyText);
}

} // namespace exportmap
