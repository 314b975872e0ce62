#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

namespace {

// Names in the folder other than the expected ones: a temporary file left behind shows up here.
std::vector<std::string> strays(const std::string& folder, const std::string& expected) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != expected) out.push_back(e.path().filename());
    return out;
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsMode) {
    vytest::TempDir dir;
    const std::string path = dir.file("scores");
    ASSERT_TRUE(vy::writeFileAtomically(path.c_str(), "new", 3));
    EXPECT_EQ(modeOf(path), 0644u);  // a new file
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444)}) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(vy::writeFileAtomically(path.c_str(), "again", 5));
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(vytest::readFile(path).size(), 5u);
    }
    EXPECT_TRUE(strays(dir.path(), "scores").empty());
}

TEST(AtomicFile, AFailedWriteLeavesNoTemporaryFile) {
    vytest::TempDir dir;
    // A folder that is not empty cannot be replaced: the rename fails after the data was written.
    const std::string path = dir.file("settings.xml");
    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(vytest::writeFile(path + "/inside", "x", 1));
    EXPECT_FALSE(vy::writeFileAtomically(path.c_str(), "data", 4));
    EXPECT_TRUE(strays(dir.path(), "settings.xml").empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(AtomicFile, ReadingTellsAMissingFileFromAnUnreadableOne) {
    vytest::TempDir dir;
    std::string data = "stale";
    int error = -1;
    EXPECT_EQ(vy::readFileBytes(dir.file("absent").c_str(), &data, 100, &error), vy::FileRead::Missing);
    EXPECT_TRUE(data.empty());

    ASSERT_TRUE(vytest::writeFile(dir.file("file"), "0123456789", 10));
    EXPECT_EQ(vy::readFileBytes(dir.file("file").c_str(), &data, 4, &error), vy::FileRead::Ok);
    EXPECT_EQ(data, "0123");
    EXPECT_EQ(vy::readFileBytes(dir.file("file").c_str(), &data, 100, &error), vy::FileRead::Ok);
    EXPECT_EQ(data, "0123456789");

    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
    EXPECT_EQ(vy::readFileBytes(dir.file("folder").c_str(), &data, 100, &error), vy::FileRead::Failed);
    EXPECT_EQ(error, EISDIR);

    ASSERT_EQ(chmod(dir.file("file").c_str(), 0), 0);
    {
        vytest::NoFileAccessOverride asUser;
        EXPECT_EQ(vy::readFileBytes(dir.file("file").c_str(), &data, 100, &error), vy::FileRead::Failed);
        EXPECT_EQ(error, EACCES);
        EXPECT_TRUE(data.empty());
    }
}

}  // namespace
