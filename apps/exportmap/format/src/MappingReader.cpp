// The reader: line by line, one diagnostic per malformed line, duplicates refused.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include <exportmap/EnumerationNames.h>
#include <exportmap/MappingReader.h>
#include <exportmap/NearestNames.h>
#include <interfaceapi/host/Unicode.h>

#include "FormatSpelling.h"
#include "LineLexer.h"
#include "Utf8.h"

namespace exportmap {
namespace {

using detail::describe;
using detail::Token;
using detail::TokenKind;

using detail::kFormatVersion;
using detail::kHeaderWord;

std::string headerExpected() {
    return "expected the header line \"" + detail::headerLine() + "\"";
}

// A value quoted in a message is cut to this many bytes, so that a long line cannot swamp the
// message; the cut falls between characters.
constexpr std::size_t kQuotedValueLimit = 24;

// Looks at nothing past the first digit, so "-5" and "12abc" both count as numeric and "-" does
// not. parseEnumeration relies on this to send "12abc" to parseInt32, which complains about a bad
// number rather than an unknown member name. The size test keeps text[first] in range for "" and
// "-".
bool looksNumeric(std::string_view text) noexcept {
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > first && text[first] >= '0' && text[first] <= '9';
}

std::string shortened(std::string_view text) {
    if (text.size() <= kQuotedValueLimit) {
        return std::string(text);
    }
    std::size_t cut = kQuotedValueLimit;
    while (cut > 0 && host::unicode::isContinuationByte(static_cast<unsigned char>(text[cut]))) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "...";
}

// How often reading tells its progress.
constexpr std::size_t kProgressStep = 1024 * 1024;

// The wide encoding a text is in, by its byte order mark or, without one, by where the NUL
// bytes of its first characters stand (UTF-8 text holds none); nothing for other text.
struct WideEncoding {
    std::string_view name; // as iconv spells it
    // Picks the wording of the diagnostic: whether a mark or the pattern of NULs gave the encoding
    // away.
    bool byMark = false;
};

// The bytes that tell a wide encoding without a mark: 64 characters of UTF-32, enough to
// cover the header line and a comment or two, few enough to stop before names in other
// scripts blur the pattern.
constexpr std::size_t kEncodingSampleBytes = 256;

std::optional<WideEncoding> wideEncoding(std::string_view text) {
    const auto startsWith = [&](std::string_view mark) {
        return text.starts_with(mark);
    };
    using namespace std::string_view_literals;
    if (startsWith("\xFF\xFE\0\0"sv)) {
        return WideEncoding{"UTF-32LE", true};
    }
    if (startsWith("\0\0\xFE\xFF"sv)) {
        return WideEncoding{"UTF-32BE", true};
    }
    if (startsWith("\xFF\xFE"sv)) {
        return WideEncoding{"UTF-16LE", true};
    }
    if (startsWith("\xFE\xFF"sv)) {
        return WideEncoding{"UTF-16BE", true};
    }
    // Without a mark: count the NULs at each place of the first groups of four bytes. Mostly
    // ASCII text (the header, comments, names) leaves a clear pattern: three NULs of four in
    // UTF-32, every other byte in UTF-16.
    const std::size_t quads = std::min(text.size(), kEncodingSampleBytes) / 4;
    if (quads < 2) {
        return std::nullopt;
    }
    std::size_t nuls[4] = {};
    for (std::size_t i = 0; i < quads * 4; ++i) {
        nuls[i % 4] += text[i] == '\0' ? 1u : 0u;
    }
    const auto most = [&](std::size_t count) {
        return count * 4 >= quads * 3;
    };
    const auto few = [&](std::size_t count) {
        return count * 4 <= quads;
    };
    if (few(nuls[0]) && most(nuls[1]) && most(nuls[2]) && most(nuls[3])) {
        return WideEncoding{"UTF-32LE", false};
    }
    if (most(nuls[0]) && most(nuls[1]) && most(nuls[2]) && few(nuls[3])) {
        return WideEncoding{"UTF-32BE", false};
    }
    if (few(nuls[0]) && few(nuls[2]) && most(nuls[1]) && most(nuls[3])) {
        return WideEncoding{"UTF-16LE", false};
    }
    if (most(nuls[0]) && most(nuls[2]) && few(nuls[1]) && few(nuls[3])) {
        return WideEncoding{"UTF-16BE", false};
    }
    return std::nullopt;
}

// "layer, cut-layer, ...": the field names for messages, in kLayerFields' order.
std::string layerFieldList() {
    std::string list;
    for (const LayerField& field : kLayerFields) {
        list += (list.empty() ? "" : ", ") + std::string(field.name);
    }
    return list;
}

// "font, linetype, lineweight, pattern or layer".
std::string familyNameList() {
    std::string list;
    for (std::size_t i = 0; i < kFamilyNames.size(); ++i) {
        // The test for the first name comes before the one for the last, so a list of a single
        // name would get no separator at all.
        list += (i == 0 ? "" : i + 1 == kFamilyNames.size() ? " or " : ", ");
        list += kFamilyNames[i];
    }
    return list;
}

// Reads the tokens of one line; the first fault ends it.
class LineParser {
public:
    // Holds a reference, so the token list must outlive the parser and must not be refilled while
    // it is in use. The parser also relies on an End token closing the list: peek() has no bounds
    // check, and nothing may be peeked at once End has been accepted.
    explicit LineParser(const std::vector<Token>& tokens)
        : m_tokens(tokens) {}

    std::optional<Diagnostic> fault; // line number filled in by the caller

    const Token& peek() const { return m_tokens[m_at]; }
    int column() const { return peek().column; }

    // Returns false in every case, so that a rule can record its fault and fail in one return
    // statement. The line stays 0 here because the parser does not know it; Reader takes the
    // column and message and adds the number.
    bool fail(int column, std::string message) {
        fault = Diagnostic{0, column, std::move(message)};
        return false;
    }
    bool failHere(const std::string& expected) {
        return fail(column(), "expected " + expected + ", found " + describe(peek()));
    }

    // Steps over the token on a match and otherwise leaves both position and fault alone. This
    // makes it fit for probing optional tokens; a caller that required the token must follow a
    // false with failHere, or the line would fail without a fault.
    bool accept(TokenKind kind) {
        if (peek().kind != kind) {
            return false;
        }
        ++m_at;
        return true;
    }

    // Takes bare and quoted words alike, unlike number and enumeration, which take bare words
    // alone: "25" in quotes can be a name but not a lineweight. On failure out is left as it was
    // and the position does not move.
    bool name(std::string_view what, std::string& out) {
        const Token& token = peek();
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Quoted) {
            return failHere(std::string(what));
        }
        out = token.text;
        ++m_at;
        return true;
    }

    bool number(std::string_view what, std::int32_t& out) {
        const Token& token = peek();
        if (token.kind != TokenKind::Word) {
            return failHere(std::string(what) + " (a 32-bit integer)");
        }
        // parseInt32 reports failure through a non-empty error text. The error gets the field's
        // role appended, giving a message that ends in, say, "for the colour number", and points
        // at the token itself.
        ParsedNumber parsed = parseInt32(token.text);
        if (!parsed.error.empty()) {
            return fail(token.column, parsed.error + " for " + std::string(what));
        }
        out = parsed.value;
        ++m_at;
        return true;
    }

    bool enumeration(const Enumeration& type, std::int32_t& out) {
        const Token& token = peek();
        if (token.kind != TokenKind::Word) {
            return failHere("a " + std::string(type.description) + " (one of " + type.memberList() +
                            ")");
        }
        // Accepts a member name or a number; the number need not belong to a member, see
        // parseEnumeration.
        ParsedNumber parsed = parseEnumeration(type, token.text);
        if (!parsed.error.empty()) {
            return fail(token.column, parsed.error);
        }
        out = parsed.value;
        ++m_at;
        return true;
    }

    // The right side of || runs only when the arrow is absent, so the fault is recorded just in
    // that case. end() works the same way.
    bool arrow() {
        return accept(TokenKind::Arrow) || failHere("\"->\" between the key and the info");
    }

    bool end(std::string_view after) {
        return accept(TokenKind::End) ||
               failHere("the end of the line after " + std::string(after));
    }

private:
    const std::vector<Token>& m_tokens;
    std::size_t m_at = 0;
};

// The keys of a section's mappings so far, kept without copies: a set of positions in the list
// of mappings, hashed and compared by the key each mapping holds.
template <class Mapping, class Key>
class KeyIndex {
public:
    // The functors hold a pointer to the vector itself, not to its elements, so the vector may
    // grow and reallocate freely. It must stay at the same address, though, and the keys of the
    // mappings already added must not change.
    explicit KeyIndex(const std::vector<Mapping>& mappings)
        : m_positions(0, Hash{&mappings}, Equal{&mappings}) {}

    // Remembers the key of mappings[position]; when an equal key came before, gives the line
    // of the mapping that holds it instead.
    std::optional<int> add(std::size_t position) {
        // The mapping must already stand at this position, because hashing reads its key through
        // the list. When an equal key is present the set stays unchanged and the iterator leads to
        // the earlier position, which gives the line to name in the message.
        const auto [at, inserted] = m_positions.insert(position);
        if (inserted) {
            return std::nullopt;
        }
        return (*m_positions.hash_function().mappings)[*at].line.number;
    }

private:
    struct Hash {
        const std::vector<Mapping>* mappings;
        std::size_t operator()(std::size_t position) const {
            // Key::of gives a tuple of references, and the fold mixes its parts from left to
            // right: for parts a and b the result is hash(a) * 31 + hash(b). The order counts, so
            // swapping category and subcategory normally gives another hash. The parts arrive as
            // const references, which std::hash has no specialization for, hence remove_cvref_t.
            return std::apply(
                [](const auto&... values) {
                    std::size_t hash = 0;
                    ((hash =
                          hash * 31 + std::hash<std::remove_cvref_t<decltype(values)>>{}(values)),
                     ...);
                    return hash;
                },
                Key::of((*mappings)[position]));
        }
    };
    struct Equal {
        const std::vector<Mapping>* mappings;
        // Compares the keys in full, so two different keys that happen to share a hash are not
        // taken for duplicates.
        bool operator()(std::size_t a, std::size_t b) const {
            return Key::of((*mappings)[a]) == Key::of((*mappings)[b]);
        }
    };
    std::unordered_set<std::size_t, Hash, Equal> m_positions;
};

// What makes two mappings of a family the same key.
struct FontKey {
    // std::tie refers to the mapping's own field, so comparing copies nothing. The destination is
    // left out on purpose of the rule: the same original name with a different destination is
    // still a duplicate.
    static auto of(const FontMapping& m) { return std::tie(m.originalFontName); }
};
struct LinetypeKey {
    static auto of(const LinetypeMapping& m) { return std::tie(m.originalLinetypeName); }
};
struct LineweightKey {
    static auto of(const LineweightMapping& m) { return std::tie(m.originalLineweight); }
};
struct PatternKey {
    static auto of(const PatternMapping& m) {
        return std::tie(m.originalFillPatternType, m.originalFillPatternName);
    }
};
struct LayerKey {
    static auto of(const LayerMapping& m) {
        // All three parts must agree for a duplicate: one category and subcategory may be mapped
        // several times under different special types.
        return std::tie(m.key.categoryName, m.key.subCategoryName, m.key.specialType);
    }
};

class Reader {
public:
    ReadResult read(std::string_view text, const ReadProgress& progress) {
        if (const std::optional<WideEncoding> encoding = wideEncoding(text)) {
            // Read as UTF-8 it would give a fault on nearly every line; one says it all.
            m_result.diagnostics.push_back(
                {0, 0,
                 "the file is " + std::string(encoding->name) +
                     (encoding->byMark ? " (by its byte order mark)"
                                       : " (by the NUL bytes between its characters)") +
                     "; expected UTF-8 text: convert it with iconv -f " +
                     std::string(encoding->name) + " -t UTF-8"});
            return std::move(m_result);
        }
        int number = 0;
        std::size_t start = 0;
        std::size_t told = 0;
        while (start < text.size()) {
            const std::size_t newline = text.find('\n', start);
            const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
            readLine(++number, text.substr(start, stop - start));
            start = stop + 1;
            if (progress && start - told >= kProgressStep) {
                told = start;
                progress(std::min(start, text.size()), text.size());
            }
        }
        if (!m_headerSeen) {
            m_result.diagnostics.push_back({1, 1,
                                            (text.empty() ? "empty file; " : "no header line; ") +
                                                headerExpected() +
                                                " as the first line that is not a comment"});
        }
        return std::move(m_result);
    }

private:
    void report(int line, int column, std::string message) {
        m_result.diagnostics.push_back({line, column, std::move(message)});
    }

    void readLine(int number, std::string_view bytes) {
        // The limit counts the line without its terminator, LF or CRLF alike.
        if (!bytes.empty() && bytes.back() == '\r') {
            bytes.remove_suffix(1);
        }
        if (bytes.size() > kMaxLineBytes) {
            report(number, 1,
                   "line of " + std::to_string(bytes.size()) + " bytes; expected at most " +
                       std::to_string(kMaxLineBytes) + " bytes on a line");
            return;
        }
        if (number == 1 && bytes.starts_with("\xEF\xBB\xBF")) {
            bytes.remove_prefix(3);
        }
        detail::DecodeFault decodeFault;
        if (!detail::decodeUtf8(bytes, m_scalars, decodeFault)) {
            report(number, static_cast<int>(decodeFault.characterIndex) + 1,
                   std::move(decodeFault.message));
            return;
        }
        detail::LexFault lexFault;
        if (!detail::lexLine(m_scalars, m_tokens, lexFault)) {
            report(number, lexFault.column, std::move(lexFault.message));
            return;
        }
        if (m_tokens.front().kind == TokenKind::End) {
            return; // blank or comment
        }
        LineParser parser(m_tokens);
        if (!m_headerSeen) {
            m_headerSeen = true;
            if (header(parser)) {
                return;
            }
            // Read the line anyway, so that what follows is read in the right section; its
            // own faults are not reported on top of the missing header.
            Diagnostic missing = *parser.fault;
            LineParser again(m_tokens);
            content(number, again);
            report(number, missing.column, std::move(missing.message));
            return;
        }
        if (m_inBrokenSection && m_tokens.front().kind != TokenKind::OpenBracket) {
            return; // its section header was reported; its grammar is not known
        }
        if (!content(number, parser)) {
            report(number, parser.fault->column, std::move(parser.fault->message));
        }
    }

    bool header(LineParser& parser) {
        const Token& first = parser.peek();
        if (first.kind != TokenKind::Word || first.text != kHeaderWord) {
            return parser.fail(first.column, "missing header; " + headerExpected() + " before " +
                                                 describe(first));
        }
        parser.accept(TokenKind::Word);
        const Token& version = parser.peek();
        if (version.kind != TokenKind::Word) {
            return parser.failHere("the format version " + std::string(kFormatVersion) +
                                   " after \"" + std::string(kHeaderWord) + "\"");
        }
        if (version.text != kFormatVersion) {
            return parser.fail(version.column, "unsupported format version " + describe(version) +
                                                   "; expected version " +
                                                   std::string(kFormatVersion) +
                                                   ", which this tool reads");
        }
        parser.accept(TokenKind::Word);
        return parser.end("the header");
    }

    // Section headers are looked for first, so one can appear at any point, also when no section
    // is open or the current one is being skipped.
    bool content(int number, LineParser& parser) {
        if (parser.peek().kind == TokenKind::OpenBracket) {
            // Until the next section header, the lines under a broken one are not read: one
            // fault for the header says what is wrong with all of them.
            m_inBrokenSection = !section(number, parser);
            return !m_inBrokenSection;
        }
        if (!m_section) {
            // As under a broken header, one fault stands for every line up to the first
            // section header: they all lack the same thing.
            m_inBrokenSection = true;
            return parser.fail(parser.column(), "mapping outside a section; expected a "
                                                "section header such as [font] before it");
        }
        // A new Family needs a case here: the false after the switch comes without a fault, which
        // readLine expects to find.
        switch (*m_section) {
        case Family::Font:
            return simple(number, parser, m_result.mappings.fonts, m_fonts, "original font name",
                          "destination font name");
        case Family::Linetype:
            return simple(number, parser, m_result.mappings.linetypes, m_linetypes,
                          "original linetype name", "destination linetype name");
        case Family::Lineweight:
            return lineweight(number, parser);
        case Family::Pattern:
            return pattern(number, parser);
        case Family::Layer:
            return layer(number, parser);
        }
        return false;
    }

    // Checks the whole header before touching any state. On failure m_section still names the
    // previous section, and it is m_inBrokenSection, set by content(), that keeps the following
    // lines from being read into it.
    bool section(int number, LineParser& parser) {
        const int bracket = parser.column();
        parser.accept(TokenKind::OpenBracket);
        const Token& nameToken = parser.peek();
        const std::string expected = "a section name (" + familyNameList() + ")";
        if (nameToken.kind != TokenKind::Word) {
            return parser.failHere(expected + " after \"[\"");
        }
        const std::optional<Family> family = familyFromName(nameToken.text);
        if (!family) {
            return parser.fail(nameToken.column, "unknown section " + describe(nameToken) +
                                                     "; expected " + expected +
                                                     didYouMean(nameToken.text, familyNames()));
        }
        parser.accept(TokenKind::Word);
        if (!parser.accept(TokenKind::CloseBracket)) {
            return parser.failHere("\"]\" after the section name");
        }
        if (!parser.end("the section header")) {
            return false;
        }
        // Uses the family's value as an index, so the Family values must run from 0 and stay below
        // kFamilies.size().
        int& began = m_sectionLines[static_cast<std::size_t>(*family)];
        if (began != 0) {
            return parser.fail(bracket, "section [" + std::string(familyName(*family)) +
                                            "] already began at line " + std::to_string(began) +
                                            "; expected each section once");
        }
        began = number;
        m_section = family;
        return true;
    }

    // Keeps the mapping just read, unless its key was mapped before: that fails the line.
    template <class Mapping, class Key>
    bool keep(LineParser& parser, int column, std::vector<Mapping>& mappings,
              KeyIndex<Mapping, Key>& keys, Mapping mapping) {
        // Appended before the check because KeyIndex finds the key through its position in the
        // list.
        mappings.push_back(std::move(mapping));
        if (const std::optional<int> first = keys.add(mappings.size() - 1)) {
            // The first mapping wins. A refused position never entered the index, so it can be
            // used again: with three mappings stored, a duplicate is tried at position 3 and
            // removed, and the next mapping takes position 3.
            mappings.pop_back();
            return parser.fail(column, "duplicate key, already mapped at line " +
                                           std::to_string(*first) +
                                           "; expected each key once in a section");
        }
        return true;
    }

    // Serves the families that map one name to another. Mapping must be an aggregate whose members
    // are the key, the info and the line, in that order.
    template <class Mapping, class Key>
    bool simple(int number, LineParser& parser, std::vector<Mapping>& out,
                KeyIndex<Mapping, Key>& keys, std::string_view keyName, std::string_view infoName) {
        const int column = parser.column();
        std::string key;
        std::string info;
        // The chain stops at the first rule that fails, so the fault is the leftmost one on the
        // line. Nothing has been stored by then, which leaves a bad line without any trace in the
        // mappings.
        if (!parser.name(keyName, key) || !parser.arrow() || !parser.name(infoName, info) ||
            !parser.end(infoName)) {
            return false;
        }
        return keep(parser, column, out, keys, Mapping{std::move(key), std::move(info), {number}});
    }

    // The key is compared as a number, not as written: "25" and "025" are the same lineweight, and
    // the second is refused as a duplicate.
    bool lineweight(int number, LineParser& parser) {
        const int column = parser.column();
        LineweightMapping mapping;
        mapping.line = {number};
        if (!parser.number("the original lineweight", mapping.originalLineweight) ||
            !parser.arrow() ||
            !parser.name("the destination lineweight name", mapping.destinationLineweightName) ||
            !parser.end("the destination lineweight name")) {
            return false;
        }
        return keep(parser, column, m_result.mappings.lineweights, m_lineweights,
                    std::move(mapping));
    }

    bool pattern(int number, LineParser& parser) {
        const int column = parser.column();
        PatternMapping mapping;
        mapping.line = {number};
        // The type may be given by name or by number. Both end up as the same integer, so the two
        // spellings of one type with one pattern name make a duplicate key.
        if (!parser.enumeration(kFillPatternTarget, mapping.originalFillPatternType) ||
            !parser.name("the original fill pattern name", mapping.originalFillPatternName) ||
            !parser.arrow() ||
            !parser.name("the destination pattern name", mapping.destinationPatternName) ||
            !parser.end("the destination pattern name")) {
            return false;
        }
        return keep(parser, column, m_result.mappings.patterns, m_patterns, std::move(mapping));
    }

    bool layer(int number, LineParser& parser) {
        const int column = parser.column();
        LayerMapping mapping;
        mapping.line = {number};
        LayerKeyValue& key = mapping.key;
        if (!parser.name("the category name", key.categoryName) ||
            !parser.name("the subcategory name", key.subCategoryName)) {
            return false;
        }
        // The special type is optional: in Walls Common -> layer=A-WALL the arrow follows the
        // subcategory, and specialType is left as LayerKeyValue starts it. Writing that same value
        // out on another line makes an equal key, and so a duplicate.
        if (parser.peek().kind != TokenKind::Arrow &&
            !parser.enumeration(kSpecialType, key.specialType)) {
            return false;
        }
        if (!parser.arrow() || !layerInfo(parser, mapping.info)) {
            return false;
        }
        return keep(parser, column, m_result.mappings.layers, m_layers, std::move(mapping));
    }

    bool layerInfo(LineParser& parser, LayerInfoValue& info) {
        if (parser.peek().kind == TokenKind::End) {
            return parser.failHere("the layer info's fields after \"->\", such as layer=A-WALL");
        }
        bool given[std::size(kLayerFields)] = {};
        while (!parser.accept(TokenKind::End)) {
            const Token& fieldToken = parser.peek();
            if (fieldToken.kind != TokenKind::Word) {
                return parser.failHere("a field name (" + layerFieldList() + ")");
            }
            std::size_t index = 0;
            while (index < std::size(kLayerFields) && kLayerFields[index].name != fieldToken.text) {
                ++index;
            }
            if (index == std::size(kLayerFields)) {
                std::vector<std::string_view> names;
                for (const LayerField& field : kLayerFields) {
                    names.push_back(field.name);
                }
                return parser.fail(fieldToken.column, "unknown field " + describe(fieldToken) +
                                                          "; expected one of " + layerFieldList() +
                                                          didYouMean(fieldToken.text, names));
            }
            if (given[index]) {
                return parser.fail(fieldToken.column, "field " + describe(fieldToken) +
                                                          " given twice; expected each field "
                                                          "once");
            }
            given[index] = true;
            parser.accept(TokenKind::Word);
            if (!parser.accept(TokenKind::Equals)) {
                return parser.failHere("\"=\" after the field name " + describe(fieldToken));
            }
            if (!layerField(parser, kLayerFields[index], info)) {
                return false;
            }
        }
        return true;
    }

    bool layerField(LineParser& parser, const LayerField& field, LayerInfoValue& info) {
        switch (field.kind) {
        case LayerFieldKind::Name:
            return parser.name(field.description, info.*field.text);
        case LayerFieldKind::Number:
            return parser.number(field.description, info.*field.number);
        case LayerFieldKind::CategoryType:
            return parser.enumeration(kLayerCategoryType, info.*field.number);
        case LayerFieldKind::Modifiers:
            return modifiers(parser, info.*field.modifiers);
        }
        return false;
    }

    // ( [ TYPE SEPARATOR { , TYPE SEPARATOR } ] )
    bool modifiers(LineParser& parser, std::vector<LayerModifierValue>& out) {
        if (!parser.accept(TokenKind::OpenParen)) {
            return parser.failHere("\"(\" starting a list of modifiers such as (Level \"-\")");
        }
        // An empty list is allowed, but this is tested just after the opening parenthesis:
        // following a comma the loop demands another modifier, so a trailing comma is refused.
        if (parser.accept(TokenKind::CloseParen)) {
            return true;
        }
        while (true) {
            LayerModifierValue modifier;
            if (!parser.enumeration(kModifierType, modifier.modifierType) ||
                !parser.name("the modifier's separator", modifier.separator)) {
                return false;
            }
            // Added to whatever out holds. It starts empty because layerInfo refuses a field given
            // twice, so two lists cannot run together.
            out.push_back(std::move(modifier));
            if (parser.accept(TokenKind::CloseParen)) {
                return true;
            }
            if (!parser.accept(TokenKind::Comma)) {
                return parser.failHere("\",\" or \")\" after a modifier");
            }
        }
    }

    // The indexes below keep pointers to the lists inside this member, so a Reader must not be
    // copied or moved. Once the result has been moved out, the indexes no longer describe the
    // lists, and the Reader cannot be used for another text.
    ReadResult m_result;
    bool m_headerSeen = false;
    // The last section whose header was accepted; a broken header does not reset it.
    std::optional<Family> m_section;
    bool m_inBrokenSection = false; // lines are skipped until the next section header
    // The line each section began at, by family, with 0 for one not yet seen.
    int m_sectionLines[kFamilies.size()] = {};
    // Members rather than locals so that their memory can be reused from line to line. A
    // LineParser refers to m_tokens, so it must not outlast the call of readLine that made it.
    std::u32string m_scalars;
    std::vector<Token> m_tokens;
    // Keys seen so far, each with the mapping (and so the line) that mapped it.
    KeyIndex<FontMapping, FontKey> m_fonts{m_result.mappings.fonts};
    KeyIndex<LinetypeMapping, LinetypeKey> m_linetypes{m_result.mappings.linetypes};
    KeyIndex<LineweightMapping, LineweightKey> m_lineweights{m_result.mappings.lineweights};
    KeyIndex<PatternMapping, PatternKey> m_patterns{m_result.mappings.patterns};
    KeyIndex<LayerMapping, LayerKey> m_layers{m_result.mappings.layers};
};

ReadResult fileFault(std::string message) {
    ReadResult result;
    result.diagnostics.push_back({0, 0, std::move(message)});
    return result;
}

} // namespace

// A fresh Reader for each call, so nothing carries over between texts. The limit on the total size
// is not applied here but in readStream; the limit on a line's length holds for both.
ReadResult readMappings(std::string_view text, const ReadProgress& progress) {
    return Reader().read(text, progress);
}

namespace {

// Reads in chunks until the end, or until one byte beyond the limit shows that the input is
// too large: a device that never ends is refused there too. `expected` is the size a regular
// file had when it was opened (0 for a stream): room is made for it at once, and a file that
// grows, or one that says it is empty but is not (as files under /proc do), is read to its
// end all the same. Progress is told while a stream is read; a file is read at once, and its
// progress is that of the reading of its lines.
ReadResult readStream(std::istream& in, std::uintmax_t expected, const ReadProgress& progress) {
    constexpr std::size_t kChunk = 64 * 1024; // small enough for the progress of a slow pipe
    std::string text;
    // The cast loses nothing because readMappingFile refuses larger files before calling. The
    // extra chunk leaves room for the read that finds the end, so a file of the expected size
    // needs no reallocation.
    text.reserve(static_cast<std::size_t>(expected) + kChunk);
    while (in && text.size() <= kMaxFileBytes) {
        const std::size_t had = text.size();
        // Grows by a chunk, reads into the new space and then shrinks to what arrived. A short
        // read sets the stream's end and fail flags, which ends the loop after its bytes have been
        // kept. The size may pass the limit by up to one chunk before the loop stops.
        text.resize(had + kChunk);
        in.read(text.data() + had, static_cast<std::streamsize>(kChunk));
        text.resize(had + static_cast<std::size_t>(in.gcount()));
        if (progress && expected == 0) {
            progress(text.size(), 0); // a stream's size is known only at its end
        }
    }
    // Tests bad() and not fail(), because running into the end of the input sets the fail flag as
    // well and is the normal way out of the loop.
    if (in.bad()) {
        return fileFault("cannot read the input: " + std::string(std::strerror(errno)));
    }
    if (text.size() > kMaxFileBytes) {
        return fileFault("input of more than " + std::to_string(kMaxFileBytes) +
                         " bytes; expected at most " + std::to_string(kMaxFileBytes) +
                         " bytes (64 MiB)");
    }
    return readMappings(text, progress);
}

} // namespace

// An expected size of 0 turns on progress during reading. The callback then hears two runs: bytes
// read so far with a total of 0, and after that positions in the text with its real size.
ReadResult readMappingStream(std::istream& in, const ReadProgress& progress) {
    return readStream(in, 0, progress);
}

ReadResult readMappingFile(const std::filesystem::path& path, const ReadProgress& progress) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // The overload with an error code does not throw. A missing file may show through the code or
    // through the status alone, so both are tested, and the fixed wording serves when no code is
    // set.
    if (error || !fs::exists(status)) {
        return fileFault("cannot open the file: " +
                         (error ? error.message() : std::string("No such file or directory")));
    }
    // Refused by name here because on POSIX systems a directory can be opened for reading and
    // fails only at the first read, with a less helpful message.
    if (fs::is_directory(status)) {
        return fileFault("is a directory; expected a mapping file");
    }
    // Stays 0 for whatever is not a regular file, which makes readStream treat it as a stream of
    // unknown length.
    std::uintmax_t size = 0;
    if (fs::is_regular_file(status)) {
        // A file known to be too large is refused before anything is read.
        size = fs::file_size(path, error);
        if (error) {
            return fileFault("cannot read the file: " + error.message());
        }
        if (size > kMaxFileBytes) {
            return fileFault("file of " + std::to_string(size) + " bytes; expected at most " +
                             std::to_string(kMaxFileBytes) + " bytes");
        }
    }
    // Anything else (a pipe, a process substitution, a terminal, a device) is read as a
    // stream, within the same limits.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fileFault("cannot open the file: " + std::string(std::strerror(errno)));
    }
    return readStream(in, size, progress);
}

// Accepts an optional minus and ASCII digits, nothing else: no plus sign, spaces or hexadecimal.
// Leading zeros are fine, and "-0" gives 0. Success is an empty error in the result.
ParsedNumber parseInt32(std::string_view text) {
    ParsedNumber result;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        result.error = "\"" + shortened(text) +
                       "\" is not a number; expected a 32-bit integer such as 25 or -1";
        return result;
    }
    // Accumulate as a negative number, whose range covers every 32-bit value.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (const char digit : digits) {
        // Stopping as soon as the value falls below kMin keeps the 64-bit sum from overflowing
        // however many digits follow: the value before a step is at least -2147483648, so the step
        // gives at least -21474836489.
        value = value * 10 - (digit - '0');
        if (value < kMin) {
            break;
        }
    }
    if (!negative) {
        value = -value;
    }
    // Catches both the early stop and the one value that fits with a minus alone: "2147483648"
    // passes the loop as -2147483648, is negated and exceeds the maximum, while "-2147483648" is
    // accepted.
    if (value < kMin || value > std::numeric_limits<std::int32_t>::max()) {
        result.error = "number " + shortened(text) +
                       " is out of range; expected a 32-bit integer from -2147483648 to "
                       "2147483647";
        return result;
    }
    result.value = static_cast<std::int32_t>(value);
    return result;
}

// A number is taken as it is, without asking whether a member has that value. This lets the writer
// store an unnamed value as a number and have it read back unchanged.
ParsedNumber parseEnumeration(const Enumeration& enumeration, std::string_view text) {
    if (looksNumeric(text)) {
        return parseInt32(text);
    }
    ParsedNumber result;
    if (const std::optional<std::int32_t> value = enumeration.valueOf(text)) {
        result.value = *value;
        return result;
    }
    // Gathered only once the text is known to be wrong, as the names serve just the suggestion at
    // the end of the message.
    std::vector<std::string_view> names;
    for (const EnumerationMember& member : enumeration.members) {
        names.push_back(member.name);
    }
    result.error = "unknown " + std::string(enumeration.description) + " \"" + shortened(text) +
                   "\"; expected one of " + enumeration.memberList() + " or a number" +
                   didYouMean(text, names);
    return result;
}

bool isValidName(std::string_view text) noexcept {
    // The function is noexcept, but filling the scalars can run out of memory; the catch turns
    // that into false instead of ending the program. The test is whether the text decodes as
    // UTF-8, not whether it can be written without quotes.
    try {
        std::u32string scalars;
        detail::DecodeFault fault;
        return detail::decodeUtf8(text, scalars, fault);
    } catch (...) {
        return false;
    }
}

} // namespace exportmap
