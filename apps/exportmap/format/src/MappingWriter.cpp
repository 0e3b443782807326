// The writer: the reader's grammar in reverse, quoting whatever an unquoted word cannot hold.
#include <cstdio>

#include <exportmap/EnumerationNames.h>
#include <exportmap/InvisibleCharacters.h>
#include <exportmap/MappingWriter.h>
#include <exportmap/Utf8Scalars.h>

#include "FormatSpelling.h"

namespace exportmap {
namespace {

// Characters a name may show unquoted in written output: a conservative ASCII set, so that
// the output never depends on how a reader treats other characters.
bool plainCharacter(char c) noexcept {
    // Space, comma, equals sign, brackets, double quote and # are absent because the written lines
    // use them as structure. A byte of a non-ASCII character matches no range here, so such a name
    // is quoted.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '+' || c == '/' || c == '&' || c == '\'';
}

void appendModifiers(std::string& out, std::string_view field,
                     const std::vector<LayerModifierValue>& modifiers) {
    // An empty list adds nothing, not even the field name.
    if (modifiers.empty()) {
        return;
    }
    out += ' ';
    out += field;
    out += "=(";
    bool first = true;
    for (const LayerModifierValue& modifier : modifiers) {
        if (!first) {
            out += ", ";
        }
        first = false;
        out += spellEnumeration(kModifierType, modifier.modifierType);
        out += ' ';
        // A separator holding a comma or closing parenthesis comes back quoted, so it can't be
        // mistaken for the list's own punctuation. An empty one is written as "".
        out += spellName(modifier.separator);
    }
    out += ')';
}

void appendEscape(std::string& out, char32_t c) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(c));
    out += escaped;
}

void appendSection(std::string& out, Family family) {
    // The leading newline leaves a blank line before the section, as the text before it already
    // ends its own line.
    out += "\n[";
    out += familyName(family);
    out += "]\n";
}

} // namespace

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    std::size_t at = 0;
    while (at < name.size()) {
        const char c = name[at];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The casts matter where char is signed: a byte such as 0xC3 would otherwise be
            // negative and pass as a control character.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                appendEscape(out, static_cast<unsigned char>(c));
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                // Characters a reader could not see are escaped, so that they show.
                const std::size_t length = utf8SequenceLength(name, at);
                const char32_t scalar = utf8ScalarAt(name, at, length);
                if (isInvisibleCharacter(scalar)) {
                    appendEscape(out, scalar);
                } else {
                    out.append(name.substr(at, length));
                }
                // Moves past the whole sequence at once, from 4 to 7 for three bytes, and the
                // continue skips the single step below. The length must be at least 1 or the loop
                // would not advance.
                at += length;
                continue;
            } else {
                out += c;
            }
        }
        ++at;
    }
    out += '"';
    return out;
}

// An empty name becomes "" so that it still holds its position in a line. Arial-Bold stays as it
// is, while Arial Bold is quoted for its space.
std::string spellName(std::string_view name) {
    bool plain = !name.empty() && name != "->";
    for (const char c : name) {
        plain = plain && plainCharacter(c);
    }
    return plain ? std::string(name) : quoteName(name);
}

std::string spellEnumeration(const Enumeration& enumeration, std::int32_t value) {
    if (const std::optional<std::string_view> name = enumeration.nameOf(value)) {
        return std::string(*name);
    }
    // A value without a name is kept as its decimal number rather than dropped.
    return std::to_string(value);
}

std::string_view mappingFileHeader() noexcept {
    // Built on the first call and kept for the life of the program, so the returned view stays
    // valid.
    static const std::string header =
        "# Export mapping tables, written by exportmap.\n" + detail::headerLine() + "\n";
    return header;
}

void appendSectionHeader(std::string& out, Family family) {
    appendSection(out, family);
}

void appendMappingLine(std::string& out, const FontMapping& m) {
    out += spellName(m.originalFontName) + " -> " + spellName(m.destinationFontName) + "\n";
}

void appendMappingLine(std::string& out, const LinetypeMapping& m) {
    out += spellName(m.originalLinetypeName) + " -> " + spellName(m.destinationLinetypeName) + "\n";
}

void appendMappingLine(std::string& out, const LineweightMapping& m) {
    out += std::to_string(m.originalLineweight) + " -> " + spellName(m.destinationLineweightName) +
           "\n";
}

void appendMappingLine(std::string& out, const PatternMapping& m) {
    out += spellEnumeration(kFillPatternTarget, m.originalFillPatternType) + " " +
           spellName(m.originalFillPatternName) + " -> " + spellName(m.destinationPatternName) +
           "\n";
}

void appendMappingLine(std::string& out, const LayerMapping& m) {
    const LayerInfoValue& info = m.info;
    // No space follows the arrow because each field written below brings its own leading space.
    out += spellName(m.key.categoryName) + " " + spellName(m.key.subCategoryName) + " " +
           spellEnumeration(kSpecialType, m.key.specialType) + " ->";
    for (const LayerField& field : kLayerFields) {
        const auto named = [&](const std::string& value) {
            out += ' ';
            out += field.name;
            out += '=';
            out += value;
        };
        // The kind decides which member pointer of the field is followed: text, number or
        // modifiers. A new kind needs a case here, or its field is silently omitted.
        switch (field.kind) {
        case LayerFieldKind::Name:
            named(spellName(info.*field.text));
            break;
        case LayerFieldKind::Number:
            named(std::to_string(info.*field.number));
            break;
        case LayerFieldKind::CategoryType:
            named(spellEnumeration(kLayerCategoryType, info.*field.number));
            break;
        case LayerFieldKind::Modifiers:
            appendModifiers(out, field.name, info.*field.modifiers); // left out when empty
            break;
        }
    }
    out += '\n';
}

void writeMappings(const MappingFile& mappings, const WrittenText& write) {
    // One piece at a time, each reusing one buffer: the header, then each section's header
    // with its first mapping, then a line per mapping.
    std::string out(mappingFileHeader());
    // The list's element type picks the appendMappingLine overload, so each family's mapping type
    // needs one.
    const auto section = [&](Family family, const auto& list) {
        appendSectionHeader(out, family);
        for (const auto& m : list) {
            appendMappingLine(out, m);
            // The piece views the buffer that is cleared next, so a callback that needs the text
            // later must copy it.
            write(out);
            out.clear();
        }
    };
    forEachFamily(mappings, section);
    // Sends what no mapping has flushed, such as the headers of empty sections at the end. With no
    // mappings at all, the whole output goes out here; after a final section with mappings, this
    // piece is empty.
    write(out);
}

std::string writeMappings(const MappingFile& mappings) {
    std::string text;
    // Joins the pieces in order, so the text matches what the callback form delivers.
    writeMappings(mappings, [&](std::string_view piece) { text += piece; });
    return text;
}

} // namespace exportmap
