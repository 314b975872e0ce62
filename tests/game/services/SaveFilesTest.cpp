#include "game/services/SaveFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    vytest::AllOutputCapture quiet_;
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
        vytest::AllOutputCapture out;
        EXPECT_EQ(readSaveFileInt(0, "vyrdan_highscores"), 0);
        EXPECT_EQ(out.take(), "G2d: can not open file " + path("vyrdan_highscores") + "\n");
    }
    // A short file keeps what its bytes hold, and says so once; an empty one is a fresh record.
    put("short_table", {1, 0, 0, 0, 2, 0});
    put("short_bits", std::vector<uint8_t>(15, 0xFF));
    put("empty_bits", {});
    vytest::AllOutputCapture out;
    EXPECT_EQ(readSaveFileInt(0, "short_table"), 1);
    EXPECT_EQ(readSaveFileInt(1, "short_table"), 2);
    EXPECT_EQ(readSaveFileInt(2, "short_table"), 0);
    EXPECT_TRUE(readSaveFileBit(0, "short_bits"));
    EXPECT_TRUE(readSaveFileBit(119, "short_bits"));
    EXPECT_FALSE(readSaveFileBit(120, "short_bits"));
    EXPECT_FALSE(readSaveFileBit(0, "empty_bits"));
    EXPECT_EQ(out.take(), "G2d: " + path("short_table") + " is 6 bytes instead of 32; the values it holds are kept, " +
                              "the rest read as 0\n" + "G2d: " + path("short_bits") +
                              " is 15 bytes instead of 16; the values it holds are kept, the rest read as 0\n");
}

// A progress file cut short loses none of the unlocks its bytes hold: the next unlock writes them
// all back with the new one (11 achievements in a 10-byte file, stages of a mission file).
TEST_F(SaveFilesTest, ATruncatedFileKeepsItsUnlocksThroughTheNextWrite) {
    const struct {
        const char* file;
        std::vector<uint8_t> held;
        int newFlag;
    } cases[] = {
        {"achievements", {0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0, 0}, 20},
        {"vyjet_missionunlock", {0x3E, 0x10}, 100},
        {"vyfi_missionunlock", {0x02}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file, c.held);
        vytest::AllOutputCapture out;
        for (size_t byte = 0; byte < c.held.size(); byte++)
            for (int bit = 0; bit < 8; bit++)
                EXPECT_EQ(readSaveFileBit(int(byte * 8 + bit), c.file), bool(c.held[byte] >> bit & 1));
        EXPECT_TRUE(setSaveFileBit(c.newFlag, c.file));
        std::vector<uint8_t> expected(16, 0);
        std::copy(c.held.begin(), c.held.end(), expected.begin());
        expected[c.newFlag / 8] |= uint8_t(1 << c.newFlag % 8);
        EXPECT_EQ(bytes(c.file), expected);
        // Said once for the file, however often it was read before the write completed it.
        const std::string said = out.take();
        const std::string line = path(c.file) + " is " + std::to_string(c.held.size()) + " bytes instead of 16";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line), said.rfind(line)) << said;
    }
    // The high scores too: the entries a short table covers survive a write to another entry.
    put("vyjet_highscores", {0x10, 0x27, 0, 0, 0x20, 0x4E});
    EXPECT_TRUE(writeSaveFileInt(7, 3, "vyjet_highscores"));
    EXPECT_EQ(readSaveFileInt(0, "vyjet_highscores"), 10000);
    EXPECT_EQ(readSaveFileInt(1, "vyjet_highscores"), 20000);
    EXPECT_EQ(readSaveFileInt(3, "vyjet_highscores"), 7);
}

// A write that fails says which file and why, whatever the write was.
TEST_F(SaveFilesTest, FailedWritesNameTheFileAndTheReason) {
    createSaveFile("vyfi_highscores");
    const std::string folder = data_.path() + "/vyrdan-annals";
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        vytest::NoFileAccessOverride asUser;
        vytest::AllOutputCapture out;
        EXPECT_FALSE(writeSaveFileInt(99, 0, "vyfi_highscores"));
        EXPECT_FALSE(setSaveFileBit(3, "achievements"));
        createSaveFile("vyjet_missionunlock");
        const std::string said = out.take();
        const std::string reason = std::string(" (") + std::strerror(EACCES) + ")\n";
        EXPECT_NE(said.find("G2d: can not open file " + path("vyfi_highscores") + reason), std::string::npos) << said;
        EXPECT_NE(said.find("G2d: cannot open file " + path("achievements") + reason), std::string::npos) << said;
        EXPECT_NE(said.find("G2d: can not create file " + path("vyjet_missionunlock") + reason), std::string::npos)
            << said;
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(bytes("vyfi_highscores").size(), 0u);
}

// A named pipe in a progress file's place is refused with a line, not written into (a reader is
// there) nor waited on (none is).
TEST_F(SaveFilesTest, ANamedPipeInAProgressFilesPlaceIsRefused) {
    createSaveFile("achievements");  // the folder exists
    const std::string pipe = path("vyfi_highscores");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    vytest::AllOutputCapture out;
    createSaveFile("vyfi_highscores");
    EXPECT_NE(out.take().find("G2d: can not create file " + pipe + " (not a regular file)\n"), std::string::npos);
    char buffer[8];
    EXPECT_EQ(read(reader, buffer, sizeof buffer), 0);
    close(reader);
    vytest::AllOutputCapture reading;
    EXPECT_EQ(readSaveFileInt(1, "vyfi_highscores"), 0);
    EXPECT_NE(reading.take().find(pipe + " cannot be read (not a regular file); it is left as it is"),
              std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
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
        vytest::AllOutputCapture out;
        EXPECT_FALSE(writeSaveFileInt(99, 0, "vyfi2_highscores"));
        EXPECT_EQ(out.take(), "G2d: can not open file " + path("vyfi2_highscores") + " (" + std::strerror(EACCES) + ")\n");
        EXPECT_EQ(bytes("vyfi2_highscores"), before);
    }
    std::filesystem::permissions(data_.path() + "/vyrdan-annals", std::filesystem::perms::owner_all);
    if (writable) {
        // Running as root: make the target itself unreplaceable instead (a folder in its way).
        std::filesystem::create_directories(path("blocked"));
        vytest::AllOutputCapture out;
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
        vytest::AllOutputCapture out;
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

// Every achievement reads the file again (15 at each screen that lists them), and an unlock reads
// it before its write: a file that is refused or missing is said once a run, whatever the number
// of look-ups and unlocks.
TEST_F(SaveFilesTest, ARefusedOrMissingFileIsSaidOnceARun) {
    enum Kind { Missing, NamedPipe, Folder, Unreadable };
    struct Case {
        Kind kind;
        const char* reason;  // the "cannot be read" line's reason; null: no such line
    } cases[] = {
        {Missing, nullptr},
        {NamedPipe, "not a regular file"},
        {Folder, nullptr},  // whatever the system calls it, once
        {Unreadable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        vytest::TempDir data;
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        createSaveFile("vyrdan_highscores");  // the folder exists
        const std::string file = path("achievements");
        if (c.kind == NamedPipe) ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        if (c.kind == Folder) ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
        if (c.kind == Unreadable) {
            put("achievements", std::vector<uint8_t>(16, 0x5A));
            ASSERT_EQ(chmod(file.c_str(), 0), 0);
        }
        vytest::NoFileAccessOverride asUser;
        vytest::AllOutputCapture out;
        for (int screen = 0; screen < 2; ++screen)
            for (int i = 0; i < 15; ++i) EXPECT_FALSE(readSaveFileBit(i, "achievements"));
        if (c.kind != Missing) {
            EXPECT_FALSE(setSaveFileBit(3, "achievements"));
            EXPECT_FALSE(setSaveFileBit(4, "achievements"));
        }
        const std::string said = out.take();
        EXPECT_EQ(vytest::occurrences(said, "G2d: cannot open file " + file + "\n"), 1u) << said;
        EXPECT_EQ(vytest::occurrences(said, file + " cannot be read ("), c.kind == Missing ? 0u : 1u) << said;
        if (c.reason) EXPECT_EQ(vytest::occurrences(said, std::string(" cannot be read (") + c.reason + ")"), 1u) << said;
        EXPECT_EQ(vytest::occurrences(said, "not writing " + file + ": its contents could not be read\n"),
                  c.kind == Missing ? 0u : 1u)
            << said;
        EXPECT_EQ(vytest::occurrences(said, "\n"), c.kind == Missing ? 1u : 3u) << said;
        if (c.kind == Unreadable) chmod(file.c_str(), 0644);
    }
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
}

}  // namespace
