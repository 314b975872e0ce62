// A second copy of the shell while the first holds the instance lock and the keyboard and pointer
// (as a copy in full screen does): the alert could never be answered, so the second copy ends on
// its own with the single-instance status and says why on standard error. And copies on one
// settings folder started with different runtime folders (or an unusable one) see one lock, as do
// copies that share any folder the program writes, whatever lies in those folders.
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
            for (const char* kind : {"config", "data", "cache"})
                ASSERT_TRUE(std::filesystem::create_directories(folder(h, kind)));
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

}  // namespace
}  // namespace vytest
