// A second copy of the shell while the first holds the instance lock and the keyboard and pointer
// (as a copy in full screen does): the alert could never be answered, so the second copy ends on
// its own with the single-instance status and says why on standard error. And copies on one
// settings folder started with different runtime folders (or an unusable one) see one lock.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Folders.h"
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
        EXPECT_NE(readText(out).find("Error: You are not allowed to run multiple instances of this application."),
                  std::string::npos)
            << readText(out);
        EXPECT_NE(readText(out).find("dialog \"Single instance only\" answered 1000\n"), std::string::npos)
            << readText(out);
        EXPECT_EQ(readText(out).find("running"), std::string::npos) << readText(out);
        for (const std::string& text : {readText(err), readText(firstOut)})
            EXPECT_EQ(text.find("Cannot open the instance lock"), std::string::npos) << text;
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
    const std::string lock = vy::joinPath(vy::configFolder(), "vyrdan-annals.lock");
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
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
    close(fd);
}

}  // namespace
}  // namespace vytest
