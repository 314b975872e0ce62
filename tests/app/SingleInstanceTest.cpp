// A second copy of the shell while the first holds the instance lock and the keyboard and pointer
// (as a copy in full screen does): the alert could never be answered, so the second copy ends on
// its own with the single-instance status and says why on standard error. And copies on one
// settings folder started with different runtime folders (or an unusable one) see one lock, as do
// copies that share any folder the program writes, whatever lies in those folders. Another user's
// hold on the player's folders keeps no copy of the player's out, and without HOME the folders
// are in the player's own home.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PasswordFile.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The stand-in with the environment to its end (or killed after a generous minute: a copy waiting on an alert nobody
// can answer never ends); its exit status, its standard error and output in the files.
int runSecondCopy(const XvfbServer& x, const std::string& env, const std::string& err, const std::string& out) {
    const std::string cmd = x.env() + env + " VY_SHELL_TICKS=30 SDL_AUDIODRIVER=dummy timeout -s KILL 60 '" SHELL_STANDIN
                            "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status of a finished child, -1 when a signal ended it.
int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A first copy that runs until the stop file exists, in its own process group, once it runs (its
// output has "running"); -1 when it ended first. The wait has no limit of its own: ctest's timeout
// ends a copy that never starts.
pid_t startFirstCopy(const XvfbServer& x, const std::string& env, const std::string& out, const std::string& stop) {
    std::remove(out.c_str());
    std::remove(stop.c_str());
    const std::string cmd = x.env() + env + " VY_SHELL_TICKS=0 VY_SHELL_STOP_FILE='" + stop +
                            "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "' > '" + out + "' 2>&1";
    return startUntilOutput(cmd, out, "running");
}

// The second copy's output: the alert, answered by the script, and the line of a copy refused;
// it never ran.
void expectRefused(const std::string& out) {
    EXPECT_NE(out.find("Error: You are not allowed to run multiple instances of this application."), std::string::npos)
        << out;
    EXPECT_NE(out.find("dialog \"Single instance only\" answered 1000\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("running"), std::string::npos) << out;
}

// The lock guards the settings and progress files: every copy on one settings folder must find
// it, whatever runtime folder its login gave it (none under su or cron, another user's after a
// plain su, a stale one in a terminal multiplexer that outlived the login).
TEST(SingleInstanceTest, CopiesOnOneSettingsFolderShareTheLockWhateverTheirRuntimeFolder) {
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    // A runtime folder that cannot be used: a plain file stands where the folder should be.
    const std::string unusable = dir.file("not-a-folder");
    ASSERT_TRUE(writeFile(unusable, "x", 1));
    const std::string other = dir.file("another-login");
    ASSERT_TRUE(std::filesystem::create_directory(other));
    const struct {
        const char* name;
        std::string first, second;  // each copy's runtime folder
    } cases[] = {
        {"the second copy's runtime folder cannot be used", "", "XDG_RUNTIME_DIR='" + unusable + "'"},
        {"the first copy's runtime folder cannot be used", "XDG_RUNTIME_DIR='" + unusable + "'", ""},
        {"the first copy with a runtime folder, the second without", "", "XDG_RUNTIME_DIR="},
        {"the first copy without a runtime folder, the second with", "XDG_RUNTIME_DIR=", ""},
        {"the copies with different runtime folders", "XDG_RUNTIME_DIR='" + other + "'", ""},
    };
    const std::string script = dir.file("script.txt");
    ASSERT_TRUE(writeFile(script, "dialog 0\n", 9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string firstOut = dir.file("first.txt"), stop = dir.file("stop");
        const pid_t first = startFirstCopy(x, c.first, firstOut, stop);
        ASSERT_GT(first, 0) << readText(firstOut);
        // The second copy's alert comes before any scene: the script's first step answers it.
        const std::string err = dir.file("err.txt"), out = dir.file("out.txt");
        EXPECT_EQ(runSecondCopy(x, c.second + " VYRDAN_TEST_SCRIPT='" + script + "'", err, out), 255)
            << readText(out) << readText(err);
        expectRefused(readText(out));
        for (const std::string& text : {readText(err), readText(firstOut)})
            EXPECT_EQ(text.find("instance lock"), std::string::npos) << text;
        EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy ended: " << readText(firstOut);
        std::fclose(std::fopen(stop.c_str(), "w"));
        int status = 0;
        waitpid(first, &status, 0);
        EXPECT_EQ(exitStatus(status), 3) << readText(firstOut);
    }
}

TEST(SingleInstanceTest, ASecondCopyEndsOnItsOwnWhenTheFirstHoldsTheInput) {
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    // The first copy: the instance lock, and the keyboard and pointer grabbed.
    vy::InstanceLock lock;
    ASSERT_EQ(lock.take(vy::programFolders()), vy::InstanceLock::Result::Held);
    Display* display = XOpenDisplay(x.name().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    ASSERT_EQ(XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    ASSERT_EQ(XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(display, False);

    const std::string err = dir.file("err.txt"), out = dir.file("out.txt");
    EXPECT_EQ(runSecondCopy(x, "", err, out), 255) << readText(out) << readText(err);
    EXPECT_NE(readText(err).find("Single instance only: the alert cannot be answered, another program holds the "
                                 "keyboard and the pointer"),
              std::string::npos)
        << readText(err);
    EXPECT_NE(readText(out).find("Error: You are not allowed to run multiple instances of this application."),
              std::string::npos)
        << readText(out);
    EXPECT_EQ(readText(out).find("running"), std::string::npos) << readText(out);

    XCloseDisplay(display);
}

// A file or folder made read-only for the scope, also for root: bound read-only on itself in this
// process's own mount namespace (which the copies it starts share), or, for a user, by its
// permission bits.
class ReadOnly {
public:
    explicit ReadOnly(const std::string& path) : path_(path) {
        if (geteuid() != 0) {
            struct stat st;
            if (stat(path_.c_str(), &st) != 0) return;
            mode_ = st.st_mode & 07777;
            done_ = chmod(path_.c_str(), mode_ & ~0222) == 0;
            return;
        }
        static const bool privateMounts =
            unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!privateMounts) return;
        if (mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        mounted_ = true;
        done_ = mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnly() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        if (!mounted_ && done_) chmod(path_.c_str(), mode_);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;
    bool done() const { return done_; }

private:
    std::string path_;
    mode_t mode_ = 0;
    bool mounted_ = false, done_ = false;
};

// Every folder the program writes is guarded, whatever lies in it: a second copy on any of them is
// refused and says nothing of a lock, and copies on folders of their own are not held up.
TEST(SingleInstanceTest, CopiesSharingAnyFolderAreRefusedWhateverLiesInIt) {
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    // A home's folders, and the environment that points a copy at them.
    const auto folder = [&](const std::string& home, const char* kind) {
        return dir.file(home + "/" + kind + "/vyrdan-annals");
    };
    const auto homes = [&](const std::string& config, const std::string& data, const std::string& cache) {
        return "XDG_CONFIG_HOME='" + dir.file(config + "/config") + "' XDG_DATA_HOME='" + dir.file(data + "/data") +
               "' XDG_CACHE_HOME='" + dir.file(cache + "/cache") + "'";
    };
    const std::string lock = std::string("/") + vy::kInstanceLockFileName;
    const struct Case {
        const char* name;
        // Made in the case's homes before the copies start; the path to make read-only, if any.
        std::function<std::string(const std::string& home)> prepare;
        std::string first, second;  // each copy's folders, in homes "a" and "b"
        bool refused;
    } cases[] = {
        {"the lock file a folder",
         [&](const std::string& h) {
             std::filesystem::create_directories(folder(h, "config") + lock);
             return std::string();
         },
         homes("a", "a", "a"), homes("a", "a", "a"), true},
        {"the lock file read-only",
         [&](const std::string& h) {
             writeFile(folder(h, "config") + lock, "", 0);
             return folder(h, "config") + lock;
         },
         homes("a", "a", "a"), homes("a", "a", "a"), true},
        {"the settings folder read-only", [&](const std::string& h) { return folder(h, "config"); },
         homes("a", "a", "a"), homes("a", "a", "a"), true},
        {"settings folders of their own, one data folder", [](const std::string&) { return std::string(); },
         homes("a", "a", "a"), homes("b", "a", "b"), true},
        {"two users' lock files linked to the null device",
         [&](const std::string& h) {
             std::filesystem::create_symlink("/dev/null", folder(h, "config") + lock);
             return std::string();
         },
         homes("a", "a", "a"), homes("b", "b", "b"), false},
    };
    const std::string script = dir.file("script.txt");
    ASSERT_TRUE(writeFile(script, "dialog 0\n", 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ReadOnly>> readOnly;
        for (const char* h : {"a", "b"}) {
            std::filesystem::remove_all(dir.file(h));
            // As the program makes them.
            for (const char* kind : {"config", "data", "cache"}) ASSERT_TRUE(vy::makeFolders(folder(h, kind)));
            const std::string path = c.prepare(h);
            if (!path.empty()) {
                readOnly.push_back(std::make_unique<ReadOnly>(path));
                ASSERT_TRUE(readOnly.back()->done()) << path << ": " << std::strerror(errno);
            }
        }
        const std::string firstOut = dir.file("first.txt"), stop = dir.file("stop");
        const pid_t first = startFirstCopy(x, c.first, firstOut, stop);
        ASSERT_GT(first, 0) << readText(firstOut);
        const std::string err = dir.file("err.txt"), out = dir.file("out.txt");
        const int status = runSecondCopy(x, c.second + " VYRDAN_TEST_SCRIPT='" + script + "'", err, out);
        if (c.refused) {
            EXPECT_EQ(status, 255) << readText(out) << readText(err);
            expectRefused(readText(out));
        } else {
            EXPECT_EQ(status, 3) << readText(out) << readText(err);
            EXPECT_NE(readText(out).find("running"), std::string::npos) << readText(out);
        }
        for (const std::string& text : {readText(err), readText(firstOut)})
            EXPECT_EQ(text.find("instance lock"), std::string::npos) << text;
        EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy ended: " << readText(firstOut);
        std::fclose(std::fopen(stop.c_str(), "w"));
        int firstStatus = 0;
        waitpid(first, &firstStatus, 0);
        EXPECT_EQ(exitStatus(firstStatus), 3) << readText(firstOut);
    }
}

// The player's folders in a home another user can enter (homes of mode 0755 are common), the
// settings folder held by that user wherever it can open it, as `flock <folder> sleep 60` would:
// the player's copy starts all the same, and a second copy of the player's is still refused.
// Each case: how the folders came to be, whether the other user gets to hold the settings
// folder, and what the player's copy says of its lock.
TEST(SingleInstanceTest, AnotherUserCannotKeepThePlayersCopyOut) {
    ASSERT_EQ(cannotActAsOtherUser(), "");
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string home = dir.file("home");
    const std::string inHome[3] = {"/.config/vyrdan-annals", "/.local/share/vyrdan-annals", "/.cache/vyrdan-annals"};
    const std::string settings = home + inHome[0];
    const std::string script = dir.file("script.txt");
    ASSERT_TRUE(writeFile(script, "dialog 0\n", 9));
    // The folders in the home's usual places; a copy that is refused answers the alert and ends.
    const std::string env = "HOME='" + home + "' XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= VYRDAN_TEST_SCRIPT='" +
                            script + "'";
    const std::string firstOut = dir.file("first.txt"), stop = dir.file("stop");
    const auto stopFirst = [&](pid_t first) {
        std::fclose(std::fopen(stop.c_str(), "w"));
        int status = 0;
        waitpid(first, &status, 0);
        return exitStatus(status);
    };
    const struct Case {
        const char* name;
        std::function<void()> make;
        bool heldByOther;
        std::string said;  // by the player's copy of its lock: nothing when empty
    } cases[] = {
        {"the folders the program made",
         [&] {
             // A run of the program's own makes them.
             const pid_t maker = startFirstCopy(x, env, firstOut, stop);
             ASSERT_GT(maker, 0) << readText(firstOut);
             EXPECT_EQ(stopFirst(maker), 3) << readText(firstOut);
         },
         false, ""},
        {"the folders an older build made",
         [&] {
             for (const std::string& f : inHome) {
                 ASSERT_TRUE(vy::makeFolders(home + f));
                 for (std::string path = home + f; path != home; path = path.substr(0, path.rfind('/')))
                     ASSERT_EQ(chmod(path.c_str(), 0755), 0);
             }
         },
         true, ""},
        {"the settings folder made first by the other user",
         [&] {
             for (const std::string& f : inHome) ASSERT_TRUE(vy::makeFolders(home + f));
             ASSERT_EQ(chmod((home + "/.config").c_str(), 0755), 0);
             ASSERT_EQ(chown(settings.c_str(), kOtherUser, kOtherUser), 0);
         },
         true,
         "Cannot take the instance lock of " + settings + ": the folder belongs to another user; running anyway\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home);
        ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
        c.make();
        if (HasFatalFailure()) return;
        for (const std::string& f : inHome) {
            struct stat st;
            ASSERT_EQ(stat((home + f).c_str(), &st), 0) << f;
            if (!c.heldByOther) {
                EXPECT_EQ(st.st_mode & 07777, 0700u) << f;
            }
        }
        const OtherUserLocks other({settings});
        ASSERT_EQ(other.error(), "");
        EXPECT_EQ(other.held(), std::vector<bool>{c.heldByOther});

        const pid_t first = startFirstCopy(x, env, firstOut, stop);
        ASSERT_GT(first, 0) << readText(firstOut);
        const std::string said = readText(firstOut);
        if (c.said.empty()) {
            EXPECT_EQ(said.find("instance lock"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        const std::string err = dir.file("err.txt"), out = dir.file("out.txt");
        EXPECT_EQ(runSecondCopy(x, env, err, out), 255) << readText(out) << readText(err);
        expectRefused(readText(out));
        EXPECT_EQ(stopFirst(first), 3) << readText(firstOut);
    }
}

// The program started without HOME (su without a login, cron, a service): its folders are in the
// home the password database gives the player, made for the player alone, never in a folder every
// user shares; with no home there, it says so in one line and ends at once, making nothing and
// writing nothing (not in the folder it was started in either). Each case: the player's entry in
// a password file of the test's own, and the program's one line on standard error. No display:
// a program that has its folders goes on to say that it has none.
TEST(SingleInstanceTest, WithoutHomeTheFoldersAreInThePlayersOwnHome) {
    TempDir dir;
    // Others may enter the folders on the way, as the program's user when this test runs as root.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const uid_t user = passwordFileUser();
    const std::string home = dir.file("home"), started = dir.file("started-here"), output = dir.file("output");
    const std::string passwd = dir.file("passwd");
    const std::string inHome[3] = {"/.config/vyrdan-annals", "/.local/share/vyrdan-annals", "/.cache/vyrdan-annals"};
    const std::string player = std::to_string(user);
    const struct Case {
        const char* name;
        const char* entry;  // the player's line in the password file, after the uid and gid
        std::string said;
    } cases[] = {
        {"a home in the entry", ":player:HOME:/bin/sh", "No display: cannot open the X display (DISPLAY is not set)\n"},
        {"no home in the entry", ":player::/bin/sh",
         "No home folder: HOME is not set and the password database gives user " + player +
             " no home; set HOME, or XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME\n"},
        {"no entry", nullptr,
         "No home folder: HOME is not set and the password database has no entry for user " + player +
             "; set HOME, or XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& d : {home, started, output}) {
            std::filesystem::remove_all(d);
            ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
            ASSERT_EQ(chown(d.c_str(), user, user), 0);
        }
        std::string text = "root:x:0:0:root:/root:/bin/sh\n";
        if (c.entry) {
            std::string entry = c.entry;
            const size_t at = entry.find("HOME");
            if (at != std::string::npos) entry.replace(at, 4, home);
            text += "player:x:" + player + ":" + player + entry + "\n";
        }
        ASSERT_TRUE(writeFile(passwd, text.data(), text.size()));
        const std::string out = output + "/out.txt", err = output + "/err.txt";
        const std::string cmd = "cd '" + started +
                                "' && exec env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME "
                                "-u DISPLAY VY_SHELL_TICKS=30 SDL_AUDIODRIVER=dummy '" SHELL_STANDIN "' > '" +
                                out + "' 2> '" + err + "'";
        int failure[2];
        ASSERT_EQ(pipe2(failure, O_CLOEXEC), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string why = enterWithPasswordFile(passwd);
            if (why.empty()) execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
            const std::string line = why.empty() ? "cannot start the program" : why;
            if (write(failure[1], line.data(), line.size()) < 0) _exit(126);
            _exit(127);
        }
        close(failure[1]);
        char why[512];
        const ssize_t n = read(failure[0], why, sizeof why);
        close(failure[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_LE(n, 0) << "cannot run with the test's password file: " << std::string(why, size_t(n));
        EXPECT_EQ(exitStatus(status), 1) << readText(out) << readText(err);
        EXPECT_EQ(readText(err), c.said);
        const bool hasHome = c.entry && std::string(c.entry).find("HOME") != std::string::npos;
        for (const std::string& f : inHome) {
            struct stat st;
            if (!hasHome) {
                EXPECT_FALSE(std::filesystem::exists(home + f)) << f;
                continue;
            }
            ASSERT_EQ(stat((home + f).c_str(), &st), 0) << f;
            // Each folder made on the way too.
            for (std::string path = home + f; path != home; path = path.substr(0, path.rfind('/')))
                EXPECT_EQ(stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0, 0700u) << path;
        }
        if (!hasHome) {
            EXPECT_TRUE(std::filesystem::is_empty(home));
        }
        EXPECT_TRUE(std::filesystem::is_empty(started));
    }
}

}  // namespace
}  // namespace vytest
