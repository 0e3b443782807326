// show --format json: the tables for other tools, member names after the proxies'
// properties, written one record at a time so that memory does not grow with the output.
#include "JsonOutput.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include <exportmap/EnumerationNames.h>
#include <exportmap/InvisibleCharacters.h>
#include <exportmap/Utf8Scalars.h>
#include <interfaceapi/host/Unicode.h>

namespace exportmap {
namespace {

void appendUnicodeEscape(std::string& out, unsigned unit) {
    fmt::format_to(std::back_inserter(out), "\\u{:04x}", unit);
}

bool needsEscape(char32_t c) {
    // nlohmann escapes the C0 controls but leaves DEL as it is; it is as invisible as they are.
    return c == 0x7F || isInvisibleCharacter(c);
}

// Always the name as a string; a value that names no member has its number as the name and
// again, as a JSON number, in a member "<member>Number" beside it.
void putEnumeration(JsonRecord& record, const std::string& member, const Enumeration& type,
                    std::int32_t value) {
    if (const std::optional<std::string_view> memberName = type.nameOf(value)) {
        record[member] = *memberName;
        return;
    }
    record[member] = std::to_string(value);
    record[member + "Number"] = value;
}

JsonRecord modifierRecords(const std::vector<LayerModifierValue>& values) {
    JsonRecord list = JsonRecord::array();
    for (const LayerModifierValue& m : values) {
        JsonRecord modifier;
        putEnumeration(modifier, "modifierType", kModifierType, m.modifierType);
        modifier["separator"] = m.separator;
        list.push_back(std::move(modifier));
    }
    return list;
}

} // namespace

std::string dumpJson(const nlohmann::ordered_json& value) {
    std::string dumped =
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // Outside strings a dumped text is ASCII without DEL: what is escaped here is always
    // inside a string, where \uXXXX reads back as the same character.
    const auto plain = [](char c) {
        return static_cast<unsigned char>(c) < 0x7F;
    };
    if (std::all_of(dumped.begin(), dumped.end(), plain)) {
        return dumped;
    }
    std::string out;
    out.reserve(dumped.size() + 16);
    std::size_t at = 0;
    while (at < dumped.size()) {
        if (plain(dumped[at])) {
            out += dumped[at++];
            continue;
        }
        const std::size_t length = utf8SequenceLength(dumped, at);
        // The dump has replaced every byte that is not UTF-8; DEL is the one byte left alone.
        const char32_t scalar = length > 1           ? utf8ScalarAt(dumped, at, length)
                                : dumped[at] == 0x7F ? U'\x7F'
                                                     : host::unicode::kReplacementCharacter;
        if (!needsEscape(scalar)) {
            out.append(dumped, at, length);
        } else if (scalar >= host::unicode::kFirstSupplementary) {
            // Beyond the BMP as a surrogate pair, as JSON spells it.
            appendUnicodeEscape(out, host::unicode::highSurrogateOf(scalar));
            appendUnicodeEscape(out, host::unicode::lowSurrogateOf(scalar));
        } else {
            appendUnicodeEscape(out, static_cast<unsigned>(scalar));
        }
        at += length;
    }
    return out;
}

JsonRecord jsonRecord(const FontMapping& m) {
    JsonRecord record;
    record["originalFontName"] = m.originalFontName;
    record["destinationFontName"] = m.destinationFontName;
    return record;
}

JsonRecord jsonRecord(const LinetypeMapping& m) {
    JsonRecord record;
    record["originalLinetypeName"] = m.originalLinetypeName;
    record["destinationLinetypeName"] = m.destinationLinetypeName;
    return record;
}

JsonRecord jsonRecord(const LineweightMapping& m) {
    JsonRecord record;
    record["originalLineweight"] = m.originalLineweight;
    record["destinationLineweightName"] = m.destinationLineweightName;
    return record;
}

JsonRecord jsonRecord(const PatternMapping& m) {
    JsonRecord record;
    putEnumeration(record, "originalFillPatternType", kFillPatternTarget,
                   m.originalFillPatternType);
    record["originalFillPatternName"] = m.originalFillPatternName;
    record["destinationPatternName"] = m.destinationPatternName;
    return record;
}

JsonRecord jsonRecord(const LayerMapping& m) {
    JsonRecord key;
    key["categoryName"] = m.key.categoryName;
    key["subCategoryName"] = m.key.subCategoryName;
    putEnumeration(key, "specialType", kSpecialType, m.key.specialType);
    JsonRecord info;
    putEnumeration(info, "categoryType", kLayerCategoryType, m.info.categoryType);
    info["layerName"] = m.info.layerName;
    info["cutLayerName"] = m.info.cutLayerName;
    info["colorName"] = m.info.colorName;
    info["colorNumber"] = m.info.colorNumber;
    info["cutColorNumber"] = m.info.cutColorNumber;
    info["layerModifiers"] = modifierRecords(m.info.layerModifiers);
    info["cutLayerModifiers"] = modifierRecords(m.info.cutLayerModifiers);
    JsonRecord record;
    record["key"] = std::move(key);
    record["info"] = std::move(info);
    return record;
}

JsonTablesWriter::JsonTablesWriter(StandardOutput& out)
    : m_out(out) {
    m_out.write("{\n");
}

void JsonTablesWriter::begin(Family family) {
    m_out.print("{}  \"{}\":[", m_families == 0 ? "" : ",\n", familyName(family));
    m_records = 0;
}

void JsonTablesWriter::end(Family) {
    m_out.write(m_records == 0 ? "]" : "\n  ]");
    ++m_families;
}

void JsonTablesWriter::finish() {
    m_out.write("\n}\n");
}

void JsonTablesWriter::put(const std::string& record) {
    m_out.write(m_records++ == 0 ? "\n    " : ",\n    ");
    m_out.write(record);
}

void writeJson(StandardOutput& out, const MappingFile& tables) {
    JsonTablesWriter writer(out);
    const auto table = [&](Family family, const auto& mappings) {
        writer.begin(family);
        for (const auto& m : mappings) {
            writer.record(m);
        }
        writer.end(family);
    };
    table(Family::Font, tables.fonts);
    table(Family::Linetype, tables.linetypes);
    table(Family::Lineweight, tables.lineweights);
    table(Family::Pattern, tables.patterns);
    table(Family::Layer, tables.layers);
    writer.finish();
}

} // namespace exportmap
