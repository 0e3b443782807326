// The shared mapping library over real table proxies: a file's values go into the tables and
// come back in table order unchanged, and the walk disposes what it hands out.
#include <algorithm>

#include <gtest/gtest.h>

#include <exportmap/MappingReader.h>
#include <exportmap/tables/TableSet.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>

namespace exportmap {
namespace {

// Every family, keys out of order (tables read back in key order), a name outside ASCII, a
// lineweight and a pattern target by number, and a layer with both modifier lists.
constexpr std::string_view kFile = R"(exportmap 1
[font]
Verdana -> "DejaVu Sans"
Arial -> Helvetica
Überschrift -> "ＭＳ ゴシック"
[linetype]
Solid -> Continuous
[lineweight]
7 -> "0.70 mm"
-1 -> ByLayer
[pattern]
Model Brick -> AR-B816
17 Odd -> X
[layer]
Walls "" Default -> layer=A-WALL color=2 modifiers=(PhaseStatus "-") cut-modifiers=(PhaseStatus "-", FireRating "_")
Doors Frames -> layer=A-DOOR-FRAM
)";

void disposeAll(const TableSet& tables) {
    std::apply([](const auto&... table) { (table.Dispose(), ...); }, tables);
}

// The same mappings, in any order: the tables hand theirs out in key order.
template <class Mapping>
bool sameMappings(const std::vector<Mapping>& a, const std::vector<Mapping>& b) {
    return std::is_permutation(a.begin(), a.end(), b.begin(), b.end());
}

TEST(TableSet, FileValuesComeBackUnchangedInTableOrder) {
    OskeraApplication application;
    const ReadResult read = readMappings(kFile);
    ASSERT_TRUE(read.ok());
    const MappingFile& file = read.mappings;
    const TableSet tables = loadTables(file);
    EXPECT_EQ(std::get<0>(tables).Count(), 3);
    const MappingFile back = readTables(tables);
    disposeAll(tables);

    EXPECT_TRUE(sameMappings(back.fonts, file.fonts));
    EXPECT_TRUE(sameMappings(back.linetypes, file.linetypes));
    EXPECT_TRUE(sameMappings(back.lineweights, file.lineweights));
    EXPECT_TRUE(sameMappings(back.patterns, file.patterns));
    EXPECT_TRUE(sameMappings(back.layers, file.layers));
    // Key order, not file order.
    EXPECT_EQ(back.fonts.front().originalFontName, "Arial");
    EXPECT_EQ(back.lineweights.front().originalLineweight, -1);
}

TEST(TableSet, ReadingBackDisposesEveryKeyAndInfoItHandsOut) {
    OskeraApplication application;
    const ReadResult read = readMappings(kFile);
    ASSERT_TRUE(read.ok());
    const TableSet tables = loadTables(read.mappings);
    host::GC::WaitForPendingFinalizers();
    const std::int64_t createdBefore = host::GC::ObjectsCreated();
    const std::int64_t disposedBefore = host::GC::ObjectsDisposed();
    const std::int64_t finalisedBefore = host::GC::ObjectsFinalized();

    const MappingFile back = readTables(tables);
    host::GC::WaitForPendingFinalizers();

    const std::int64_t created = host::GC::ObjectsCreated() - createdBefore;
    const std::int64_t disposed = host::GC::ObjectsDisposed() - disposedBefore;
    const std::int64_t finalised = host::GC::ObjectsFinalized() - finalisedBefore;
    // Only the layer infos' three modifier proxies reach the collector: every key and info
    // proxy, list and iterator of the walk is released on this thread.
    EXPECT_EQ(finalised, 3);
    EXPECT_EQ(created, disposed + finalised);
    EXPECT_EQ(host::GC::ObjectsPending(), 0);
    disposeAll(tables);
}

} // namespace
} // namespace exportmap
