/*
 * Tests vy::UserDefaults, a store of typed settings kept in memory and written to an XML file when
 * flush is called. Each test works in a vytest::TempDir. It builds a store on a path, sets or
 * reads values, then often opens a second store on the same path to see what the file really
 * holds. The cases cover round trips of every type, fallbacks, conversion between types, damaged
 * or blocked files, writes through symlinks, and writers killed mid-write.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/UserDefaults.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes one value of each of the five types so expectAll can check them together.
void setAll(vy::UserDefaults& s, const std::string& text) {
    s.setBool("flag", true);
    s.setInteger("volume", -123456);
    s.setFloat("ratio", 0.1f);
    s.setDouble("precise", 1.0 / 3.0);
    s.setString("name", text);
}

// The fallbacks differ from the stored values, so a key that was lost fails the check instead of
// passing by accident.
void expectAll(const vy::UserDefaults& s, const std::string& text) {
    EXPECT_TRUE(s.getBool("flag", false));
    EXPECT_EQ(s.getInteger("volume", 0), -123456);
    // Float and double are compared exactly. 0.1f and 1/3 have no short exact decimal, so the
    // saved text must read back bit for bit.
    EXPECT_EQ(s.getFloat("ratio", 0), 0.1f);
    EXPECT_EQ(s.getDouble("precise", 0), 1.0 / 3.0);
    std::string out;
    EXPECT_TRUE(s.getString("name", &out));
    EXPECT_EQ(out, text);
}

TEST(UserDefaults, EveryTypeRoundTripsInMemoryAndThroughTheFile) {
    vytest::TempDir dir;
    const std::string path = dir.file("sub/settings.xml");  // the folder is made on flush
    // The strings cover empty text, edge spaces, tab and newline, control bytes, an embedded NUL,
    // XML special characters and multi-byte UTF-8. The explicit length 8 keeps the NUL and the
    // "byte" after it.
    const std::string texts[] = {
        "plain", "", "  spaced  ", "tab\tand\nnewline", "ctrl\x01\r\x7f", std::string("nul\0byte", 8),
        "<&>\"'", "caf\xc3\xa9 \xe2\x82\xac",
    };
    for (const std::string& text : texts) {
        {
            vy::UserDefaults s(path);
            setAll(s, text);
            // A control byte in a key checks that keys are stored as faithfully as values.
            s.setString(std::string("odd\x02key"), "k");
            expectAll(s, text);
            ASSERT_TRUE(s.flush());
        }
        vy::UserDefaults again(path);
        expectAll(again, text);
        std::string out;
        EXPECT_TRUE(again.getString(std::string("odd\x02key"), &out));
        EXPECT_EQ(out, "k");
    }
    // FLT_MAX, the smallest subnormal double and INT_MIN must also survive the file.
    vy::UserDefaults s(path);
    s.setFloat("extreme", FLT_MAX);
    s.setDouble("tiny", 4.9e-324);
    s.setInteger("min", INT_MIN);
    ASSERT_TRUE(s.flush());
    vy::UserDefaults t(path);
    EXPECT_EQ(t.getFloat("extreme", 0), FLT_MAX);
    EXPECT_EQ(t.getDouble("tiny", 0), 4.9e-324);
    EXPECT_EQ(t.getInteger("min", 0), INT_MIN);
}

TEST(UserDefaults, AbsentKeysGiveTheFallbackAndNothingIsWrittenBeforeFlush) {
    vytest::TempDir dir;
    vy::UserDefaults s(dir.file("settings.xml"));
    EXPECT_EQ(s.getInteger("never", -1), -1);
    EXPECT_EQ(s.getBool("never", true), true);
    EXPECT_EQ(s.getDouble("never", 2.5), 2.5);
    std::string out = "untouched";
    // getString signals absence by returning false and leaves the output string as it was.
    EXPECT_FALSE(s.getString("never", &out));
    EXPECT_EQ(out, "untouched");
    s.setInteger("volume", 4);
    // Setting a value alone does not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings.xml")));
    s.remove("volume");
    EXPECT_FALSE(s.contains("volume"));
}

TEST(UserDefaults, ValuesReadAsAnotherTypeAreConverted) {
    vytest::TempDir dir;
    vy::UserDefaults s(dir.file("settings.xml"));
    s.setString("s12", "  12abc");
    s.setString("yes", "YES");
    s.setString("zero", "000");
    s.setString("huge", "99999999999");
    s.setDouble("d", 3.75);
    s.setBool("b", true);
    s.setInteger("i", 7);
    // "  12abc" reads as 12. Leading spaces are skipped and the trailing text is ignored.
    EXPECT_EQ(s.getInteger("s12", 0), 12);
    // "99999999999" is above INT_MAX and comes back clamped to INT_MAX, not wrapped.
    EXPECT_EQ(s.getInteger("huge", 0), INT_MAX);
    EXPECT_TRUE(s.getBool("yes", false));
    EXPECT_FALSE(s.getBool("zero", true));
    // 3.75 read as an integer loses its fraction and gives 3.
    EXPECT_EQ(s.getInteger("d", 0), 3);
    EXPECT_EQ(s.getInteger("b", 0), 1);
    EXPECT_EQ(s.getDouble("s12", 0), 12.0);
    std::string out;
    // Non-string values read as strings come back in short decimal form, with true as "1".
    s.getString("i", &out);
    EXPECT_EQ(out, "7");
    s.getString("b", &out);
    EXPECT_EQ(out, "1");
    s.getString("d", &out);
    EXPECT_EQ(out, "3.75");
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndReported) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    // The text stops in the middle of a closing tag, so it cannot be parsed.
    const char garbage[] = "<settings><integer key=\"a\">1</integ";
    ASSERT_TRUE(vytest::writeFile(path, garbage, sizeof garbage - 1));
    vytest::StderrCapture capture;
    vy::UserDefaults s(path);
    std::string said = capture.take();
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    EXPECT_EQ(s.getInteger("a", -1), -1);
    // The damaged bytes are kept, unchanged in size, at path + ".bad", while the store starts
    // empty.
    EXPECT_EQ(vytest::readFile(path + ".bad").size(), sizeof garbage - 1);
}

TEST(UserDefaults, AFailedWriteIsReportedAndKeepsTheValues) {
    vytest::TempDir dir;
    // A plain file named "blocker" sits where the settings' folder must go.
    ASSERT_TRUE(vytest::writeFile(dir.file("blocker"), "x", 1));
    vy::UserDefaults s(dir.file("blocker/settings.xml"));  // its folder cannot be made
    s.setInteger("kept", 5);
    EXPECT_FALSE(s.flush());
    // A failed flush keeps the in-memory values and leaves the blocking file as it was.
    EXPECT_EQ(s.getInteger("kept", 0), 5);
    EXPECT_EQ(vytest::readFile(dir.file("blocker")).size(), 1u);
}

// Settings kept with a user's other files through a link: the write goes to the link's target,
// and the link stays.
TEST(UserDefaults, ALinkedSettingsFileIsWrittenThroughTheLink) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name in config, what it points to
        bool targetExists;
    };
    // The "DIR/" prefix is turned into an absolute path below. In the dangling case no target file
    // exists, so the flush must create it through the link.
    const Case cases[] = {
        {"relative", {{"settings.xml", "../dotfiles/vyrdan.xml"}}, true},
        {"absolute", {{"settings.xml", "DIR/dotfiles/vyrdan.xml"}}, true},
        {"link to a link", {{"settings.xml", "other.xml"}, {"other.xml", "../dotfiles/vyrdan.xml"}}, true},
        {"dangling", {{"settings.xml", "../dotfiles/vyrdan.xml"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::TempDir dir;
        ASSERT_TRUE(std::filesystem::create_directories(dir.file("config")));
        ASSERT_TRUE(std::filesystem::create_directories(dir.file("dotfiles")));
        const std::string target = dir.file("dotfiles/vyrdan.xml");
        if (c.targetExists) {
            vy::UserDefaults first(target);
            first.setInteger("volume", 4);
            ASSERT_TRUE(first.flush());
        }
        for (const auto& link : c.links) {
            std::string to = link.second;
            // substr(3) keeps the slash, so "DIR/dotfiles/vyrdan.xml" becomes dir.path() +
            // "/dotfiles/vyrdan.xml".
            if (to.rfind("DIR/", 0) == 0) to = dir.path() + to.substr(3);
            ASSERT_EQ(symlink(to.c_str(), dir.file("config/" + link.first).c_str()), 0);
        }
        const std::string path = dir.file("config/settings.xml");
        {
            vy::UserDefaults s(path);
            EXPECT_EQ(s.getInteger("volume", -1), c.targetExists ? 4 : -1);
            s.setInteger("volume", 9);
            ASSERT_TRUE(s.flush());
        }
        // The path must still be a symlink after the write, not replaced by a regular file.
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_EQ(vy::UserDefaults(target).getInteger("volume", -1), 9);
        EXPECT_EQ(vy::UserDefaults(path).getInteger("volume", -1), 9);
        // The expected count is each link plus the one target file. A leftover temporary in either
        // folder would raise it.
        size_t files = 0;
        for (const char* folder : {"config", "dotfiles"})
            for (const auto& e : std::filesystem::directory_iterator(dir.file(folder))) {
                (void)e;
                ++files;
            }
        EXPECT_EQ(files, c.links.size() + 1);  // no temporary file left beside either
    }
}

// A writer killed at any moment leaves either the previous complete file or the next one.
TEST(UserDefaults, AKilledWriterNeverLeavesATruncatedFile) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    {
        vy::UserDefaults s(path);
        for (int k = 0; k < 50; ++k) s.setInteger("key" + std::to_string(k), 0);
        ASSERT_TRUE(s.flush());
    }
    // The kill delay grows from 2 ms to 18.5 ms across twelve rounds, so it lands at different
    // points of a write.
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            vy::UserDefaults s(path);
            // The child never leaves this loop and ends only by SIGKILL, so it never returns into
            // the test framework.
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < 50; ++k) s.setInteger("key" + std::to_string(k), generation);
                // The padding length changes with each generation, so the file size changes
                // between writes.
                s.setString("padding", std::string(size_t(20000 + generation % 7000), 'x'));
                s.flush();
            }
        }
        usleep(useconds_t(2000 + round * 1500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        vytest::StderrCapture quiet;
        vy::UserDefaults after(path);
        EXPECT_EQ(quiet.take(), "");  // parsed without complaint
        // Every key must hold the same generation: a mix would mean a partly written file.
        // Generation 0 means the child was killed before its first flush.
        int generation = after.getInteger("key0", -1);
        ASSERT_GE(generation, 0);
        for (int k = 1; k < 50; ++k) ASSERT_EQ(after.getInteger("key" + std::to_string(k), -1), generation);
        // A truncated file would have been moved to ".bad", so its absence confirms a clean parse.
        ASSERT_FALSE(std::filesystem::exists(path + ".bad"));
    }
}

// Settings that exist but cannot be read (no permission, a folder in the file's place) are not a
// fresh installation: the run goes on with defaults and the file is never written over.
TEST(UserDefaults, AFileThatCannotBeOpenedIsNeverWrittenOver) {
    // A valid settings file, so its bytes can be compared after the store has tried to use it.
    const char saved[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"1\">"
                         "<integer key=\"volume\">4</integer></settings>\n";
    enum class Block { Permissions, Folder };
    for (Block block : {Block::Permissions, Block::Folder}) {
        SCOPED_TRACE(block == Block::Permissions ? "permissions" : "folder");
        vytest::TempDir dir;
        const std::string path = dir.file("settings.xml");
        if (block == Block::Permissions) {
            ASSERT_TRUE(vytest::writeFile(path, saved, sizeof saved - 1));
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(path));
            ASSERT_TRUE(vytest::writeFile(path + "/inside", "x", 1));
        }
        {
            vytest::NoFileAccessOverride asUser;
            vytest::StderrCapture capture;
            vy::UserDefaults s(path);
            std::string said = capture.take();
            // Unlike the damaged file case, the message is "cannot be opened" and no ".bad" copy
            // is made.
            EXPECT_NE(said.find("cannot be opened"), std::string::npos) << said;
            EXPECT_EQ(s.getInteger("volume", -1), -1);  // defaults
            s.setInteger("volume", 1);
            EXPECT_EQ(s.getInteger("volume", -1), 1);   // kept in memory
            // The flush fails rather than replacing the existing file or folder.
            EXPECT_FALSE(s.flush());
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        if (block == Block::Permissions) {
            std::vector<uint8_t> after = vytest::readFile(path);
            EXPECT_EQ(std::string(after.begin(), after.end()), std::string(saved, sizeof saved - 1));
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0u);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(path));
            EXPECT_EQ(vytest::readFile(path + "/inside").size(), 1u);
        }
        // Gives read and write access back once the round's checks are done.
        chmod(path.c_str(), 0600);
    }
}

}  // namespace
