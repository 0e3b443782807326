// show --format json: the tables for other tools, member names after the proxies'
// properties, written one record at a time so that memory does not grow with the output.
#include "JsonOutput.h"

#include <exportmap/EnumerationNames.h>
#include <exportmap/InvisibleCharacters.h>
#include <exportmap/Utf8Scalars.h>

namespace exportmap {
namespace {

void appendUnicodeEscape(std::string& out, unsigned unit) {
    fmt::format_to(std::back_inserter(out), "\\u{:04x}", unit);
}

// A record under construction: members separated by commas, in the order given.
class Record {
public:
    explicit Record(std::string& out)
        : m_out(out) {
        m_out += '{';
    }
    void string(std::string_view member, std::string_view value) {
        name(member);
        appendJsonString(m_out, value);
    }
    void number(std::string_view member, std::int32_t value) {
        name(member);
        fmt::format_to(std::back_inserter(m_out), "{}", value);
    }
    // Always the name as a string; a value that names no member has its number as the name
    // and again, as a JSON number, in a member "<member>Number" beside it.
    void enumeration(std::string_view member, const Enumeration& type, std::int32_t value) {
        if (const std::optional<std::string_view> memberName = type.nameOf(value)) {
            string(member, *memberName);
            return;
        }
        string(member, std::to_string(value));
        number(std::string(member) + "Number", value);
    }
    void modifiers(std::string_view member, const std::vector<LayerModifierValue>& values) {
        name(member);
        m_out += '[';
        bool first = true;
        for (const LayerModifierValue& m : values) {
            if (!first) {
                m_out += ", ";
            }
            first = false;
            Record modifier(m_out);
            modifier.enumeration("modifierType", kModifierType, m.modifierType);
            modifier.string("separator", m.separator);
            modifier.close();
        }
        m_out += ']';
    }
    // Opens a member that holds a record of its own.
    Record nested(std::string_view member) {
        name(member);
        return Record(m_out);
    }
    void close() { m_out += '}'; }

private:
    void name(std::string_view member) {
        if (!m_first) {
            m_out += ", ";
        }
        m_first = false;
        appendJsonString(m_out, member);
        m_out += ": ";
    }

    std::string& m_out;
    bool m_first = true;
};

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendUnicodeEscape(out, byte);
        } else if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, at);
            const char32_t scalar = length == 1 ? U'\uFFFD' : utf8ScalarAt(text, at, length);
            if (length == 1 || isInvisibleCharacter(scalar)) {
                // Escaped so that it shows; beyond the BMP as a surrogate pair. A byte that is
                // not UTF-8 (never in names read back from the tables) becomes U+FFFD.
                if (scalar >= 0x10000) {
                    const auto offset = static_cast<unsigned>(scalar - 0x10000);
                    appendUnicodeEscape(out, 0xD800 + (offset >> 10));
                    appendUnicodeEscape(out, 0xDC00 + (offset & 0x3FF));
                } else {
                    appendUnicodeEscape(out, static_cast<unsigned>(scalar));
                }
            } else {
                out.append(text.substr(at, length));
            }
            at += length;
            continue;
        } else {
            out += static_cast<char>(byte);
        }
        ++at;
    }
    out += '"';
}

void appendJsonRecord(std::string& out, const FontMapping& m) {
    Record record(out);
    record.string("originalFontName", m.originalFontName);
    record.string("destinationFontName", m.destinationFontName);
    record.close();
}

void appendJsonRecord(std::string& out, const LinetypeMapping& m) {
    Record record(out);
    record.string("originalLinetypeName", m.originalLinetypeName);
    record.string("destinationLinetypeName", m.destinationLinetypeName);
    record.close();
}

void appendJsonRecord(std::string& out, const LineweightMapping& m) {
    Record record(out);
    record.number("originalLineweight", m.originalLineweight);
    record.string("destinationLineweightName", m.destinationLineweightName);
    record.close();
}

void appendJsonRecord(std::string& out, const PatternMapping& m) {
    Record record(out);
    record.enumeration("originalFillPatternType", kFillPatternTarget, m.originalFillPatternType);
    record.string("originalFillPatternName", m.originalFillPatternName);
    record.string("destinationPatternName", m.destinationPatternName);
    record.close();
}

void appendJsonRecord(std::string& out, const LayerMapping& m) {
    Record record(out);
    Record key = record.nested("key");
    key.string("categoryName", m.key.categoryName);
    key.string("subCategoryName", m.key.subCategoryName);
    key.enumeration("specialType", kSpecialType, m.key.specialType);
    key.close();
    Record info = record.nested("info");
    info.enumeration("categoryType", kLayerCategoryType, m.info.categoryType);
    info.string("layerName", m.info.layerName);
    info.string("cutLayerName", m.info.cutLayerName);
    info.string("colorName", m.info.colorName);
    info.number("colorNumber", m.info.colorNumber);
    info.number("cutColorNumber", m.info.cutColorNumber);
    info.modifiers("layerModifiers", m.info.layerModifiers);
    info.modifiers("cutLayerModifiers", m.info.cutLayerModifiers);
    info.close();
    record.close();
}

JsonTablesWriter::JsonTablesWriter(StandardOutput& out)
    : m_out(out) {
    m_out.write("{\n");
}

void JsonTablesWriter::begin(Family family) {
    m_out.print("{}  \"{}\": [", m_families == 0 ? "" : ",\n", familyName(family));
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
