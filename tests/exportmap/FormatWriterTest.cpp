// Writing mappings: reading the written text gives the same mappings, whatever the names hold.
#include <gtest/gtest.h>

#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <exportmap/NearestNames.h>

namespace exportmap {
namespace {

// Names that an unquoted word cannot hold, or that look like something else.
const std::string kAwkwardNames[] = {
    "",
    "Times New Roman",
    " leading and trailing ",
    "say \"hi\"",
    "back\\slash",
    "# not a comment",
    "->",
    "a->b",
    "[font]",
    "x=y",
    "(a, b)",
    "line\nbreak\ttab\rreturn",
    "\x01\x1F\x7F",
    "Ziegel \xC3\xBC \xE5\xA4\x96\xE5\xA2\x99 \xF0\x9F\xA7\xB1", // Ü-free umlaut, CJK, emoji
    "\xC2\xA0no-break space",
    "25",
    "Default",
    "exportmap",
};

// Puts every awkward name into each place a name can occur, as key and as info. The names are
// distinct and number rises by one per name, so no key repeats and the reader will not refuse any
// as a duplicate. The remainders keep the sign of number, so early rounds give negative values
// that name no member and must be written as numbers.
MappingFile awkwardFile() {
    MappingFile file;
    std::int32_t number = -3;
    for (const std::string& name : kAwkwardNames) {
        file.fonts.push_back({name, name + "!"});
        file.linetypes.push_back({"!" + name, name});
        // The increment happens here: the first name gets lineweight -3, while the pattern and
        // layer below already use -2. Across the 18 names the keys run from -3 to 14, clear of the
        // two extremes added after the loop.
        file.lineweights.push_back({number++, name});
        file.patterns.push_back({number % 3, name, name});
        LayerMapping layer;
        layer.key = {name, name, number % 6 - 1}; // 0 is a special type that names no member
        layer.info = {
            number % 7 - 1,  name, name, name, number, -number, {{number % 23 - 1, name}, {-1, ""}},
            {{number, name}}};
        file.layers.push_back(layer);
    }
    file.lineweights.push_back({INT32_MIN, "min"});
    file.lineweights.push_back({INT32_MAX, "max"});
    return file;
}

// Checks both directions: the text reads back as equal mappings, and writing those again gives the
// identical text, so repeated saving does not change a file.
TEST(FormatWriter, WrittenTextReadsBackAsTheSameMappings) {
    const MappingFile original = awkwardFile();
    const std::string text = writeMappings(original);
    const ReadResult result = readMappings(text);
    ASSERT_TRUE(result.ok()) << result.diagnostics.front().line << ": "
                             << result.diagnostics.front().message << "\n"
                             << text;
    EXPECT_EQ(result.mappings, original);
    EXPECT_EQ(writeMappings(result.mappings), text);
}

// The reader refuses an empty text for its missing header, so the writer has to produce a header
// even when there is nothing to map.
TEST(FormatWriter, EmptyTablesStillGiveAFileThatReads) {
    const ReadResult result = readMappings(writeMappings(MappingFile{}));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.mappings.size(), 0u);
}

// A name is left bare only if the reader would take it back as one plain word. The empty name
// needs quotes to be visible at all, and an arrow needs them so as not to separate key and info.
// The letter é is quoted but not escaped.
TEST(FormatWriter, SpellsPlainNamesBareAndQuotesTheRest) {
    EXPECT_EQ(spellName("A-WALL-FULL"), "A-WALL-FULL");
    EXPECT_EQ(spellName("0.25mm"), "0.25mm");
    EXPECT_EQ(spellName(""), "\"\"");
    EXPECT_EQ(spellName("->"), "\"->\"");
    EXPECT_EQ(spellName("Times New Roman"), "\"Times New Roman\"");
    EXPECT_EQ(spellName("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u{1}\"");
    EXPECT_EQ(spellName("\xC3\xA9"), "\"\xC3\xA9\"");
}

TEST(FormatWriter, EscapesWhatAReaderCannotSeeAndReadsItBackTheSame) {
    struct Case {
        const char* name;
        const char* spelled;
    };
    // The escapes show the code point, not the bytes: E2 80 8B decodes to 200B and C2 85 to 85.
    // Literals are split where the next letter is a hex digit and would join the escape.
    const Case cases[] = {
        {"Arial\xC2\xA0", "\"Arial\\u{A0}\""}, // no-break space
        {"ab\xE2\x80\x8B"
         "c",
         "\"ab\\u{200B}c\""},                            // zero-width space
        {"\xE2\x80\xAEtxt.exe", "\"\\u{202E}txt.exe\""}, // right-to-left override
        {"a\xE2\x81\xA6"
         "b\xE2\x81\xA9",
         "\"a\\u{2066}b\\u{2069}\""},             // isolates
        {"\xEF\xBB\xBFx", "\"\\u{FEFF}x\""},      // byte order mark
        {"\xC2\x85", "\"\\u{85}\""},              // a C1 control
        {"x\xF3\xA0\x80\x81", "\"x\\u{E0001}\""}, // a tag character
        // Visible text stays as it is.
        {"\xC3\x9C"
         "berschrift \xE5\xA3\x81",
         "\"\xC3\x9C"
         "berschrift \xE5\xA3\x81\""},
    };
    MappingFile file;
    for (const Case& c : cases) {
        EXPECT_EQ(spellName(c.name), c.spelled);
        // Each name serves as key and as info, so the round trip below covers the escapes on both
        // sides of the arrow.
        file.fonts.push_back({c.name, c.name});
    }
    const ReadResult result = readMappings(writeMappings(file));
    ASSERT_TRUE(result.ok()) << result.diagnostics.front().message;
    EXPECT_EQ(result.mappings, file);
}

TEST(NearestNames, SuggestsWhatASlipExplains) {
    const std::string_view families[] = {"font", "linetype", "lineweight", "pattern", "layer"};
    const std::string_view targets[] = {"Drafting", "Model"};
    struct Case {
        std::string_view wrong;
        // A span only refers to its array, so families and targets are declared before the cases
        // and outlive them.
        std::span<const std::string_view> candidates;
        std::string suggestion;
    };
    const Case cases[] = {
        {"fonts", families, "; did you mean \"font\"?"},
        {"Font", families, "; did you mean \"font\"?"},
        {"lnietype", families, "; did you mean \"linetype\"?"},     // swapped neighbours
        {"lineweigth", families, "; did you mean \"lineweight\"?"}, // not also linetype
        {"lyer", families, "; did you mean \"layer\"?"},
        {"drafting", targets, "; did you mean \"Drafting\"?"},
        {"model", targets, "; did you mean \"Model\"?"},
        {"colour", families, ""},
        {"x", families, ""},
        {"", families, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(didYouMean(c.wrong, c.candidates), c.suggestion) << c.wrong;
    }
    const std::string_view twins[] = {"Level", "Label", "Lever", "Revel"};
    // Only the nearest candidates are named. Levl needs one inserted letter to become Level but at
    // least two edits for the others. Lavel is one replacement away from both Level and Label, so
    // both are offered, in the order of the list.
    EXPECT_EQ(didYouMean("Levl", twins), "; did you mean \"Level\"?");
    EXPECT_EQ(didYouMean("Lavel", twins), "; did you mean \"Level\" or \"Label\"?");
    EXPECT_EQ(didYouMean("Xevel", twins), "; did you mean \"Level\" or \"Revel\"?");
    // Exchanging two neighbouring letters counts as one edit. Counted as two replacements, "er"
    // against "re" would give 2.
    EXPECT_EQ(editDistance("\xC3\x9C"
                           "ber",
                           "\xC3\x9C"
                           "bre"),
              1u); // scalar values, not bytes
}

} // namespace
} // namespace exportmap
