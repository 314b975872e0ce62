#include "game/services/SaveFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Emulator/config/FilePaths.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

namespace {

class SaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", data_.path().c_str(), 1); }

    std::string path(const char* name) {
        char* p = getDocumentsFilePath(name);
        std::string s = p;
        std::free(p);
        return s;
    }
    std::vector<uint8_t> bytes(const char* name) { return vytest::readFile(path(name)); }
    void put(const char* name, std::vector<uint8_t> b) { ASSERT_TRUE(vytest::writeFile(path(name), b.data(), b.size())); }

    vytest::TempDir data_;
    vytest::StdoutCapture quiet_;
};

TEST_F(SaveFilesTest, BitSetLayout) {
    createSaveFile("achievements");
    EXPECT_TRUE(setSaveFileBit(9, "achievements"));
    std::vector<uint8_t> expected(16, 0);
    expected[1] = 0x02;
    EXPECT_EQ(bytes("achievements"), expected);
    EXPECT_TRUE(readSaveFileBit(9, "achievements"));
    EXPECT_FALSE(readSaveFileBit(8, "achievements"));

    // Flag n is bit n mod 32 of little-endian word n / 32.
    EXPECT_TRUE(setSaveFileBit(127, "achievements"));
    EXPECT_TRUE(setSaveFileBit(32, "achievements"));
    expected[15] = 0x80;
    expected[4] = 0x01;
    EXPECT_EQ(bytes("achievements"), expected);
}

TEST_F(SaveFilesTest, IntTableLayout) {
    EXPECT_TRUE(writeSaveFileInt(300, 1, "vyfi_highscores"));
    std::vector<uint8_t> expected(32, 0);
    expected[4] = 0x2C;
    expected[5] = 0x01;
    EXPECT_EQ(bytes("vyfi_highscores"), expected);
    EXPECT_EQ(readSaveFileInt(1, "vyfi_highscores"), 300);
    EXPECT_TRUE(writeSaveFileInt(-2, 7, "vyfi_highscores"));
    EXPECT_EQ(readSaveFileInt(7, "vyfi_highscores"), -2);
    EXPECT_EQ(readSaveFileInt(1, "vyfi_highscores"), 300);
}

TEST_F(SaveFilesTest, CreateKeepsExistingContent) {
    put("vyrdan_missionunlock", std::vector<uint8_t>(16, 0xFF));
    createSaveFile("vyrdan_missionunlock");
    EXPECT_EQ(bytes("vyrdan_missionunlock"), std::vector<uint8_t>(16, 0xFF));
    createSaveFile("vyjet_missionunlock");
    EXPECT_TRUE(std::filesystem::exists(path("vyjet_missionunlock")));
    EXPECT_EQ(bytes("vyjet_missionunlock").size(), 0u);
}

TEST_F(SaveFilesTest, MissingAndShortFiles) {
    {
        vytest::StdoutCapture out;
        EXPECT_EQ(readSaveFileInt(0, "vyrdan_highscores"), 0);
        EXPECT_EQ(out.take(), "G2d: can not open file " + path("vyrdan_highscores") + "\n");
    }
    // A short table keeps what it covers; a short bit set reads as all zeros.
    put("short_table", {1, 0, 0, 0, 2, 0});
    EXPECT_EQ(readSaveFileInt(0, "short_table"), 1);
    EXPECT_EQ(readSaveFileInt(1, "short_table"), 2);
    EXPECT_EQ(readSaveFileInt(2, "short_table"), 0);
    put("short_bits", std::vector<uint8_t>(15, 0xFF));
    EXPECT_FALSE(readSaveFileBit(0, "short_bits"));
}

TEST_F(SaveFilesTest, OutOfRangeReadsZeroAndWritesNothing) {
    EXPECT_FALSE(setSaveFileBit(128, "achievements"));
    EXPECT_FALSE(setSaveFileBit(-1, "achievements"));
    EXPECT_FALSE(readSaveFileBit(128, "achievements"));
    EXPECT_FALSE(writeSaveFileInt(5, 8, "t"));
    EXPECT_EQ(readSaveFileInt(-1, "t"), 0);
    EXPECT_FALSE(std::filesystem::exists(path("achievements")));
    EXPECT_FALSE(std::filesystem::exists(path("t")));
}

TEST_F(SaveFilesTest, FailedWriteIsReportedAndKeepsPreviousContent) {
    EXPECT_TRUE(writeSaveFileInt(1234, 0, "vyfi2_highscores"));
    auto before = bytes("vyfi2_highscores");
    // The Documents folder becomes read-only: the rewrite fails and the old file stays whole.
    std::filesystem::permissions(data_.path() + "/vyrdan-annals", std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_exec);
    bool writable = vytest::writeFile(path("probe"), "x", 1);  // root ignores permissions
    if (!writable) {
        vytest::StdoutCapture out;
        EXPECT_FALSE(writeSaveFileInt(99, 0, "vyfi2_highscores"));
        EXPECT_EQ(out.take(), "G2d: can not open file " + path("vyfi2_highscores") + "\n");
        EXPECT_EQ(bytes("vyfi2_highscores"), before);
    }
    std::filesystem::permissions(data_.path() + "/vyrdan-annals", std::filesystem::perms::owner_all);
    if (writable) {
        // Running as root: make the target itself unreplaceable instead (a folder in its way).
        std::filesystem::create_directories(path("blocked"));
        vytest::StdoutCapture out;
        EXPECT_FALSE(setSaveFileBit(1, "blocked"));
        EXPECT_NE(out.take().find("cannot open file " + path("blocked")), std::string::npos);
    }
}

TEST_F(SaveFilesTest, NoTemporaryFilesLeftBehind) {
    for (int i = 0; i < 8; ++i) writeSaveFileInt(i, i, "vyjet_highscores");
    setSaveFileBit(3, "achievements");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(data_.path() + "/vyrdan-annals")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

// Progress that exists but cannot be read is not a fresh start: a change to it is refused and the
// file keeps every achievement, unlock and score it holds.
TEST_F(SaveFilesTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    put("achievements", std::vector<uint8_t>(16, 0x5A));
    std::vector<uint8_t> scores(32, 0);
    scores[0] = 0x40;
    put("vyfi_highscores", scores);
    ASSERT_EQ(chmod(path("achievements").c_str(), 0), 0);
    ASSERT_EQ(chmod(path("vyfi_highscores").c_str(), 0), 0);
    {
        vytest::NoFileAccessOverride asUser;
        vytest::StdoutCapture out;
        EXPECT_FALSE(readSaveFileBit(1, "achievements"));
        EXPECT_FALSE(setSaveFileBit(0, "achievements"));
        EXPECT_EQ(readSaveFileInt(0, "vyfi_highscores"), 0);
        EXPECT_FALSE(writeSaveFileInt(7, 1, "vyfi_highscores"));
        std::string said = out.take();
        EXPECT_NE(said.find("cannot open file " + path("achievements")), std::string::npos) << said;
        EXPECT_NE(said.find("can not open file " + path("vyfi_highscores")), std::string::npos) << said;
        EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    }
    EXPECT_EQ(bytes("achievements"), std::vector<uint8_t>(16, 0x5A));
    EXPECT_EQ(bytes("vyfi_highscores"), scores);
}

}  // namespace
