// Reading mapping files from disk: what is not a readable regular file is refused cleanly.
#include <exportmap/MappingReader.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string onlyFault(const ReadResult& result) {
        EXPECT_EQ(result.diagnostics.size(), 1u);
        if (result.diagnostics.empty()) {
            return {};
        }
        EXPECT_EQ(result.diagnostics[0].line, 0);
        return result.diagnostics[0].message;
    }

    fs::path m_folder;
};

TEST_F(FormatFile, ReadsARegularFile) {
    const ReadResult result = readMappingFile(write("a.exportmap", "exportmap 1\n[font]\nA -> B"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.mappings.fonts.size(), 1u);
}

TEST_F(FormatFile, RefusesWhatIsNotAReadableRegularFile) {
    EXPECT_EQ(onlyFault(readMappingFile(m_folder / "missing.exportmap")),
              "cannot open the file: No such file or directory");
    EXPECT_EQ(onlyFault(readMappingFile(m_folder)), "is a directory; expected a mapping file");
    EXPECT_EQ(onlyFault(readMappingFile("/dev/zero")),
              "is not a regular file; expected a mapping file");
}

TEST_F(FormatFile, AnEmptyFileIsMalformed) {
    const ReadResult result = readMappingFile(write("empty.exportmap", ""));
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].line, 1);
}

} // namespace
} // namespace exportmap
