// The program's folders: made for the player alone, and in the player's own home even without
// HOME, never in a folder every user shares.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "tests/support/PasswordFile.h"
#include "tests/support/TestSupport.h"

namespace {

// The permission bits of a path; -1 when there is nothing.
int permissionBits(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Under the usual umask, which leaves others the right to read and enter what is made.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(umask(mask)) {}
    ~Umask() { umask(saved_); }

private:
    mode_t saved_;
};

// Each case: the folders there before (with their modes), the folder asked for, and the mode of
// each folder on the way afterwards.
TEST(Folders, MadeForThePlayerAloneWhileFoldersThereKeepTheirMode) {
    const Umask usual(022);
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> before;
        std::string made;
        std::vector<std::pair<std::string, int>> after;
    } cases[] = {
        {"nothing there", {}, "a/b/c", {{"a", 0700}, {"a/b", 0700}, {"a/b/c", 0700}}},
        {"a folder on the way made by others", {{"a", 0755}}, "a/b/c", {{"a", 0755}, {"a/b", 0700}, {"a/b/c", 0700}}},
        {"the folder there already", {{"a", 0755}, {"a/b", 0775}}, "a/b", {{"a", 0755}, {"a/b", 0775}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vytest::TempDir dir;
        for (const auto& [path, mode] : c.before) {
            ASSERT_EQ(mkdir(dir.file(path).c_str(), 0700), 0);
            ASSERT_EQ(chmod(dir.file(path).c_str(), mode_t(mode)), 0);
        }
        EXPECT_TRUE(vy::makeFolders(dir.file(c.made)));
        for (const auto& [path, mode] : c.after) EXPECT_EQ(permissionBits(dir.file(path)), mode) << path;
    }

    // The XDG base folder too, when the program makes it.
    vytest::TempDir dir;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.file("xdg/config").c_str(), 1);
    EXPECT_EQ(vy::configFolder(), dir.file("xdg/config/vyrdan-annals"));
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    for (const char* path : {"xdg", "xdg/config", "xdg/config/vyrdan-annals"})
        EXPECT_EQ(permissionBits(dir.file(path)), 0700) << path;
}

// Each case: HOME (null: not set) and the player's entry in the password database; the three
// folders the program writes are then under the home given, or none at all. Run in a child
// process with a password file of the test's own.
TEST(Folders, WithoutHomeThePlayersOwnFromThePasswordDatabaseNeverASharedOne) {
    vytest::TempDir dir;
    // Others may enter the folders on the way, as the child's user when this test runs as root.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const uid_t user = vytest::passwordFileUser();
    const std::string home = dir.file("home"), other = dir.file("other");
    for (const std::string& h : {home, other}) {
        ASSERT_EQ(mkdir(h.c_str(), 0755), 0);
        ASSERT_EQ(chown(h.c_str(), user, user), 0);
    }
    const std::string inHome[3] = {"/.config/vyrdan-annals", "/.local/share/vyrdan-annals", "/.cache/vyrdan-annals"};
    const struct Case {
        const char* name;
        const char* homeVariable;
        enum { NoEntry, EmptyHome, Home } entry;
        const char* configVariable;  // XDG_CONFIG_HOME; the other two are not set
        std::string base;            // of the three folders: empty for none
        std::string config;          // when it differs from base + inHome[0]
    } cases[] = {
        {"HOME not set", nullptr, Case::Home, nullptr, home, ""},
        {"HOME empty", "", Case::Home, nullptr, home, ""},
        {"HOME set", other.c_str(), Case::NoEntry, nullptr, other, ""},
        {"HOME not set, no home in the entry", nullptr, Case::EmptyHome, nullptr, "", ""},
        {"HOME not set, no entry", nullptr, Case::NoEntry, nullptr, "", ""},
        {"HOME not set, no entry, the settings folder named", nullptr, Case::NoEntry, "/xdg-config", "",
         dir.file("xdg-config/vyrdan-annals")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string passwd = dir.file("passwd");
        std::string text = "root:x:0:0:root:/root:/bin/sh\n";
        if (c.entry != Case::NoEntry)
            text += "player:x:" + std::to_string(user) + ":" + std::to_string(user) + ":player:" +
                    (c.entry == Case::Home ? home : "") + ":/bin/sh\n";
        ASSERT_TRUE(vytest::writeFile(passwd, text.data(), text.size()));
        const std::string configVariable = c.configVariable ? dir.path() + c.configVariable : "";

        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            std::string answer = vytest::enterWithPasswordFile(passwd);
            if (answer.empty()) {
                for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                    unsetenv(variable);
                if (c.homeVariable) setenv("HOME", c.homeVariable, 1);
                if (c.configVariable) setenv("XDG_CONFIG_HOME", configVariable.c_str(), 1);
                answer = vy::configFolder() + "\n" + vy::documentsFolder() + "\n" + vy::cachesFolder() + "\n";
            } else {
                answer = "cannot run with the test's password file: " + answer;
            }
            const bool written = write(pipeFds[1], answer.data(), answer.size()) == ssize_t(answer.size());
            _exit(written ? 0 : 1);
        }
        close(pipeFds[1]);
        std::string answer;
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, size_t(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << answer;

        std::string expected;
        for (int i = 0; i < 3; ++i)
            expected += (i == 0 && !c.config.empty() ? c.config : c.base.empty() ? "" : c.base + inHome[i]) + "\n";
        EXPECT_EQ(answer, expected);
        for (const char* made : {".config", ".config/vyrdan-annals", ".local", ".local/share",
                                 ".local/share/vyrdan-annals", ".cache", ".cache/vyrdan-annals"}) {
            if (c.base.empty()) continue;
            EXPECT_EQ(permissionBits(c.base + "/" + made), 0700) << made;
        }
        std::filesystem::remove_all(dir.file("xdg-config"));
        for (const std::string& h : {home, other})
            for (const char* made : {".config", ".local", ".cache"}) std::filesystem::remove_all(h + "/" + made);
    }
}

}  // namespace
