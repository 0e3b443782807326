// show --format table: aligned columns.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#include <exportmap/EnumerationNames.h>
#include <exportmap/InvisibleCharacters.h>
#include <exportmap/LayerFields.h>
#include <exportmap/MappingWriter.h>
#include <exportmap/Utf8Scalars.h>

#include "Output.h"

namespace exportmap {
namespace {

using Row = std::vector<std::string>;

// Decodes the character at `at` and moves `at` past it. It trusts the lead byte for the length and
// validates nothing. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9 and advance by two.
char32_t nextScalar(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t scalar = length == 1   ? lead
                      : length == 2 ? (lead & 0x1Fu)
                      : length == 3 ? (lead & 0x0Fu)
                                    : (lead & 0x07u);
    // The bound on the text's size keeps a cut-off sequence from reading past the end. `at` may
    // still land beyond the end afterwards, so callers must loop on `at < text.size()`, not on
    // equality.
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    }
    at += length;
    return scalar;
}

// Characters counted as two terminal columns. The ranges are inclusive and cover whole blocks, so
// the width is a close estimate for alignment, not a full Unicode width table.
bool isWide(char32_t c) noexcept {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Characters counted as no column of their own: combining marks, zero-width characters and
// direction marks, and variation selectors.
bool isCombining(char32_t c) noexcept {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

std::string enumerationCell(const Enumeration& enumeration, std::int32_t value) {
    return spellEnumeration(enumeration, value);
}

// Gives "type separator" pairs joined by commas. Quoting the separator keeps a blank or a comma in
// it distinct from the list's own punctuation. An empty list gives an empty cell.
std::string modifiersCell(const std::vector<LayerModifierValue>& modifiers) {
    std::string text;
    for (const LayerModifierValue& modifier : modifiers) {
        if (!text.empty()) {
            text += ", ";
        }
        text += spellEnumeration(kModifierType, modifier.modifierType) + " " +
                quoteName(modifier.separator);
    }
    return text;
}

// Works in two passes, since a column's width is known only after every row has been measured.
// Each row needs as many cells as there are headings.
void printTable(StandardOutput& out, Family family, const Row& headings,
                const std::vector<Row>& rows) {
    const std::size_t count = rows.size();
    out.print("{} table: {} mapping{}\n", familyName(family), count, count == 1 ? "" : "s");
    // An empty family still gets its title line with a count of 0, but no headings.
    if (rows.empty()) {
        return;
    }
    std::vector<std::size_t> widths(headings.size());
    for (std::size_t c = 0; c < headings.size(); ++c) {
        widths[c] = displayWidth(headings[c]);
        // Measured in terminal columns and not bytes, or names outside ASCII would push later
        // columns out of line.
        for (const Row& row : rows) {
            widths[c] = std::max(widths[c], displayWidth(row[c]));
        }
    }
    const auto printRow = [&](const Row& row) {
        std::string line = "  ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                // The width is the column's maximum, so the subtraction cannot wrap. A cell of 2
                // in a column of 5 gets 5 - 2 + 2 = 5 spaces, the last two being the gap between
                // columns.
                line.append(widths[c] - displayWidth(row[c]) + 2, ' ');
            }
        }
        // Empty cells at the end of a row leave padding behind, which is cut here. The loop counts
        // on a non-blank character somewhere in the row, because back() needs a non-empty string.
        while (line.back() == ' ') {
            line.pop_back();
        }
        out.print("{}\n", line);
    };
    printRow(headings);
    for (const Row& row : rows) {
        printRow(row);
    }
}

} // namespace

// An "e" followed by U+0301 measures 1 + 0 = 1, and U+65E5 measures 2.
std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = nextScalar(text, at);
        width += isCombining(c) ? 0u : isWide(c) ? 2u : 1u;
    }
    return width;
}

// Shows a name bare when that is unambiguous, and quoted otherwise. Empty names, blanks at either
// end, control characters and invisible characters would be lost or misread in a padded column.
std::string cellText(std::string_view name) {
    // The emptiness test comes first because front() and back() need a character. A leading quote
    // forces quoting, so that a cell starting with one can be read as the quoted form.
    bool plain = !name.empty() && name.front() != ' ' && name.back() != ' ' && name.front() != '"';
    // Stops at the first character that needs quoting. The step is at least 1, even on a malformed
    // byte, so the loop ends.
    for (std::size_t at = 0; plain && at < name.size();) {
        const std::size_t length = utf8SequenceLength(name, at);
        const char32_t c = utf8ScalarAt(name, at, length);
        plain = c >= 0x20 && c != 0x7F && !isInvisibleCharacter(c);
        at += length;
    }
    return plain ? std::string(name) : quoteName(name);
}

namespace {

// Each family's columns: their headings, and a mapping's cells under them.
Row headings(const FontMapping&) {
    // The parameter is there just to select the overload by mapping type. Headings and cells of
    // one type must keep the same number and order, as printTable pairs them by position.
    return {"ORIGINAL FONT", "DESTINATION FONT"};
}
Row cells(const FontMapping& m) {
    return {cellText(m.originalFontName), cellText(m.destinationFontName)};
}

Row headings(const LinetypeMapping&) {
    return {"ORIGINAL LINETYPE", "DESTINATION LINETYPE"};
}
Row cells(const LinetypeMapping& m) {
    return {cellText(m.originalLinetypeName), cellText(m.destinationLinetypeName)};
}

Row headings(const LineweightMapping&) {
    return {"ORIGINAL LINEWEIGHT", "DESTINATION LINEWEIGHT"};
}
Row cells(const LineweightMapping& m) {
    // The original is a number and needs no quoting; the destination is a name and goes through
    // cellText.
    return {std::to_string(m.originalLineweight), cellText(m.destinationLineweightName)};
}

Row headings(const PatternMapping&) {
    return {"TARGET", "ORIGINAL PATTERN", "DESTINATION PATTERN"};
}
Row cells(const PatternMapping& m) {
    return {enumerationCell(kFillPatternTarget, m.originalFillPatternType),
            cellText(m.originalFillPatternName), cellText(m.destinationPatternName)};
}

Row headings(const LayerMapping&) {
    return {"CATEGORY", "SUBCATEGORY", "SPECIAL TYPE",  "LAYER",     "CUT LAYER",    "COLOR NAME",
            "COLOR",    "CUT COLOR",   "CATEGORY TYPE", "MODIFIERS", "CUT MODIFIERS"};
}
// Eleven cells in the order of the eleven headings above; a new field has to be added to both
// lists at the same place.
Row cells(const LayerMapping& m) {
    const LayerInfoValue& info = m.info;
    return {cellText(m.key.categoryName),
            cellText(m.key.subCategoryName),
            enumerationCell(kSpecialType, m.key.specialType),
            cellText(info.layerName),
            cellText(info.cutLayerName),
            cellText(info.colorName),
            std::to_string(info.colorNumber),
            std::to_string(info.cutColorNumber),
            enumerationCell(kLayerCategoryType, info.categoryType),
            modifiersCell(info.layerModifiers),
            modifiersCell(info.cutLayerModifiers)};
}

} // namespace

// One generic lambda serves every family: the container's element type picks the matching `cells`
// and `headings` overloads at compile time, so a new family needs both.
void printColumns(StandardOutput& out, const MappingFile& tables) {
    bool first = true;
    forEachFamily(tables, [&](Family family, const auto& mappings) {
        using Mapping = typename std::remove_cvref_t<decltype(mappings)>::value_type;
        std::vector<Row> rows;
        rows.reserve(mappings.size());
        for (const Mapping& m : mappings) {
            rows.push_back(cells(m));
        }
        // Puts a blank line between tables, with none before the first or after the last.
        if (!first) {
            out.print("\n");
        }
        first = false;
        // The default-made mapping carries no data; it selects the headings, which are needed even
        // when there are no rows.
        printTable(out, family, headings(Mapping{}), rows);
    });
}

void printLayerInfo(StandardOutput& out, const LayerInfoValue& info) {
    // A field per line, in the file format's order and with its names, the values aligned.
    std::size_t width = 0;
    for (const LayerField& field : kLayerFields) {
        width = std::max(width, field.name.size());
    }
    for (const LayerField& field : kLayerFields) {
        std::string value;
        // The kind says which pointer to member of the field is to be read, so it must agree with
        // the one set in kLayerFields. Number and CategoryType share `number` and differ in
        // whether the value is printed as digits or spelled as a name.
        switch (field.kind) {
        case LayerFieldKind::Name:
            value = cellText(info.*field.text);
            break;
        case LayerFieldKind::Number:
            value = std::to_string(info.*field.number);
            break;
        case LayerFieldKind::CategoryType:
            value = spellEnumeration(kLayerCategoryType, info.*field.number);
            break;
        case LayerFieldKind::Modifiers:
            value = modifiersCell(info.*field.modifiers);
            break;
        }
        // The inner braces take `width` as the padding of the left-aligned name, so every value
        // starts two spaces after the longest name.
        out.print("{:<{}}  {}\n", field.name, width, value);
    }
}

} // namespace exportmap
