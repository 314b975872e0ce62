// The shell as a program in a virtual X server, with a stand-in launch hook: its window, the quit
// key and the closed window (each in a child process with the test's own folders), the
// single-instance lock, and the GL context kept through full screen, a new size and the
// joystick subsystem. Events are pushed into the real SDL queue by the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A display number of our own: parallel xvfb-run -a may pick the same one.
int nextServer() {
    static int k = 0;
    return 1000 + int(getpid() % 2000) * 20 + (k++ % 20);
}

bool displayFailed(const std::string& out) {
    return out.find("Couldn't open X11 display") != std::string::npos ||
           out.find("xvfb-run: error") != std::string::npos || out.find("Cannot start SDL video") != std::string::npos;
}

class ShellWindowTest : public ::testing::Test {
protected:
    // A busy machine sometimes refuses a new X server's first clients for a moment.
    static const int kAttempts = 6;
    static void backOff(int attempt) { std::this_thread::sleep_for(std::chrono::milliseconds(250 * attempt)); }

    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    }
    // The stand-in's own exit status goes to <out>.status: xvfb-run answers with its own code
    // when it cannot clean up after itself. Each run has its own X authority file (by default
    // parallel runs would share one in the working folder).
    std::string command(const std::string& events, int ticks, const std::string& env, const std::string& out) {
        const std::string inner = "'" SHELL_STANDIN "' > '" + out + "' 2>&1; echo \\$? > '" + out + ".status'";
        return env + " VY_SHELL_TICKS=" + std::to_string(ticks) + " VY_SHELL_EVENTS='" + events +
               "' SDL_AUDIODRIVER=dummy xvfb-run -n " + std::to_string(nextServer()) + " -f '" + out +
               ".auth' -e '" + out + ".server' -s '-screen 0 1440x900x24' sh -c \"" + inner + "\" > '" + out + ".xvfb' 2>&1";
    }
    // Runs the stand-in to its end; its exit status (-1 when it never ran).
    int run(const std::string& events, int ticks, const std::string& env = "") {
        const std::string out = dir.file("out.txt");
        int status = -1;
        for (int attempt = 0; attempt < kAttempts; attempt++) {
            if (attempt) backOff(attempt);
            std::remove((out + ".status").c_str());
            std::system(command(events, ticks, env, out).c_str());
            output = readText(out);
            const std::string code = readText(out + ".status");
            status = code.empty() ? -1 : std::atoi(code.c_str());
            if (!code.empty() && !displayFailed(output)) break;
        }
        return status;
    }
    // Whether the instance lock can be taken (and is let go again) before the time is up.
    static bool lockFreedWithin(std::chrono::seconds limit) {
        const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vyrdan-annals.lock";
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const bool taken = flock(fd, LOCK_EX | LOCK_NB) == 0;
                close(fd);
                if (taken) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Starts the stand-in in its own process group and waits until it runs; -1 when it never did.
    pid_t startRunning(const std::string& events, int ticks, const std::string& out) {
        for (int attempt = 0; attempt < kAttempts; attempt++) {
            if (attempt) backOff(attempt);
            std::remove(out.c_str());
            const std::string cmd = command(events, ticks, "", out);
            const pid_t pid = fork();
            if (pid == 0) {
                setpgid(0, 0);
                execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
                _exit(127);
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline) {
                if (readText(out).find("running") != std::string::npos) return pid;
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            // Another server had the display number: again with the next.
            if (!displayFailed(readText(out))) break;
        }
        return -1;
    }
    // Waits for a copy started by startRunning; its own exit status.
    static int waitExit(pid_t pid, const std::string& out) {
        waitpid(pid, nullptr, 0);
        const std::string code = readText(out + ".status");
        return code.empty() ? -1 : std::atoi(code.c_str());
    }
    static std::string settingsPath() { return vy::joinPath(vy::configFolder(), "settings.xml"); }

    TempDir dir;
    std::string output;
};

TEST_F(ShellWindowTest, OpensTheTitledWindowAtTheDesktopSizeAndDraws) {
    ASSERT_EQ(run("20:pixel", 30), 3) << output;
    EXPECT_NE(output.find("window \"Vyrdan Annals\" 1440x900 resizable 0"), std::string::npos) << output;
    EXPECT_NE(output.find("pixel 51 102 153"), std::string::npos) << output;
    vy::UserDefaults file(settingsPath());
    EXPECT_EQ(file.getInteger("resolutionWidth", 0), 1440);
    EXPECT_EQ(file.getInteger("resolutionHeight", 0), 900);
}

TEST_F(ShellWindowTest, CtrlQAloneQuitsAndAClosedWindowEndsTheDirector) {
    // SDL key numbers: q 113.
    const struct {
        const char* name;
        std::string events;
        int status;
    } cases[] = {
        {"Ctrl+Q", "5:setting,6:ctrl-down:113", 0},
        {"Ctrl+Shift+Q", "5:setting,6:shift-ctrl-down:113", 3},
        {"Caps Lock with Ctrl+Q", "5:setting,6:caps-ctrl-down:113", 3},
        {"Super+Q", "5:setting,6:super-down:113", 3},
        {"window closed", "5:setting,6:quit", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(settingsPath().c_str());
        EXPECT_EQ(run(c.events, 60), c.status) << output;
        // Every exit path writes the settings through.
        vy::UserDefaults file(settingsPath());
        EXPECT_EQ(file.getInteger("writtenBeforeQuit", 0), 42) << output;
        if (std::string(c.name) == "window closed") {
            EXPECT_NE(output.find("director end"), std::string::npos) << output;
        }
    }
}

TEST_F(ShellWindowTest, CtrlFReachesTheDelegatesOnceDownOnceUp) {
    ASSERT_EQ(run("6:ctrl-down:102,8:up:102", 20), 3) << output;
    EXPECT_EQ(countOf(output, "keyDown 3\n"), 1) << output;
    EXPECT_EQ(countOf(output, "keyUp 3\n"), 1) << output;
}

TEST_F(ShellWindowTest, ASecondCopyShowsTheAlertAndLeavesTheFirstRunning) {
    const std::string firstOut = dir.file("first.txt");
    // Thirty seconds: the first copy must outlast the second's whole run, which under
    // ThreadSanitizer on a busy machine takes well over the five seconds it takes in Release.
    const pid_t first = startRunning("", 1800, firstOut);
    ASSERT_GT(first, 0) << readText(firstOut);
    EXPECT_EQ(run("", 30, "VY_DIALOG_ANSWERS=1000"), 255) << output;
    EXPECT_NE(output.find("Error: You are not allowed to run multiple instances of this application."),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("running"), std::string::npos) << output;
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy ended";
    EXPECT_EQ(waitExit(first, firstOut), 3) << readText(firstOut);
}

TEST_F(ShellWindowTest, ALockLeftByAKilledCopyDoesNotBlockTheNext) {
    const std::string firstOut = dir.file("first.txt");
    const pid_t first = startRunning("", 3000, firstOut);
    ASSERT_GT(first, 0) << readText(firstOut);
    kill(-first, SIGKILL);
    waitpid(first, nullptr, 0);
    // The group leader is the shell: the copy itself may still be dying. Its lock goes with it.
    EXPECT_TRUE(lockFreedWithin(std::chrono::seconds(30))) << "the killed copy's lock was never released";
    EXPECT_EQ(run("", 20, "VY_DIALOG_ANSWERS=1000"), 3) << output;
}

TEST_F(ShellWindowTest, TexturesSurviveFullScreenNewSizesAndTheJoystickSubsystem) {
    const std::string events =
        "5:glcheck,6:fullscreen:1,8:glcheck,9:fullscreen:1,10:state,11:fullscreen:0,13:glcheck,"
        "14:resize:800,16:glcheck,17:joystick,19:glcheck,20:pixel";
    ASSERT_EQ(run(events, 24), 3) << output;
    EXPECT_EQ(countOf(output, "texture intact"), 5) << output;
    EXPECT_EQ(countOf(output, "texture lost"), 0) << output;
    EXPECT_NE(output.find("fullscreen 1 window 1440x900"), std::string::npos) << output;
    EXPECT_NE(output.find("fullscreen 0 window 1440x900"), std::string::npos) << output;
    EXPECT_NE(output.find("window 800x600"), std::string::npos) << output;
    EXPECT_NE(output.find("joystick 0, video on"), std::string::npos) << output;
    EXPECT_NE(output.find("pixel 51 102 153"), std::string::npos) << output;
}

TEST_F(ShellWindowTest, EscapeLeavesTheViewsFullScreenAndStillReachesTheGame) {
    // SDL key numbers: Escape 27.
    ASSERT_EQ(run("5:fullscreen:1,7:down:27,8:up:27,10:state", 14), 3) << output;
    EXPECT_NE(output.find("fullscreen 1 window"), std::string::npos) << output;
    EXPECT_NE(output.find("fullscreen 0\n"), std::string::npos) << output;
    EXPECT_EQ(countOf(output, "keyDown 53\n"), 1) << output;
    EXPECT_EQ(countOf(output, "keyUp 53\n"), 1) << output;
}

TEST_F(ShellWindowTest, TheLeftButtonMakesTouchesMeasuredFromTheTop) {
    ASSERT_EQ(run("5:click:10,7:right-click:20,9:click:30", 12), 3) << output;
    // One contact per press: began, moved and ended share its slot; other buttons make none.
    const std::string want = "touch began 0 50 10\ntouch moved 0 60 15\ntouch ended 0 60 15\n"
                             "touch began 0 50 30\ntouch moved 0 60 35\ntouch ended 0 60 35\n";
    std::string touches;
    for (size_t at = output.find("touch "); at != std::string::npos; at = output.find("touch ", at + 1))
        touches += output.substr(at, output.find('\n', at) + 1 - at);
    EXPECT_EQ(touches, want) << output;
}

TEST_F(ShellWindowTest, TheRatingPromptIsAnsweredInTheWindow) {
    ASSERT_EQ(run("5:rate,8:pixel", 12, "VY_DIALOG_ANSWERS=1002"), 3) << output;
    EXPECT_NE(output.find("pixel 51 102 153"), std::string::npos) << output;
    vy::UserDefaults file(settingsPath());
    EXPECT_TRUE(file.getBool("askedForRating", false)) << output;
}

}  // namespace
}  // namespace vytest
