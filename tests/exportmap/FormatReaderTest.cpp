// Reading mapping files: what well-formed lines hold, and one precise diagnostic for each
// malformed line, whatever the bytes.
#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <exportmap/EnumerationNames.h>
#include <exportmap/MappingReader.h>
#include <exportmap/MappingWriter.h>
#include <interfaceapi/interface/Enumerations.h>

namespace exportmap {
namespace {

const char* const kEveryFamily = R"(# a comment line
exportmap 1

[font]
Arial -> Helvetica          # trailing comment
"Times New Roman" -> "Times \"Roman\" \\ \u{E9}t\u{E9}"

[linetype]
DASHED -> "Gestrichelt — grob"

[lineweight]
-2147483648 -> "thinnest"
25 -> 0.25mm

[pattern]
Drafting "Diagonal crosshatch" -> ANSI37
7 Brick -> AR-B816

[layer]
Walls Common Default -> layer=A-WALL cut-layer=A-WALL-CUT color-name=Red color=1 cut-color=-3 category-type=Model modifiers=(Level "-", Workset "_") cut-modifiers=(PhaseCreated "")
Doors "" -> layer=A-DOOR
Walls Common 0 -> cut-modifiers=(21 "/")
)";

// Reads the sample once and checks each family's table in file order. The sizes are asserted
// before any indexing, so a lost mapping stops the test instead of reading past the end of a
// vector.
TEST(FormatReader, ReadsEveryValueOfTheFiveFamilies) {
    const ReadResult result = readMappings(kEveryFamily);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // the empty diagnostics of a good read.
    ASSERT_TRUE(result.ok()) << result.diagnostics.front().message;
    const MappingFile& m = result.mappings;

    ASSERT_EQ(m.fonts.size(), 2u);
    EXPECT_EQ(m.fonts[0], (FontMapping{"Arial", "Helvetica"}));
    EXPECT_EQ(m.fonts[0].line.number, 5);
    EXPECT_EQ(m.fonts[1], (FontMapping{"Times New Roman", "Times \"Roman\" \\ \xC3\xA9t\xC3\xA9"}));
    ASSERT_EQ(m.linetypes.size(), 1u);
    // The dash stands in the sample as itself, not as an escape, and comes through as its three
    // UTF-8 bytes.
    EXPECT_EQ(m.linetypes[0].destinationLinetypeName, "Gestrichelt \xE2\x80\x94 grob");
    ASSERT_EQ(m.lineweights.size(), 2u);
    EXPECT_EQ(m.lineweights[0], (LineweightMapping{INT32_MIN, "thinnest"}));
    EXPECT_EQ(m.lineweights[1], (LineweightMapping{25, "0.25mm"}));
    ASSERT_EQ(m.patterns.size(), 2u);
    // The word Drafting is stored as its number, 0. The mapping keeps a plain integer, which is
    // why the 7 on the next line can be held although it has no name.
    EXPECT_EQ(m.patterns[0], (PatternMapping{0, "Diagonal crosshatch", "ANSI37"}));
    EXPECT_EQ(m.patterns[1], (PatternMapping{7, "Brick", "AR-B816"})); // a number names no member

    ASSERT_EQ(m.layers.size(), 3u);
    LayerMapping walls;
    // The third key word, Default, is stored as -1, the same value the Doors key below gets by
    // leaving that word out.
    walls.key = {"Walls", "Common", -1};
    // The values run from category type, layer, cut layer and color name to the two colors and the
    // two modifier lists. Level becomes 6, Workset 16 and PhaseCreated 7. An empty separator is a
    // value of its own, so {7, ""} stays in the list.
    walls.info = {0, "A-WALL", "A-WALL-CUT", "Red", 1, -3, {{6, "-"}, {16, "_"}}, {{7, ""}}};
    EXPECT_EQ(m.layers[0], walls);
    LayerMapping doors; // omitted fields keep the defaults of a new layer info
    doors.key = {"Doors", "", -1};
    doors.info.layerName = "A-DOOR";
    EXPECT_EQ(m.layers[1], doors);
    // A special type written as 0 must stay 0. It is not the same as an omitted one, which reads
    // as -1.
    EXPECT_EQ(m.layers[2].key.specialType, 0);
    EXPECT_EQ(m.layers[2].info.cutLayerModifiers, (std::vector<LayerModifierValue>{{21, "/"}}));
}

TEST(FormatReader, AcceptsByteOrderMarkAndCrLfLineEnds) {
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // the e of exportmap would otherwise become part of \xBF.
    const ReadResult result = readMappings("\xEF\xBB\xBF"
                                           "exportmap 1\r\n[font]\r\nA -> B\r\n");
    ASSERT_TRUE(result.ok()) << result.diagnostics.front().message;
    // The comparison also shows that the carriage return is not kept: a reader that split at \n
    // alone would give the name B a trailing \r.
    EXPECT_EQ(result.mappings.fonts, (std::vector<FontMapping>{{"A", "B"}}));
}

// The limit is on the line itself: a longest line is read whichever terminator ends it, and
// one byte more is refused with the same count for both.
TEST(FormatReader, TheLineLimitCountsTheLineWithoutItsTerminator) {
    for (const char* terminator : {"\n", "\r\n"}) {
        // The trace names the terminator in words, since the characters themselves would be
        // invisible in a failure message.
        SCOPED_TRACE(terminator[0] == '\r' ? "CRLF" : "LF");
        // With a limit of 65536 bytes the info has 65531 characters, and the five bytes of the
        // key, spaces and arrow bring the line to exactly the limit.
        const std::string info(kMaxLineBytes - 5, 'x'); // "A -> " and the info
        const ReadResult longest = readMappings(std::string("exportmap 1") + terminator + "[font]" +
                                                terminator + "A -> " + info + terminator);
        ASSERT_TRUE(longest.ok()) << longest.diagnostics.front().message;
        EXPECT_EQ(longest.mappings.fonts, (std::vector<FontMapping>{{"A", info}}));

        // One more byte makes 65537. The count must be the same under CRLF, where including the
        // carriage return would give 65538.
        const ReadResult over = readMappings(std::string("exportmap 1") + terminator + "[font]" +
                                             terminator + "A -> " + info + "y" + terminator);
        ASSERT_EQ(over.diagnostics.size(), 1u);
        EXPECT_NE(over.diagnostics[0].message.find("line of 65537 bytes"), std::string::npos)
            << over.diagnostics[0].message;
    }
}

// One malformed line with the place and wording of the diagnostic it must cause. The test supplies
// the header before it and a good section after it, so a case holds only the faulty text.
struct BadLine {
    // Used as the suffix of the generated test name, so it must be unique among the cases and made
    // of characters that GoogleTest accepts there, such as letters and digits.
    const char* name;
    std::string text; // what follows "exportmap 1\n[<section>]\n"
    const char* section;
    // Counted from 1. A fault at the end of the line is placed one past the last character: "Arial
    // ->" has eight, so its missing info is reported at column 9.
    int column;
    const char* message; // a part of the diagnostic's message
};

// GoogleTest finds this operator through the namespace of BadLine and prints a parameter with it.
// Without it a failure would show the bytes of the object instead of the case's name.
std::ostream& operator<<(std::ostream& out, const BadLine& bad) {
    return out << bad.name;
}

class FormatReaderBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(FormatReaderBadLine, IsReportedAtItsLineAndColumnAndTheNextLineIsStillRead) {
    const BadLine& bad = GetParam();
    // The line after the bad one opens another section and maps one key there.
    const bool inFont = std::string(bad.section) == "font";
    const std::string text = std::string("exportmap 1\n[") + bad.section + "]\n" + bad.text +
                             (inFont ? "\n[linetype]\n" : "\n[font]\n") + "After -> Fault\n";
    const ReadResult result = readMappings(text);
    ASSERT_EQ(result.diagnostics.size(), 1u) << result.diagnostics.back().message;
    EXPECT_EQ(result.diagnostics[0].line, 3);
    EXPECT_EQ(result.diagnostics[0].column, bad.column);
    EXPECT_NE(result.diagnostics[0].message.find(bad.message), std::string::npos)
        << result.diagnostics[0].message;
    // Counts the table of the section opened after the fault, where "After -> Fault" is the only
    // mapping that can appear.
    const std::size_t read =
        inFont ? result.mappings.linetypes.size() : result.mappings.fonts.size();
    EXPECT_EQ(read, 1u);
}

// Columns can be checked by counting: in "W C -> color=1 color=2" the first field covers columns 8
// to 14 and the repeated one starts at 16. Some literals are split so that a hex escape does not
// take in the next letter, and the NUL case passes its length, 19, because a plain C string would
// end at the NUL. The closing lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatReaderBadLine,
    ::testing::Values(
        BadLine{"InvalidUtf8",
                "Arial -> Helv\xFF"
                "etica",
                "linetype", 14, "invalid UTF-8: byte 0xFF cannot start a character"},
        BadLine{"TruncatedUtf8", "Arial -> \xC3", "linetype", 10, "is cut short"},
        BadLine{"OverlongUtf8", "A -> \xC0\x80", "linetype", 6, "cannot start a character"},
        BadLine{"EncodedSurrogate", "A -> \xED\xA0\x80", "linetype", 6, "surrogate"},
        BadLine{"NulByte", std::string("Arial -> He\0lvetica", 19), "linetype", 12, "NUL byte"},
        BadLine{"LongLine", std::string(1024 * 1024, 'x'), "linetype", 1,
                "line of 1048576 bytes; expected at most 65536"},
        BadLine{"NumberBeyond32Bits", "4294967296 -> x", "lineweight", 1,
                "number 4294967296 is out of range; expected a 32-bit integer from -2147483648"},
        BadLine{"NumberJustBelowRange", "-2147483649 -> x", "lineweight", 1, "out of range"},
        BadLine{"NotANumber", "0x10 -> x", "lineweight", 1, "\"0x10\" is not a number"},
        BadLine{"QuotedNumber", "\"25\" -> x", "lineweight", 1,
                "expected the original lineweight (a 32-bit integer), found the quoted name"},
        BadLine{"UnknownEnumerationName", "Hatched Brick -> x", "pattern", 1,
                "unknown fill pattern target \"Hatched\"; expected one of Drafting, Model or a "
                "number"},
        // A long value is quoted cut short, between characters: here before the "é" that
        // straddles the cut.
        BadLine{"LongUnknownNameCutBetweenCharacters", "Hatchedxxxxxxxxxxxxxxxx\xC3\xA9 Brick -> x",
                "pattern", 1, "unknown fill pattern target \"Hatchedxxxxxxxxxxxxxxxx...\";"},
        BadLine{"UnknownModifierType", "W C -> modifiers=(Levle \"-\")", "layer", 19,
                "unknown modifier type \"Levle\""},
        BadLine{"UnknownSection", "[fonts]", "font", 2, "unknown section \"fonts\""},
        BadLine{"RepeatedSection", "[linetype]", "linetype", 1,
                "section [linetype] already began at line 2"},
        BadLine{"MissingArrow", "Arial Helvetica", "font", 7,
                "expected \"->\" between the key and the info, found \"Helvetica\""},
        BadLine{"MissingInfo", "Arial ->", "font", 9,
                "expected destination font name, found the end of the line"},
        BadLine{"TrailingWord", "Arial -> Helvetica Bold", "font", 20,
                "expected the end of the line after destination font name, found \"Bold\""},
        BadLine{"UnterminatedQuote", "\"Arial -> x", "font", 1, "unterminated quoted name"},
        BadLine{"UnknownEscape", "\"A\\q\" -> x", "font", 3, "unknown escape \\q"},
        BadLine{"NulEscape", "\"A\\u{0}\" -> x", "font", 3, "U+0000"},
        BadLine{"SurrogateEscape", "\"A\\u{D800}\" -> x", "font", 3,
                "is not a Unicode scalar value"},
        BadLine{"RawControlCharacter", "\"A\x01\" -> x", "font", 3, "control character U+0001"},
        BadLine{"QuoteInsideWord", "Ar\"ial\" -> x", "font", 3, "a quote inside an unquoted name"},
        BadLine{"NoSpaceAfterQuote", "\"Ar\"ial -> x", "font", 5, "after the closing quote"},
        BadLine{"UnknownField", "W C -> colour=1", "layer", 8, "unknown field \"colour\""},
        BadLine{"RepeatedField", "W C -> color=1 color=2", "layer", 16, "given twice"},
        BadLine{"FieldWithoutValue", "W C -> layer=", "layer", 14, "expected the layer name"},
        BadLine{"NoFields", "W C ->", "layer", 7, "expected the layer info's fields"},
        BadLine{"UnclosedModifierList", "W C -> modifiers=(Level \"-\"", "layer", 28,
                "expected \",\" or \")\" after a modifier"},
        BadLine{"ModifierWithoutSeparator", "W C -> modifiers=(Level)", "layer", 24,
                "expected the modifier's separator"}),
    [](const auto& test) { return std::string(test.param.name); });

// A fault costs only its own line. The result is not ok, but its tables still hold what was read
// before and after the faults, and the diagnostics come in line order.
TEST(FormatReader, ReportsEveryMalformedLineAndKeepsTheWellFormedOnes) {
    const ReadResult result = readMappings("exportmap 1\n"
                                           "A -> B\n" // 2: outside a section
                                           "[font]\n"
                                           "Arial -> Helvetica\n"
                                           "Courier ->\n" // 5
                                           "Times -> Roman\n"
                                           "[lineweight]\n"
                                           "x -> thin\n"); // 8
    ASSERT_EQ(result.diagnostics.size(), 3u);
    EXPECT_EQ(result.diagnostics[0].line, 2);
    EXPECT_NE(result.diagnostics[0].message.find("mapping outside a section"), std::string::npos);
    EXPECT_EQ(result.diagnostics[1].line, 5);
    EXPECT_EQ(result.diagnostics[2].line, 8);
    // Courier has no info and is dropped, while Times, on the very next line of the same section,
    // is kept. The "A -> B" above the section enters no table.
    EXPECT_EQ(result.mappings.fonts,
              (std::vector<FontMapping>{{"Arial", "Helvetica"}, {"Times", "Roman"}}));
}

// After a header that cannot be used, the reader does not know which family the lines below belong
// to. It skips their grammar up to the next usable header, so one typing mistake does not produce
// a list of follow-on errors.
TEST(FormatReader, ABrokenSectionHeaderIsOneFaultNotOneForEachLineUnderIt) {
    struct Case {
        const char* header;
        const char* message;
    };
    // The last case is a correctly spelled header that repeats an earlier one. It is treated like
    // a broken one: the lines under it are skipped and not added to the first [font] section.
    const Case cases[] = {
        {"[fonts]", "unknown section \"fonts\"; expected a section name (font, linetype, "
                    "lineweight, pattern or layer); did you mean \"font\"?"},
        {"[Layer]", "did you mean \"layer\"?"},
        {"[font", "expected \"]\" after the section name"},
        {"[]", "expected a section name"},
        {"[font]", "section [font] already began at line 2"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("exportmap 1\n[font]\nA -> B\n") + c.header +
                                 "\nC -> D\nE F G\nW C -> layer=x\n\n[lineweight]\n1 -> thin\nx\n";
        const ReadResult result = readMappings(text);
        ASSERT_EQ(result.diagnostics.size(), 2u) << c.header;
        EXPECT_EQ(result.diagnostics[0].line, 4) << c.header;
        EXPECT_NE(result.diagnostics[0].message.find(c.message), std::string::npos)
            << result.diagnostics[0].message;
        // The next good header ends the skipping: its section is read and checked again.
        EXPECT_EQ(result.diagnostics[1].line, 11);
        EXPECT_EQ(result.mappings.lineweights.size(), 1u);
        // Only "A -> B" from before the header counts. A second font would mean that "C -> D"
        // under the broken header had been taken as a mapping.
        EXPECT_EQ(result.mappings.fonts.size(), 1u);
    }
    // Mappings before any section header are one fault too.
    const ReadResult outside = readMappings("exportmap 1\nA -> B\nC -> D\nE -> F\n[font]\nG\n");
    ASSERT_EQ(outside.diagnostics.size(), 2u);
    EXPECT_EQ(outside.diagnostics[0].line, 2);
    EXPECT_NE(outside.diagnostics[0].message.find("mapping outside a section"), std::string::npos);
    EXPECT_EQ(outside.diagnostics[1].line, 6);
    // Lines that are not text are still reported under a broken header.
    const ReadResult bytes = readMappings("exportmap 1\n[fonts]\nA -> \xFF\n");
    ASSERT_EQ(bytes.diagnostics.size(), 2u);
    EXPECT_EQ(bytes.diagnostics[1].line, 3);
}

// The slips cover a wrong first capital, a missing letter and an extra letter, each in a name from
// a different list. The suggestion follows the list of accepted names, so the full messages fix
// that order too.
TEST(FormatReader, UnknownFieldsAndMembersGetTheNearestNames) {
    struct Case {
        const char* section;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"layer", "W C -> colour=1",
         "unknown field \"colour\"; expected one of layer, cut-layer, "
         "color-name, color, cut-color, category-type, modifiers, "
         "cut-modifiers; did you mean \"color\"?"},
        {"layer", "W C -> Layer=x", "did you mean \"layer\"?"},
        {"pattern", "drafting Brick -> x",
         "unknown fill pattern target \"drafting\"; expected one "
         "of Drafting, Model or a number; did you mean "
         "\"Drafting\"?"},
        {"layer", "W C exteriorwall -> layer=x", "did you mean \"ExteriorWall\"?"},
        {"layer", "W C -> category-type=Anotation", "did you mean \"Annotation\"?"},
        {"layer", "W C -> modifiers=(Levl \"-\")", "did you mean \"Level\"?"},
        {"layer", "W C -> modifiers=(Elevation \"-\")", ""}, // nothing near: no suggestion
    };
    for (const Case& c : cases) {
        const ReadResult result =
            readMappings(std::string("exportmap 1\n[") + c.section + "]\n" + c.line + "\n");
        ASSERT_EQ(result.diagnostics.size(), 1u) << c.line;
        const std::string& message = result.diagnostics[0].message;
        const std::string_view expected = c.message;
        // An empty expectation means that no suggestion may appear. A suggestion would follow the
        // list of accepted names, so a message that still ends with that list has none.
        if (expected.empty()) {
            EXPECT_TRUE(message.ends_with("or a number")) << message;
        } else {
            EXPECT_NE(message.find(expected), std::string::npos) << message;
        }
    }
}

// Text in UTF-16 or UTF-32 would otherwise break the rules on nearly every line. The reader must
// recognise the encoding from the whole file and give one diagnostic that names it, with or
// without a byte order mark.
TEST(FormatReader, AFileInAWideEncodingIsOneFaultThatNamesIt) {
    // Widens each character by adding a zero byte before it for big-endian or after it for
    // little-endian. This is correct UTF-16 because the sample text is pure ASCII.
    const auto utf16 = [](std::string_view text, bool big, bool mark) {
        std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const char c : text) {
            // The braces build a string from the listed characters. Parentheses would select the
            // constructor that takes a count and a character.
            out += big ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return out;
    };
    const auto utf32 = [](std::string_view text, bool big, bool mark) {
        // The marks hold NUL bytes, so their length is given. Without it the little-endian mark
        // would stop after FF FE, which is the UTF-16LE mark. The reader has to tell the two apart
        // by the zero bytes that follow.
        std::string out =
            mark ? (big ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4)) : "";
        for (const char c : text) {
            out += big ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
        }
        return out;
    };
    const std::string file = "exportmap 1\n[font]\nArial -> Helvetica\n";
    struct Case {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {utf16(file, false, true), "the file is UTF-16LE (by its byte order mark); expected UTF-8 "
                                   "text: convert it with iconv -f UTF-16LE -t UTF-8"},
        {utf16(file, true, true), "the file is UTF-16BE (by its byte order mark)"},
        {utf16(file, false, false),
         "the file is UTF-16LE (by the NUL bytes between its characters)"},
        {utf16(file, true, false), "the file is UTF-16BE (by the NUL bytes"},
        {utf32(file, false, true), "the file is UTF-32LE (by its byte order mark)"},
        {utf32(file, true, true), "the file is UTF-32BE (by its byte order mark)"},
        {utf32(file, false, false), "the file is UTF-32LE (by the NUL bytes"},
        {utf32(file, true, false), "the file is UTF-32BE (by the NUL bytes"},
    };
    for (const Case& c : cases) {
        const ReadResult result = readMappings(c.bytes);
        ASSERT_EQ(result.diagnostics.size(), 1u) << c.message;
        EXPECT_EQ(result.diagnostics[0].line, 0);
        EXPECT_NE(result.diagnostics[0].message.find(c.message), std::string::npos)
            << result.diagnostics[0].message;
    }
    // A NUL here and there in UTF-8 text is a fault of its line, not an encoding.
    using namespace std::string_literals;
    // The s suffix makes a std::string of the full literal. Converted from a character pointer,
    // the text would end before the NUL and the case would test nothing.
    const ReadResult nul = readMappings("exportmap 1\n[font]\nA -> B\0C\n"s);
    ASSERT_EQ(nul.diagnostics.size(), 1u);
    EXPECT_EQ(nul.diagnostics[0].line, 3);
}

// Keys are compared by value, not by spelling: 007 repeats 7, 1 repeats Model, and "W C Default"
// repeats "W C", whose missing special type means Default.
TEST(FormatReader, RefusesAKeyMappedTwiceInEachFamily) {
    const ReadResult result = readMappings("exportmap 1\n"
                                           "[font]\nA -> x\nA -> y\na -> z\n" // 3, 4
                                           "[lineweight]\n7 -> x\n007 -> y\n" // 7, 8
                                           "[pattern]\nModel P -> x\n1 P -> y\nDrafting P -> z\n"
                                           "[layer]\nW C -> color=1\nW C Default -> color=2\n"
                                           "W C ExteriorWall -> color=3\n");
    ASSERT_EQ(result.diagnostics.size(), 4u);
    // The repeated lines, each paired by index with the line in firstLines where its key was first
    // mapped. An edit to the text above that moves lines must change both arrays.
    const int lines[] = {4, 8, 11, 15};
    const int firstLines[] = {3, 7, 10, 14};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.diagnostics[i].line, lines[i]);
        EXPECT_EQ(result.diagnostics[i].column, 1);
        EXPECT_EQ(result.diagnostics[i].message, "duplicate key, already mapped at line " +
                                                     std::to_string(firstLines[i]) +
                                                     "; expected each key once in a section");
    }
    // Keys differ by case, by pattern target and by special type.
    EXPECT_EQ(result.mappings.fonts.size(), 2u);
    // Model P and Drafting P remain as two keys because the target is part of the key. The "1 P"
    // line is the refused repeat of Model P.
    EXPECT_EQ(result.mappings.patterns.size(), 2u);
    EXPECT_EQ(result.mappings.layers.size(), 2u);
}

TEST(FormatReader, RefusesFilesWithoutTheHeader) {
    struct Case {
        std::string text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, "empty file; expected the header line \"exportmap 1\""},
        {"# only a comment\n\n", 1, "no header line"},
        {"exportmap 2\n", 1, "unsupported format version \"2\""},
        {"# comment\n[font]\nA -> B\n", 2, "missing header"},
    };
    for (const Case& c : cases) {
        const ReadResult result = readMappings(c.text);
        // A missing or unsupported header gives one diagnostic only, with no further complaint
        // about the lines after it.
        ASSERT_EQ(result.diagnostics.size(), 1u) << c.text;
        EXPECT_EQ(result.diagnostics[0].line, c.line) << c.text;
        EXPECT_NE(result.diagnostics[0].message.find(c.message), std::string::npos)
            << result.diagnostics[0].message;
    }
    // The line without the header is still read in its section.
    EXPECT_EQ(readMappings("[font]\nA -> B\n").mappings.fonts.size(), 1u);
}

TEST(FormatReader, SurvivesArbitraryBytes) {
    // The fixed seed and the plain remainder make the same bytes in every run and with every
    // standard library, so a failing round can be repeated. The standard distributions do not
    // promise that.
    std::mt19937 random(20261224);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(4096, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random() % 256);
        }
        const ReadResult result = readMappings("exportmap 1\n[layer]\n" + bytes);
        EXPECT_FALSE(result.ok());
        for (const Diagnostic& diagnostic : result.diagnostics) {
            EXPECT_GE(diagnostic.line, 3);
            EXPECT_GE(diagnostic.column, 1);
            EXPECT_FALSE(diagnostic.message.empty());
        }
    }
}

// Mutations of a well-formed file: whatever the reader makes of them, its diagnostics point
// into the text, and whatever it accepts writes back into text that reads as the same.
TEST(FormatReader, MutatedFilesGivePreciseDiagnosticsOrMappingsThatRoundTrip) {
    const std::string original = kEveryFamily;
    // Characters that matter to the grammar, a non-ASCII letter, an invalid byte and NUL.
    const std::string alphabet("\"\\#->=(),[] \n\t0179xyzDefault\xC3\xA9\xFF\0", 32);
    std::mt19937 random(7);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        // One to four edits keep the text close to the original, so some files stay well-formed
        // while others break in a single place. At most four bytes can be erased, so the text
        // never becomes empty and the remainder below never divides by zero.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, 1, c);
                break;
            default:
                text.erase(at, 1);
            }
        }
        const ReadResult result = readMappings(text);
        // One more than the number of newlines, because text after the last newline, even empty
        // text, counts as a line.
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        for (const Diagnostic& d : result.diagnostics) {
            ASSERT_GE(d.line, 1) << text;
            ASSERT_LE(d.line, lines) << text;
            ASSERT_GE(d.column, 1) << text;
            ASSERT_FALSE(d.message.empty());
        }
        if (result.ok()) {
            ++accepted;
            // Comparing the mappings and not the text is needed here, since the writer does not
            // have to repeat the comments, spacing or number spellings of the mutated file.
            const ReadResult again = readMappings(writeMappings(result.mappings));
            ASSERT_TRUE(again.ok()) << text;
            ASSERT_EQ(again.mappings, result.mappings) << text;
        }
    }
    EXPECT_GT(accepted, 100); // the mutations also make files that are still well-formed
}

TEST(FormatReader, ParsesNumbersAcrossTheWhole32BitRange) {
    // Rows marked false have no meaningful value, and the loop compares the value only for rows
    // that parse. The first refused number, 2147483648, is one past the largest accepted.
    const struct {
        const char* text;
        std::int32_t value;
        bool ok;
    } cases[] = {
        {"0", 0, true},
        {"-0", 0, true},
        {"007", 7, true},
        {"2147483647", INT32_MAX, true},
        {"-2147483648", INT32_MIN, true},
        {"2147483648", 0, false},
        {"99999999999999999999999", 0, false},
        {"+1", 0, false},
        {"-", 0, false},
        {"", 0, false},
        {"1e3", 0, false},
    };
    for (const auto& c : cases) {
        const ParsedNumber parsed = parseInt32(c.text);
        // An empty error text is the sign of success, so one comparison covers both accepted and
        // refused input.
        EXPECT_EQ(parsed.error.empty(), c.ok) << c.text << ": " << parsed.error;
        if (c.ok) {
            EXPECT_EQ(parsed.value, c.value) << c.text;
        }
    }
}

// Mapping files may give a name or a number, so each name must stand for the number the API itself
// uses. Otherwise Model and 1 would be different keys.
TEST(FormatReader, EnumerationNumbersAreTheNativeOnes) {
    EXPECT_EQ(kFillPatternTarget.valueOf("Model"), FillPatternTarget::Model);
    EXPECT_EQ(kSpecialType.valueOf("Default"), SpecialType::Default);
    EXPECT_EQ(kSpecialType.valueOf("RetainingWall"), SpecialType::RetainingWall);
    EXPECT_EQ(kLayerCategoryType.valueOf("Unsorted"), LayerCategoryType::Unsorted);
    EXPECT_EQ(kLayerCategoryType.valueOf("Modifier"), LayerCategoryType::Modifier);
    EXPECT_EQ(kModifierType.valueOf("UnknownType"), ModifierType::UnknownType);
    EXPECT_EQ(kModifierType.valueOf("FabricationService"), ModifierType::FabricationService);
    // Numbered from -1 without a gap, however many members the description gives.
    for (std::size_t i = 1; i < kModifierType.members.size(); ++i) {
        // Member i must hold i - 1. Level, which reads as 6 in the first test, therefore sits at
        // index 7.
        EXPECT_EQ(kModifierType.members[i].value, static_cast<std::int32_t>(i) - 1);
    }
}

} // namespace
} // namespace exportmap
