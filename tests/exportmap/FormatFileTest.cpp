// Reading mapping files from disk and from streams: pipes and devices are read within the
// limits, and what cannot be read is refused cleanly.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <exportmap/MappingReader.h>

namespace exportmap {
namespace {

namespace fs = std::filesystem;

class FormatFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("exportmap-format-" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Accepts a folder that is already there; the test name in the path keeps tests of this
        // fixture apart.
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = m_folder / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps its size equal to text.size().
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string onlyFault(const ReadResult& result) {
        EXPECT_EQ(result.diagnostics.size(), 1u);
        // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned,
        // so this guards the indexing below.
        if (result.diagnostics.empty()) {
            return {};
        }
        EXPECT_EQ(result.diagnostics[0].line, 0);
        return result.diagnostics[0].message;
    }

    fs::path m_folder;
};

TEST_F(FormatFile, ReadsARegularFile) {
    // The last line has no newline and still counts as a mapping.
    const ReadResult result = readMappingFile(write("a.exportmap", "exportmap 1\n[font]\nA -> B"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.mappings.fonts.size(), 1u);
}

TEST_F(FormatFile, RefusesAMissingFileAndADirectory) {
    EXPECT_EQ(onlyFault(readMappingFile(m_folder / "missing.exportmap")),
              "cannot open the file: No such file or directory");
    // Linux lets a directory be opened for reading, so a failed open alone would not catch this
    // case.
    EXPECT_EQ(onlyFault(readMappingFile(m_folder)), "is a directory; expected a mapping file");
}

TEST_F(FormatFile, AFileIsReadToItsEndWhateverSizeItClaims) {
    // Files under /proc say they are empty; what they hold is read all the same.
    const ReadResult result = readMappingFile("/proc/self/status");
    ASSERT_FALSE(result.diagnostics.empty());
    EXPECT_EQ(result.diagnostics[0].line, 1);
    EXPECT_NE(result.diagnostics[0].message.find("missing header"), std::string::npos)
        << result.diagnostics[0].message;
}

TEST_F(FormatFile, DevicesThatNeverEndAreRefusedByTheSizeLimit) {
    // The limit is 64 * 1024 * 1024 bytes. Random bytes are no valid mapping text either, yet the
    // size fault must be the only one reported.
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        EXPECT_EQ(onlyFault(readMappingFile(device)),
                  "input of more than 67108864 bytes; expected at most 67108864 bytes (64 MiB)")
            << device;
    }
}

TEST_F(FormatFile, ReadsAPipeAndAStreamToTheirEnd) {
    // The overlong line is the fifth: header, [font], the font mapping and [lineweight] come
    // before it. It starts with 65537 digits, one more than the limit.
    const std::string text = "exportmap 1\n[font]\nA -> B\n[lineweight]\n" +
                             std::string(kMaxLineBytes + 1, '7') + " -> long\n";
    const fs::path fifo = m_folder / "fifo";
    // Asserted before the thread starts, because returning early with a joinable thread would
    // terminate the program.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe blocks until its other end is opened too, so writing needs its own thread,
    // and the join has to come after the read.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    const ReadResult fromPipe = readMappingFile(fifo);
    writer.join();
    std::istringstream stream(text);
    const ReadResult fromStream = readMappingStream(stream);
    for (const ReadResult* result : {&fromPipe, &fromStream}) {
        EXPECT_EQ(result->mappings.fonts.size(), 1u);
        // The line limit holds for streams as for files.
        ASSERT_EQ(result->diagnostics.size(), 1u);
        EXPECT_EQ(result->diagnostics[0].line, 5);
        EXPECT_NE(result->diagnostics[0].message.find("expected at most 65536 bytes"),
                  std::string::npos);
    }
}

TEST_F(FormatFile, ProgressCountsUpToTheSize) {
    std::string text = "exportmap 1\n[font]\n";
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) {
        // The counter makes each name different, so no mapping repeats an earlier one.
        text += "F" + std::to_string(i) + " -> D\n";
    }
    std::vector<std::pair<std::uintmax_t, std::uintmax_t>> told;
    const ReadResult result = readMappingFile(
        write("big.exportmap", text),
        [&](std::uintmax_t done, std::uintmax_t total) { told.emplace_back(done, total); });
    ASSERT_TRUE(result.ok());
    ASSERT_FALSE(told.empty());
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, text.size());
        EXPECT_LE(told[i].first, text.size());
        // Progress must rise strictly, so repeating a value fails. The first entry has no
        // predecessor, and the test on i keeps the index from wrapping below zero.
        EXPECT_TRUE(i == 0 || told[i].first > told[i - 1].first);
    }
}

TEST_F(FormatFile, AnEmptyFileIsMalformed) {
    const ReadResult result = readMappingFile(write("empty.exportmap", ""));
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].line, 1);
}

} // namespace
} // namespace exportmap
