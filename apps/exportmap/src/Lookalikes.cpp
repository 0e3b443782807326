/*
 * Warns of names in a mapping file that mislead a reader. Each key's names are reduced to a
 * visible form, and a key whose form was already seen in the same family is reported along with
 * what sets the two apart. Separately, key and destination names are searched for bidirectional
 * controls. Both kinds of warning go into one list, which is put in line order at the end.
 */
#include "Lookalikes.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include <fmt/core.h>
#include <utf8proc.h>

#include <exportmap/EnumerationNames.h>
#include <exportmap/InvisibleCharacters.h>
#include <exportmap/MappingWriter.h>
#include <exportmap/Utf8Scalars.h>

namespace exportmap {
namespace {

// Unicode's space separators, the tab and the line and paragraph separators.
bool isSpaceOfAnyKind(char32_t c) noexcept {
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Composes canonically only: "e" followed by U+0301 becomes U+00E9, while compatibility variants
// such as full-width letters stay distinct, because a reader can see that difference.
std::string composed(std::string_view name) {
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                     static_cast<utf8proc_ssize_t>(name.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0) {
        return std::string(name); // not UTF-8: never so in names read from a file
    }
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    return std::string(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
}

// Pads to at least four hexadecimal digits: U+00A0, but U+1F600.
std::string codePoint(char32_t c) {
    return fmt::format("U+{:04X}", static_cast<unsigned>(c));
}

// The characters of `name` that a reader cannot see, and the spaces other than U+0020.
std::set<char32_t> hiddenCharacters(std::string_view name) {
    // A set, so a repeated character is listed once and the list comes out in code point order.
    std::set<char32_t> hidden;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8SequenceLength(name, at);
        const char32_t c = utf8ScalarAt(name, at, length);
        // The plain space is left out because it is ordinary in names; difference covers it with
        // its own wording.
        if (c != U' ' && (isInvisibleCharacter(c) || isSpaceOfAnyKind(c))) {
            hidden.insert(c);
        }
        at += length;
    }
    return hidden;
}

// Why two different texts with one visible form look alike.
std::string difference(std::string_view a, std::string_view b) {
    std::vector<std::string> reasons;
    // A name that composing changes was not in composed form, so normalisation is at least part of
    // the difference.
    if (composed(a) != a || composed(b) != b) {
        reasons.emplace_back("Unicode normalisation (composed and decomposed characters)");
    }
    // Characters from either name count, since the odd one may be in the earlier key or the later
    // one.
    std::set<char32_t> hidden = hiddenCharacters(a);
    hidden.merge(hiddenCharacters(b));
    if (!hidden.empty()) {
        std::string list;
        for (const char32_t c : hidden) {
            list += (list.empty() ? "" : ", ") + codePoint(c);
        }
        reasons.push_back("invisible characters or spaces (" + list + ")");
    } else if (reasons.empty()) {
        // Both names are composed and hold nothing hidden, so only plain spaces are left to
        // differ: doubled, leading or trailing ones, as in "A  B" and "A B".
        reasons.emplace_back("spaces");
    }
    std::string text = reasons.front();
    for (std::size_t i = 1; i < reasons.size(); ++i) {
        text += " and " + reasons[i];
    }
    return text;
}

// Remembers each key's visible form with the first key and line that had it.
template <class Key>
class Twins {
public:
    // The warning for a key that looks like one seen before, if any.
    void see(int line, const Key& key, const std::vector<std::string_view>& names,
             const std::string& spelled, std::vector<Warning>& warnings) {
        // One form per name, kept apart and in order, so that text moving from one name of a key
        // to the other does not make a match.
        std::vector<std::string> visible;
        for (const std::string_view name : names) {
            visible.push_back(visibleForm(name));
        }
        // The value that is not a name is part of the map's key, so equal names with different
        // types do not match. The names are copied because the views need only last for this call.
        // An entry already there is left as it is, so a third lookalike is also compared with the
        // first.
        const auto [at, inserted] =
            m_seen.try_emplace(std::pair(visible, key), line, spelled,
                               std::vector<std::string>(names.begin(), names.end()));
        if (inserted) {
            return;
        }
        const auto& [firstLine, firstSpelled, firstNames] = at->second;
        std::string reasons;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Only the first name that differs is explained, even if a layer key differs in both
            // its names.
            if (names[i] != firstNames[i]) {
                reasons = difference(names[i], firstNames[i]);
                break;
            }
        }
        warnings.push_back({line, "key " + spelled + " looks the same as the key " + firstSpelled +
                                      " at line " + std::to_string(firstLine) +
                                      ": they differ only by " + reasons +
                                      "; a reader cannot tell them apart"});
    }

private:
    // Visible forms of the key's names, and its values that are not names.
    std::map<std::pair<std::vector<std::string>, Key>,
             std::tuple<int, std::string, std::vector<std::string>>>
        m_seen;
};

// Gives at most one warning per name, listing its controls in the order they occur, repeats
// included.
void warnOfBidirectionalControls(int line, std::string_view name, std::vector<Warning>& warnings) {
    std::string controls;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8SequenceLength(name, at);
        const char32_t c = utf8ScalarAt(name, at, length);
        if (isBidirectionalControl(c)) {
            controls += (controls.empty() ? "" : ", ") + codePoint(c);
        }
        at += length;
    }
    if (!controls.empty()) {
        warnings.push_back({line, "the name " + quoteName(name) +
                                      " holds the bidirectional control " + controls +
                                      ", which reorders how the text after it is shown"});
    }
}

} // namespace

// Composes the name, drops invisible characters, and turns each run of spaces of any kind into one
// plain space, with none at either end. A name of nothing but such characters gives an empty form.
std::string visibleForm(std::string_view name) {
    const std::string nfc = composed(name);
    std::string visible;
    bool space = false;
    for (std::size_t at = 0; at < nfc.size();) {
        const std::size_t length = utf8SequenceLength(nfc, at);
        const char32_t c = utf8ScalarAt(nfc, at, length);
        if (isSpaceOfAnyKind(c)) {
            // The space is only noted here and written before the next visible character. An
            // invisible character leaves the note standing, so space, invisible, space still gives
            // one space, and a trailing space is never written.
            space = true;
        } else if (!isInvisibleCharacter(c)) {
            if (space && !visible.empty()) {
                visible += ' ';
            }
            space = false;
            visible.append(nfc, at, length);
        }
        at += length;
    }
    return visible;
}

std::vector<Warning> lookalikeWarnings(const MappingFile& mappings) {
    std::vector<Warning> warnings;
    {
        // Each family has its own Twins, so a font and a linetype with similar names are not
        // compared. Font keys are a name alone, hence the constant 0.
        Twins<int> fonts;
        for (const FontMapping& m : mappings.fonts) {
            fonts.see(m.line.number, 0, {m.originalFontName}, spellName(m.originalFontName),
                      warnings);
            warnOfBidirectionalControls(m.line.number, m.originalFontName, warnings);
            warnOfBidirectionalControls(m.line.number, m.destinationFontName, warnings);
        }
    }
    {
        Twins<int> linetypes;
        for (const LinetypeMapping& m : mappings.linetypes) {
            linetypes.see(m.line.number, 0, {m.originalLinetypeName},
                          spellName(m.originalLinetypeName), warnings);
            warnOfBidirectionalControls(m.line.number, m.originalLinetypeName, warnings);
            warnOfBidirectionalControls(m.line.number, m.destinationLinetypeName, warnings);
        }
    }
    // Lineweight keys are numbers, which have no lookalikes; only the destination name is checked.
    for (const LineweightMapping& m : mappings.lineweights) {
        warnOfBidirectionalControls(m.line.number, m.destinationLineweightName, warnings);
    }
    {
        Twins<std::int32_t> patterns;
        for (const PatternMapping& m : mappings.patterns) {
            // The pattern type takes part in the comparison: the same name under another type is a
            // different key that a reader can tell apart.
            patterns.see(m.line.number, m.originalFillPatternType, {m.originalFillPatternName},
                         spellEnumeration(kFillPatternTarget, m.originalFillPatternType) + " " +
                             spellName(m.originalFillPatternName),
                         warnings);
            warnOfBidirectionalControls(m.line.number, m.originalFillPatternName, warnings);
            warnOfBidirectionalControls(m.line.number, m.destinationPatternName, warnings);
        }
    }
    {
        Twins<std::int32_t> layers;
        for (const LayerMapping& m : mappings.layers) {
            layers.see(m.line.number, m.key.specialType,
                       {m.key.categoryName, m.key.subCategoryName},
                       spellName(m.key.categoryName) + " " + spellName(m.key.subCategoryName) +
                           " " + spellEnumeration(kSpecialType, m.key.specialType),
                       warnings);
            // Covers both names of the key and the three names of its info; modifier separators
            // are not searched.
            for (const std::string* name :
                 {&m.key.categoryName, &m.key.subCategoryName, &m.info.layerName,
                  &m.info.cutLayerName, &m.info.colorName}) {
                warnOfBidirectionalControls(m.line.number, *name, warnings);
            }
        }
    }
    // The warnings were gathered family by family. The sort must be stable so that warnings of one
    // line keep their order, the lookalike before the controls.
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Warning& a, const Warning& b) { return a.line < b.line; });
    return warnings;
}

} // namespace exportmap
