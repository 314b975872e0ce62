// The instance lock between two holders in one process (flock locks belong to an open file, so
// two opens of one folder here stand for two copies of the program).
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::InstanceLock;

// Each case: the folders a copy locks, the state they are in, whether the first copy guards the
// first folder (and otherwise the reason it says), and what a second copy on the same folders gets.
TEST(InstanceLock, TakenOnEachFolderOnceAndByOneHolder) {
    vytest::TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    const struct Case {
        const char* name;
        std::vector<std::string> folders;
        // The mode of the folder a: 0700 as the program makes it, 0755 as an older build made it,
        // 0300 one its owner cannot read.
        mode_t mode;
        // What lies at a/vyrdan-annals.lock: nothing, a folder, a link to the null device.
        enum { Nothing, Folder, NullLink } lockFile;
        bool guarded;
        const char* reason;  // in the unguarded line, when not guarded
        InstanceLock::Result second;
    } cases[] = {
        {"one folder", {a}, 0700, Case::Nothing, true, "", InstanceLock::Result::HeldElsewhere},
        {"the lock file a folder", {a}, 0700, Case::Folder, true, "", InstanceLock::Result::HeldElsewhere},
        {"the lock file a link to the null device", {a}, 0700, Case::NullLink, true, "",
         InstanceLock::Result::HeldElsewhere},
        {"one folder named twice and through a link", {a, b + "/../a/", dir.file("link-to-a")}, 0700, Case::Nothing,
         true, "", InstanceLock::Result::HeldElsewhere},
        {"a missing folder beside", {dir.file("missing"), a}, 0700, Case::Nothing, true, "",
         InstanceLock::Result::HeldElsewhere},
        // A folder that cannot be locked itself: its lock file is.
        {"a folder that cannot be read", {a}, 0300, Case::Nothing, true, "", InstanceLock::Result::HeldElsewhere},
        {"a folder that cannot be read, its lock file a folder", {a}, 0300, Case::Folder, false,
         "a: the folder cannot be locked (Permission denied), nor its vyrdan-annals.lock (Is a directory)",
         InstanceLock::Result::Held},
        {"a folder that cannot be read, its lock file a link", {a}, 0300, Case::NullLink, false,
         "a: the folder cannot be locked (Permission denied), nor its vyrdan-annals.lock (a symbolic link)",
         InstanceLock::Result::Held},
        // Not locked under its first name, it is not held under the others either.
        {"a folder that cannot be read, its lock file a folder, named twice and through a link",
         {a, b + "/../a/", dir.file("link-to-a")}, 0300, Case::Folder, false,
         "a: the folder cannot be locked (Permission denied), nor its vyrdan-annals.lock (Is a directory)",
         InstanceLock::Result::Held},
        // A folder others can open is not locked itself: its lock file is.
        {"a folder others can read", {a}, 0755, Case::Nothing, true, "", InstanceLock::Result::HeldElsewhere},
        {"a folder others can read, its lock file a folder", {a}, 0755, Case::Folder, false,
         "a: the folder cannot be locked (other users can open it), nor its vyrdan-annals.lock (Is a directory)",
         InstanceLock::Result::Held},
        {"a folder others can read, its lock file a link", {a}, 0755, Case::NullLink, false,
         "a: the folder cannot be locked (other users can open it), nor its vyrdan-annals.lock (a symbolic link)",
         InstanceLock::Result::Held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(a);
        ASSERT_TRUE(std::filesystem::create_directories(a));
        std::filesystem::create_directories(b);
        std::filesystem::remove(dir.file("link-to-a"));
        std::filesystem::create_directory_symlink(a, dir.file("link-to-a"));
        const std::string lockFile = a + "/vyrdan-annals.lock";
        if (c.lockFile == Case::Folder) {
            ASSERT_TRUE(std::filesystem::create_directory(lockFile));
        }
        if (c.lockFile == Case::NullLink) {
            ASSERT_EQ(symlink("/dev/null", lockFile.c_str()), 0);
        }
        ASSERT_EQ(chmod(a.c_str(), c.mode), 0);
        {
            // Root, too, is refused what the permission bits refuse.
            vytest::NoFileAccessOverride asUser;
            InstanceLock first;
            std::vector<std::string> unguarded;
            EXPECT_EQ(first.take(c.folders, &unguarded), InstanceLock::Result::Held);
            for (const std::string& folder : c.folders) {
                if (folder == dir.file("missing")) continue;
                EXPECT_EQ(first.guards(folder), c.guarded) << folder;
            }
            EXPECT_FALSE(first.guards(dir.file("missing")));
            if (c.guarded) {
                EXPECT_TRUE(unguarded.empty()) << unguarded.front();
            } else {
                ASSERT_EQ(unguarded.size(), 1u);
                EXPECT_EQ(unguarded[0], dir.path() + "/" + c.reason);
            }
            InstanceLock second;
            EXPECT_EQ(second.take(c.folders), c.second);
            EXPECT_FALSE(second.guards(a));
            // Let go, it is there for the next copy.
            first.release();
            second.release();
            EXPECT_EQ(second.take(c.folders), InstanceLock::Result::Held);
            EXPECT_EQ(second.guards(a), c.guarded);
        }
        chmod(a.c_str(), 0755);
    }
}

// A copy on other folders is not held up, whatever lies in them (two users' lock files linked to
// one device); one on a folder shared with another copy is, whichever of its folders that is.
TEST(InstanceLock, CopiesShareTheLockOfTheFoldersTheyShareOnly) {
    vytest::TempDir dir;
    for (const char* name : {"config-a", "config-b", "data", "data-b"}) ASSERT_TRUE(vy::makeFolders(dir.file(name)));
    for (const char* name : {"config-a", "config-b"})
        ASSERT_EQ(symlink("/dev/null", dir.file(std::string(name) + "/vyrdan-annals.lock").c_str()), 0);
    InstanceLock first;
    ASSERT_EQ(first.take({dir.file("config-a"), dir.file("data")}), InstanceLock::Result::Held);
    InstanceLock other;
    EXPECT_EQ(other.take({dir.file("config-b"), dir.file("data-b")}), InstanceLock::Result::Held);
    other.release();
    InstanceLock sharing;
    EXPECT_EQ(sharing.take({dir.file("config-b"), dir.file("data")}), InstanceLock::Result::HeldElsewhere);
    // Refused, it keeps none: the folder it did lock is free again.
    EXPECT_FALSE(sharing.guards(dir.file("config-b")));
    EXPECT_EQ(other.take({dir.file("config-b")}), InstanceLock::Result::Held);
}

// Another user who can enter the player's home (homes of mode 0755 are common) holds whatever of
// the player's folders it can open, as `flock <folder> sleep` would; the player's copy still
// starts, and a second copy of the player's is still refused where the folder is guarded. The
// copy names the folder twice, as when two of its folders are one. Each case: the state of the
// folder, what the other user gets to hold (the folder, its lock file), and whether the player's
// copy guards the folder under both names (otherwise the reason it says, once).
TEST(InstanceLock, AnotherUserCannotKeepThePlayersCopyOut) {
    ASSERT_EQ(vytest::cannotActAsOtherUser(), "");
    vytest::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string a = dir.file("a"), lockFile = a + "/vyrdan-annals.lock";
    const struct Case {
        const char* name;
        std::function<void()> make;
        bool holdsFolder, holdsLockFile;
        const char* reason;  // empty: guarded
    } cases[] = {
        {"the folder as the program makes it", [&] { ASSERT_TRUE(vy::makeFolders(a)); }, false, false, ""},
        {"the folder as an older build made it",
         [&] {
             ASSERT_TRUE(vy::makeFolders(a));
             ASSERT_EQ(chmod(a.c_str(), 0755), 0);
         },
         true, false, ""},
        {"the lock file of an older build's folder open to others",
         [&] {
             ASSERT_TRUE(vy::makeFolders(a));
             ASSERT_EQ(chmod(a.c_str(), 0755), 0);
             ASSERT_TRUE(vytest::writeFile(lockFile, "", 0));
             ASSERT_EQ(chmod(lockFile.c_str(), 0644), 0);
         },
         true, true,
         "a: the folder cannot be locked (other users can open it), nor its vyrdan-annals.lock (other users can open "
         "it)"},
        {"the lock file made first by the other user in a folder open to all",
         [&] {
             ASSERT_TRUE(vy::makeFolders(a));
             ASSERT_EQ(chmod(a.c_str(), 0777), 0);
             ASSERT_TRUE(vytest::writeFile(lockFile, "", 0));
             ASSERT_EQ(chmod(lockFile.c_str(), 0600), 0);
             ASSERT_EQ(chown(lockFile.c_str(), vytest::kOtherUser, vytest::kOtherUser), 0);
         },
         true, true,
         "a: the folder cannot be locked (other users can open it), nor its vyrdan-annals.lock (it belongs to another "
         "user)"},
        {"the folder made first by the other user",
         [&] {
             ASSERT_TRUE(vy::makeFolders(a));
             ASSERT_EQ(chown(a.c_str(), vytest::kOtherUser, vytest::kOtherUser), 0);
         },
         true, false, "a: the folder belongs to another user"},
        {"the folder made first by the other user, open to all",
         [&] {
             ASSERT_TRUE(vy::makeFolders(a));
             ASSERT_EQ(chmod(a.c_str(), 0777), 0);
             ASSERT_EQ(chown(a.c_str(), vytest::kOtherUser, vytest::kOtherUser), 0);
         },
         true, false, "a: the folder belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(a);
        c.make();
        if (HasFatalFailure()) return;
        const vytest::OtherUserLocks other({a, lockFile});
        ASSERT_EQ(other.error(), "");
        EXPECT_EQ(other.held(), (std::vector<bool>{c.holdsFolder, c.holdsLockFile}));
        InstanceLock first;
        std::vector<std::string> unguarded;
        EXPECT_EQ(first.take({a, a + "/"}, &unguarded), InstanceLock::Result::Held);
        const bool guarded = *c.reason == 0;
        EXPECT_EQ(first.guards(a), guarded);
        EXPECT_EQ(first.guards(a + "/"), guarded);
        if (guarded) {
            EXPECT_TRUE(unguarded.empty()) << unguarded.front();
            InstanceLock second;
            EXPECT_EQ(second.take({a}), InstanceLock::Result::HeldElsewhere);
        } else {
            ASSERT_EQ(unguarded.size(), 1u);
            EXPECT_EQ(unguarded[0], dir.path() + "/" + c.reason);
        }
    }
}

}  // namespace
