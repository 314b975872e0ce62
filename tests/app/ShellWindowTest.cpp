// The shell as a program in a virtual X server, with a stand-in launch hook: its window, the quit
// key and the closed window (each in a child process with the test's own folders), the
// single-instance lock, and the GL context kept through full screen, a new size and the
// joystick subsystem. Events are pushed into the real SDL queue by the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneFile.h"

namespace vytest {
namespace {

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The exit status of a finished child, -1 when a signal ended it.
int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class ShellWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.running()) << x.error();
    }
    // Each case starts from no settings, also when the cases share a process.
    void TearDown() override { std::remove(settingsPath().c_str()); }
    // The stand-in itself (the shell execs it), its output in a file.
    std::string command(const std::string& events, int ticks, const std::string& env, const std::string& out) {
        return x.env() + env + " VY_SHELL_TICKS=" + std::to_string(ticks) + " VY_SHELL_EVENTS='" + events +
               "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "' > '" + out + "' 2>&1";
    }
    // Runs the stand-in to its end; its exit status.
    int run(const std::string& events, int ticks, const std::string& env = "") {
        const std::string out = dir.file("out.txt");
        const int status = std::system(command(events, ticks, env, out).c_str());
        output = readText(out);
        return exitStatus(status);
    }
    // Whether the instance lock can be taken (and is let go again) before the time is up.
    static bool lockFreedWithin(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            if (vy::InstanceLock().take(vy::programFolders()) == vy::InstanceLock::Result::Held) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Starts the stand-in in its own process group and waits until it runs; -1 when it ended
    // first. The wait has no limit of its own: ctest's timeout ends a copy that never starts.
    pid_t startRunning(const std::string& events, int ticks, const std::string& out, const std::string& env = "") {
        std::remove(out.c_str());
        return startUntilOutput(command(events, ticks, env, out), out, "running");
    }
    // Waits for a copy started by startRunning; its exit status.
    static int waitExit(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return exitStatus(status);
    }
    static std::string settingsPath() { return vy::joinPath(vy::configFolder(), "settings.xml"); }
    // The environment of a run whose test script holds that text (dialogs take their answers there).
    std::string script(const std::string& text) {
        const std::string path = dir.file("script.txt");
        writeFile(path, text.data(), text.size());
        return "VYRDAN_TEST_SCRIPT='" + path + "'";
    }
    // A stored window size, smaller than the screen.
    static void storeWindowSize(int width, int height) {
        vy::UserDefaults file(settingsPath());
        file.setInteger("resolutionWidth", width);
        file.setInteger("resolutionHeight", height);
        file.flush();
    }

    XvfbServer x{"1440x900x24"};
    TempDir dir;
    std::string output;
};

TEST_F(ShellWindowTest, OpensTheTitledWindowAtTheDesktopSizeAndDraws) {
    ASSERT_EQ(run("20:pixel", 30), 3) << output;
    // The desktop's size, drawn at 878 / 900 of it: the window and its title bar's room fit the
    // screen.
    EXPECT_NE(output.find("window \"Vyrdan Annals\" 1404x878 resizable 0"), std::string::npos) << output;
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

TEST_F(ShellWindowTest, EveryExitWithMusicPlayingClosesTheAudioDeviceFirst) {
    // A music feeder still calling the audio library while exit tears it down aborts the process
    // in some runs, and the library reports its device left open in every one.
    const std::string music = dir.file("music.ogg");
    ASSERT_TRUE(writeToneOgg(music, 2.0, 440, 8000));
    const struct {
        const char* name;
        const char* events;
    } paths[] = {
        {"Ctrl+Q", "4:ctrl-down:113"},
        {"Quit item", "4:quit-item"},
        {"window closed", "4:quit"},
    };
    for (const auto& path : paths) {
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(std::string(path.name) + ", run " + std::to_string(i + 1));
            EXPECT_EQ(run(std::string("2:music,") + path.events, 60, "VY_SHELL_MUSIC='" + music + "'"), 0) << output;
            EXPECT_NE(output.find("music playing"), std::string::npos) << output;
            EXPECT_EQ(output.find("not closed"), std::string::npos) << output;
        }
    }
}

// SDL key numbers: Left Ctrl 306, Return 13, q 113, Left 276, Right Shift 303. Events of one tick
// are queued before its dialog opens, so the dialog reads them.
TEST_F(ShellWindowTest, AModalDialogLeavesNoModifierHeld) {
    const struct {
        const char* name;
        const char* events;
        int status;
    } cases[] = {
        {"Ctrl let go in the dialog: Q alone runs on", "5:down:306,6:up:306,6:down:13,6:dialog,8:down:113,9:up:113", 3},
        {"Ctrl still held: Ctrl+Q quits", "5:down:306,6:down:13,6:dialog,8:ctrl-down:113", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.events, 20), c.status) << output;
        EXPECT_NE(output.find("dialog answered 1000"), std::string::npos) << output;
    }
}

TEST_F(ShellWindowTest, KeysHeldWhenADialogOpensAreReleasedTowardsTheGame) {
    // Left and Right Shift held as the dialog opens, and let go while it is open.
    ASSERT_EQ(run("5:down:276,5:down:303,6:up:276,6:up:303,6:down:13,6:dialog", 10), 3) << output;
    const size_t answered = output.find("dialog answered 1000");
    ASSERT_NE(answered, std::string::npos) << output;
    for (const char* code : {"123", "60"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(countOf(output, std::string("keyDown ") + code + "\n"), 1) << output;
        EXPECT_EQ(countOf(output, std::string("keyUp ") + code + "\n"), 1) << output;
        EXPECT_LT(output.find(std::string("keyUp ") + code + "\n"), answered) << output;
    }
}

// Two hundred stick events over ten ticks that nothing reads would fill SDL's queue (127 events)
// and push out the key and the close request behind them. SDL key number: a 97.
TEST_F(ShellWindowTest, UnreadPadEventsLeaveRoomForAKeyAndTheCloseRequest) {
    std::string events;
    for (int tick = 5; tick < 15; tick++) events += std::to_string(tick) + ":stick:20,";
    events += "16:down:97,17:up:97,18:quit";
    EXPECT_EQ(run(events, 40), 0) << output;
    EXPECT_EQ(countOf(output, "keyDown 0\n"), 1) << output;
    EXPECT_EQ(countOf(output, "keyUp 0\n"), 1) << output;
    EXPECT_NE(output.find("director end"), std::string::npos) << output;
}

TEST_F(ShellWindowTest, CtrlFReachesTheDelegatesOnceDownOnceUp) {
    ASSERT_EQ(run("6:ctrl-down:102,8:up:102", 20), 3) << output;
    EXPECT_EQ(countOf(output, "keyDown 3\n"), 1) << output;
    EXPECT_EQ(countOf(output, "keyUp 3\n"), 1) << output;
}

TEST_F(ShellWindowTest, ASecondCopyShowsTheAlertAndLeavesTheFirstRunning) {
    // Logins without a runtime folder (su, ssh, cron) share the settings all the same.
    const struct {
        const char* name;
        const char* env;
    } logins[] = {{"runtime folder", ""}, {"no runtime folder", "XDG_RUNTIME_DIR="}};
    for (const auto& login : logins) {
        SCOPED_TRACE(login.name);
        // The first copy runs until told to stop, however long the second takes on a busy machine.
        const std::string firstOut = dir.file("first.txt"), stop = dir.file("stop");
        std::remove(stop.c_str());
        const pid_t first = startRunning("", 0, firstOut, std::string(login.env) + " VY_SHELL_STOP_FILE='" + stop + "'");
        ASSERT_GT(first, 0) << readText(firstOut);
        // The alert comes before any scene: the script's first step answers it.
        EXPECT_EQ(run("", 30, std::string(login.env) + " " + script("dialog 0\n")), 255) << output;
        EXPECT_NE(output.find("Error: You are not allowed to run multiple instances of this application."),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("dialog \"Single instance only\" answered 1000\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("running"), std::string::npos) << output;
        EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy ended";
        std::fclose(std::fopen(stop.c_str(), "w"));
        EXPECT_EQ(waitExit(first), 3) << readText(firstOut);
    }
}

// SIGTERM and SIGINT (SDL's own handlers) and a hang-up (the terminal closed, the connection
// dropped) take the window's close path: the settings changed in the run are written.
TEST_F(ShellWindowTest, ASignalToEndTheRunWritesTheSettings) {
    const struct {
        const char* name;
        int signal;
    } signals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& s : signals) {
        SCOPED_TRACE(s.name);
        std::remove(settingsPath().c_str());
        const std::string out = dir.file("signalled.txt");
        const pid_t pid = startRunning("5:setting,6:state", 0, out);
        ASSERT_GT(pid, 0) << readText(out);
        // The setting is made at tick 5, the line at tick 6.
        while (readText(out).find("fullscreen 0") == std::string::npos && waitpid(pid, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, s.signal);
        EXPECT_EQ(waitExit(pid), 0) << readText(out);
        EXPECT_NE(readText(out).find("director end"), std::string::npos) << readText(out);
        vy::UserDefaults file(settingsPath());
        EXPECT_EQ(file.getInteger("writtenBeforeQuit", 0), 42) << readText(out);
    }
}

TEST_F(ShellWindowTest, ALockLeftByAKilledCopyDoesNotBlockTheNext) {
    const std::string firstOut = dir.file("first.txt");
    const pid_t first = startRunning("", 0, firstOut);
    ASSERT_GT(first, 0) << readText(firstOut);
    kill(-first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_TRUE(lockFreedWithin(std::chrono::seconds(30))) << "the killed copy's lock was never released";
    EXPECT_EQ(run("", 20, script("dialog 0\n")), 3) << output;
}

TEST_F(ShellWindowTest, TexturesSurviveFullScreenNewSizesAndTheJoystickSubsystem) {
    storeWindowSize(1024, 768);
    const std::string events =
        "5:glcheck,6:fullscreen:1,8:glcheck,9:fullscreen:1,10:state,11:fullscreen:0,13:glcheck,"
        "14:resize:800,16:glcheck,17:joystick,19:glcheck,20:pixel";
    ASSERT_EQ(run(events, 24), 3) << output;
    EXPECT_EQ(countOf(output, "texture intact"), 5) << output;
    EXPECT_EQ(countOf(output, "texture lost"), 0) << output;
    EXPECT_NE(output.find("fullscreen 1 window 1440x900"), std::string::npos) << output;
    EXPECT_NE(output.find("fullscreen 0 window 1024x768"), std::string::npos) << output;
    EXPECT_NE(output.find("window 800x600"), std::string::npos) << output;
    EXPECT_NE(output.find("joystick 0, video on"), std::string::npos) << output;
    EXPECT_NE(output.find("pixel 51 102 153"), std::string::npos) << output;
}

TEST_F(ShellWindowTest, TheDisplayManagerKeepsTheViewFittedToTheWindow) {
    // The virtual screen is 1440 x 900, the stored resolution its size: full screen on, off, then
    // a smaller window. Each time the view adapter's frame and design size are the resolution's
    // and the viewport covers it, so that the scene fills the surface (a window of the screen's
    // size is drawn at 878 / 900, to leave its title bar room); the context survives.
    const std::string events =
        "5:glcheck,6:display-toggle,8:glcheck,9:display-toggle,11:glcheck,12:display-resolution:1024,14:glcheck";
    ASSERT_EQ(run(events, 18), 3) << output;
    EXPECT_EQ(countOf(output, "texture intact"), 4) << output;
    EXPECT_NE(output.find("display 1 window 1440x900 frame 1440x900 design 1440x900 viewport 0 0 1440 900\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("display 0 window 1404x878 frame 1440x900 design 1440x900 viewport 0 0 1440 900\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("display 0 window 1024x768 frame 1024x768 design 1024x768 viewport 0 0 1024 768\n"),
              std::string::npos)
        << output;
    vy::UserDefaults file(settingsPath());
    EXPECT_EQ(file.getInteger("resolutionWidth", 0), 1024) << output;
    EXPECT_FALSE(file.getBool("fullScreen", true)) << output;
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
    // A window that fits the screen: window pixels are view points.
    storeWindowSize(1024, 768);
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
    ASSERT_EQ(run("5:rate,8:pixel", 12, script("dialog 2\n")), 3) << output;
    EXPECT_NE(output.find("\" answered 1002\n"), std::string::npos) << output;
    EXPECT_NE(output.find("pixel 51 102 153"), std::string::npos) << output;
    vy::UserDefaults file(settingsPath());
    EXPECT_TRUE(file.getBool("askedForRating", false)) << output;
}

}  // namespace
}  // namespace vytest
