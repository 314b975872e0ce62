#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"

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

// What a write of one of the program's own files cut short left is removed at the next start;
// what only looks like it is kept, and so is any other program's or the user's own.
TEST(AtomicFile, StaleTemporaryFilesOfCutWritesAreRemovedAndNothingElse) {
    vytest::TempDir dir;
    struct Case {
        const char* name;
        enum { File, Folder, Link } kind;
        bool removed;
    };
    const Case cases[] = {
        {"settings.xml.tmpAb12Cd", Case::File, true},
        {"vyrdan_highscores.tmpXXXXXX", Case::File, true},
        {"achievements.tmp000000", Case::File, true},
        {"vyjet_missionunlock.tmpq1W2e3", Case::File, true},
        {"layout_custom.xml.tmpZ9y8X7", Case::File, true},
        {"notes.txt.tmpZZZZZZ", Case::File, false},
        {"otherprogram.conf.tmpQWERTY", Case::File, false},
        {"layout.xml.tmp000000", Case::File, false},
        {"my-settings.xml.tmpABCDEF", Case::File, false},
        {"settings.xml.bak.tmpABCDEF", Case::File, false},
        {"Settings.xml.tmpABCDEF", Case::File, false},
        {"achievements2.tmpABCDEF", Case::File, false},
        {"settings.xml", Case::File, false},
        {"notes.tmp", Case::File, false},
        {"settings.xml.tmpABCDE", Case::File, false},
        {"settings.xml.tmpABCDEFG", Case::File, false},
        {".tmpABCDEF", Case::File, false},
        {"settings.xml.tmpAB-DEF", Case::File, false},
        {"settings.xml.TMPABCDEF", Case::File, false},
        {"vyfi_highscores.tmpABCDEF", Case::Folder, false},
        {"vyfi2_highscores.tmpABCDEF", Case::Link, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        bool made = false;
        if (c.kind == Case::File) made = vytest::writeFile(path, "x", 1);
        if (c.kind == Case::Folder) made = std::filesystem::create_directory(path);
        if (c.kind == Case::Link) made = symlink("settings.xml", path.c_str()) == 0;
        ASSERT_TRUE(made) << c.name;
    }
    // The program's own names, as the start-up clean-up passes them (from all its folders here).
    std::vector<std::string> own;
    for (const vy::OwnFiles& f : vy::filesWrittenWhole()) own.insert(own.end(), f.names.begin(), f.names.end());
    const auto ownName = [&own](const std::string& name) { return std::find(own.begin(), own.end(), name) != own.end(); };
    std::vector<std::string> removed = vy::removeStaleTemporaryFiles(dir.path(), ownName);
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir.file(c.name))), !c.removed);
        if (c.removed) expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(vy::removeStaleTemporaryFiles(dir.file("absent"), ownName).empty());
}

// A settings or progress file that a player linked to a null device or a named pipe (to keep
// nothing) is not written: a rename would put a regular file in the device's place (the
// system's own device, when run as root). The link and its target are left as they are, the
// writer is told (errno), the reason is said, and a settings store keeps its values for later.
TEST(AtomicFile, ALinkToADeviceOrANamedPipeIsNotReplaced) {
    vytest::TempDir dir;
    // A device node made here, like the null device, needs root (the tests' usual run). Without
    // it a device of the system's own stands in, which only root could replace: a write that went
    // wrong cannot harm it there. Each row has a device of its own: a refusal is said once per file.
    auto device = [&dir](const std::string& name, const char* system) {
        return [&dir, name, system]() -> std::string {
            const std::string made = dir.file(name);
            if (mknod(made.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return made;
            if (geteuid() != 0) return system;
            ADD_FAILURE() << "cannot make " << made << ": " << std::strerror(errno);
            return "";
        };
    };
    auto pipe = [&dir](const std::string& name) {
        return [&dir, name]() -> std::string {
            const std::string made = dir.file(name);
            if (mkfifo(made.c_str(), 0644) == 0) return made;
            ADD_FAILURE() << "cannot make " << made << ": " << std::strerror(errno);
            return "";
        };
    };
    struct Case {
        const char* what;
        std::function<std::string()> make;  // makes the target and names it; empty when it cannot
        bool linked;                         // the file is a link to the target, or is it
    };
    const Case cases[] = {
        {"a link to a named pipe", pipe("pipe"), true},
        {"a named pipe", pipe("named-pipe"), false},
        {"a link to a character device", device("null", "/dev/zero"), true},
        {"a character device", device("device", "/dev/full"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.make();
        ASSERT_FALSE(target.empty());
        struct stat before;
        ASSERT_EQ(lstat(target.c_str(), &before), 0);
        const std::string file = c.linked ? dir.file("settings" + std::to_string(++n) + ".xml") : target;
        if (c.linked) {
            ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
        }
        vytest::StderrCapture capture;
        errno = 0;
        EXPECT_FALSE(vy::writeFileAtomically(file.c_str(), "data", 4));
        EXPECT_EQ(errno, EINVAL);
        const std::string said = capture.take();
        const std::string expected =
            c.linked ? "Not writing " + file + ": it leads to " + target +
                           ", which is not a regular file; both are left as they are\n"
                     : "Not writing " + file + ": it is not a regular file; it is left as it is\n";
        EXPECT_EQ(said, expected);
        struct stat after;
        ASSERT_EQ(lstat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (c.linked) {
            EXPECT_TRUE(std::filesystem::is_symlink(file));
            EXPECT_EQ(std::filesystem::read_symlink(file), target);
        }
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The system's null device behind a settings link made while the program runs: never replaced,
// and the store that could not write keeps the player's values for a later try.
TEST(AtomicFile, ASettingsLinkToTheNullDeviceLeavesTheDeviceAsItIs) {
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    ASSERT_TRUE(S_ISCHR(null.st_mode));
    vytest::TempDir dir;
    const std::string file = dir.file("settings.xml");
    vy::UserDefaults store(file);
    ASSERT_EQ(symlink("/dev/null", file.c_str()), 0);
    store.setInteger("volume", 5);
    {
        vytest::StderrCapture capture;
        EXPECT_FALSE(store.flush());
        EXPECT_NE(capture.take().find("Not writing " + file + ": it leads to /dev/null, which is not a regular file"),
                  std::string::npos);
    }
    struct stat after;
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, null.st_rdev);
    EXPECT_EQ(std::filesystem::read_symlink(file), "/dev/null");
    // The link gone, the next flush writes what the player set.
    EXPECT_EQ(store.getInteger("volume", 0), 5);
    ASSERT_EQ(unlink(file.c_str()), 0);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(vy::UserDefaults(file).getInteger("volume", 0), 5);
}

// A named pipe where a file is expected is refused at once: opening one for reading waits for a
// writer, which never comes. A call still waiting after a minute is let go by opening the pipe's
// other end, and fails the test.
TEST(AtomicFile, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    vytest::TempDir dir;
    const std::string pipe = dir.file("settings.xml");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::function<std::string()> call;  // what the call said or returned
        const char* expected;
    };
    const Case cases[] = {
        {"readFileBytes",
         [&] {
             std::string data;
             int error = 0;
             vy::FileRead read = vy::readFileBytes(pipe.c_str(), &data, 100, &error);
             return std::string(read == vy::FileRead::Failed ? "failed " : "read ") + std::to_string(error);
         },
         "failed 22"},
        {"openRegularStream",
         [&] {
             FILE* f = vy::openRegularStream(pipe.c_str(), "rb");
             if (f) std::fclose(f);
             return std::string(f ? "opened " : "refused ") + vy::fileErrorText(errno);
         },
         "refused not a regular file"},
        {"readXmlFile",
         [&] {
             std::string text, reason;
             return std::to_string(int(vy::readXmlFile(pipe, &text, &reason))) + " " + reason;
         },
         "2 not a regular file"},
        {"readPropertyList",
         [&] {
             vy::PlistValue v;
             vytest::StderrCapture capture;
             vy::readPropertyList(pipe, &v);
             return capture.take();
         },
         "Property list PIPE not read: not a regular file\n"},
        {"UserDefaults",
         [&] {
             vytest::StderrCapture capture;
             vy::UserDefaults s(pipe);
             return capture.take();
         },
         "Settings: PIPE cannot be opened (not a regular file); running on defaults and leaving the file as it is\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::future<std::string> result = std::async(std::launch::async, c.call);
        if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting on the named pipe";
            int writer = open(pipe.c_str(), O_WRONLY);
            result.wait();
            close(writer);
        }
        std::string expected = c.expected;
        size_t at = expected.find("PIPE");
        if (at != std::string::npos) expected.replace(at, 4, pipe);
        EXPECT_EQ(result.get(), expected);
        struct stat st;
        ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it is
    }
}

// Opened for writing, a pipe with a reader would take the data; without one the open would wait.
TEST(AtomicFile, OnlyRegularFilesAreOpenedForWriting) {
    vytest::TempDir dir;
    const std::string pipe = dir.file("progress");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* mode : {"ab", "wb", "r+b"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        FILE* f = vy::openRegularStream(pipe.c_str(), mode);
        EXPECT_EQ(f, nullptr);
        if (f) std::fclose(f);
        EXPECT_EQ(errno, EINVAL);
    }
    close(reader);
    // A regular file is opened as fopen() would, "w" emptying it.
    const std::string file = dir.file("file");
    ASSERT_TRUE(vytest::writeFile(file, "0123", 4));
    FILE* f = vy::openRegularStream(file.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("45", f);
    std::fclose(f);
    EXPECT_EQ(vytest::readFile(file).size(), 6u);
    f = vy::openRegularStream(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(vytest::readFile(file).size(), 0u);
    EXPECT_EQ(vy::openRegularStream(dir.path().c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
}

}  // namespace
