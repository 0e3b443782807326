// Writing mappings: reading the written text gives the same mappings, whatever the names hold.
#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <gtest/gtest.h>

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

MappingFile awkwardFile() {
    MappingFile file;
    std::int32_t number = -3;
    for (const std::string& name : kAwkwardNames) {
        file.fonts.push_back({name, name + "!"});
        file.linetypes.push_back({"!" + name, name});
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

TEST(FormatWriter, EmptyTablesStillGiveAFileThatReads) {
    const ReadResult result = readMappings(writeMappings(MappingFile{}));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.mappings.size(), 0u);
}

TEST(FormatWriter, SpellsPlainNamesBareAndQuotesTheRest) {
    EXPECT_EQ(spellName("A-WALL-FULL"), "A-WALL-FULL");
    EXPECT_EQ(spellName("0.25mm"), "0.25mm");
    EXPECT_EQ(spellName(""), "\"\"");
    EXPECT_EQ(spellName("->"), "\"->\"");
    EXPECT_EQ(spellName("Times New Roman"), "\"Times New Roman\"");
    EXPECT_EQ(spellName("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u{1}\"");
    EXPECT_EQ(spellName("\xC3\xA9"), "\"\xC3\xA9\"");
}

} // namespace
} // namespace exportmap
