// The game window's display modes and its life under a virtual X server, with the shell's stand-in
// launch hook: Escape in the game's full screen, where the window is placed, a stored size that is
// no window, and a window destroyed under the program. The test reads and destroys the window
// through its own X connection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XClient.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

class ShellDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(x.running()) << x.error();
    }
    std::string command(const std::string& events, int ticks, const std::string& env = "") {
        return x.env() + env + " VY_SHELL_TICKS=" + std::to_string(ticks) + " VY_SHELL_EVENTS='" + events +
               "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "'";
    }
    // Runs the stand-in to its end; its exit status.
    int run(const std::string& events, int ticks, const std::string& env = "") {
        ProgramRun program(command(events, ticks, env), dir.file("out.txt"));
        const int status = program.wait();
        output = program.output();
        return status;
    }
    static std::string settingsPath() { return vy::joinPath(vy::configFolder(), "settings.xml"); }
    static void storeSize(int width, int height, bool fullScreen) {
        vy::UserDefaults file(settingsPath());
        file.setInteger("resolutionWidth", width);
        file.setInteger("resolutionHeight", height);
        file.setBool("fullScreen", fullScreen);
        file.flush();
    }
    static int count(const std::string& text, const std::string& what) { return ProgramRun::count(text, what); }

    XvfbServer x{"1440x900x24"};
    TempDir dir;
    std::string output;
};

// The game's full screen is the window's own mode, not the view's full-screen switch that Escape
// leaves: Escape reaches the game and the window stays full screen, as the options say.
TEST_F(ShellDisplayTest, EscapeInTheGamesFullScreenReachesTheGameAndKeepsTheMode) {
    std::remove(settingsPath().c_str());
    // SDL key numbers: Escape 27.
    ASSERT_EQ(run("5:display-toggle,7:down:27,8:up:27,10:display-state", 14), 3) << output;
    EXPECT_NE(output.find("display 1 window 1440x900"), std::string::npos) << output;
    EXPECT_NE(output.find("display 1 window-fullscreen 1 view-fullscreen 0\n"), std::string::npos) << output;
    EXPECT_EQ(count(output, "keyDown 53\n"), 1) << output;
    EXPECT_EQ(count(output, "keyUp 53\n"), 1) << output;
    EXPECT_TRUE(vy::UserDefaults(settingsPath()).getBool("fullScreen", false)) << output;
}

// In a window the game window is centred with its title bar's room above it, inside the screen,
// at launch and again after a new resolution (the display manager's 1024 x 768 on 1440 x 900:
// frame (208, 33) from the bottom, 77 from the top; 800 x 600: 161 from the top).
TEST_F(ShellDisplayTest, TheWindowIsCentredInsideTheScreenAtLaunchAndAfterANewResolution) {
    storeSize(1024, 768, false);
    const std::string stop = dir.file("stop");
    ProgramRun program(command("5:display-resolution:800", 0, "VY_SHELL_STOP_FILE='" + stop + "'"),
                       dir.file("out.txt"));
    ASSERT_TRUE(program.waitForOutput("running")) << program.output();
    XClient client(x.name());
    ASSERT_TRUE(client.connected());
    Window w = 0;
    program.waitFor([&] { return (w = client.titled("Vyrdan Annals")) != 0; });
    ASSERT_TRUE(program.waitForOutput("display 0 window 800x600")) << program.output();
    const XClient::Geometry after = client.geometry(w);
    EXPECT_EQ(after.x, 320);
    EXPECT_EQ(after.y, 161);
    EXPECT_EQ(after.width, 800);
    EXPECT_EQ(after.height, 600);
    writeFile(stop, "", 0);
    EXPECT_EQ(program.wait(), 3) << program.output();

    // The launch itself, stopped before any change.
    std::remove(stop.c_str());
    storeSize(1024, 768, false);
    ProgramRun second(command("", 0, "VY_SHELL_STOP_FILE='" + stop + "'"), dir.file("out2.txt"));
    ASSERT_TRUE(second.waitForOutput("running")) << second.output();
    second.waitFor([&] { return (w = client.titled("Vyrdan Annals")) != 0; });
    const XClient::Geometry launched = client.geometry(w);
    EXPECT_EQ(launched.x, 208);
    EXPECT_EQ(launched.y, 77);
    EXPECT_EQ(launched.width, 1024);
    EXPECT_EQ(launched.height, 768);
    writeFile(stop, "", 0);
    EXPECT_EQ(second.wait(), 3) << second.output();
}

// A stored window size that can be no window (negative, zero, larger than the desktop) once made
// every start fail or crashed the GL driver: it is ignored with a line, the window takes the
// desktop's size, and the stored value is corrected for the next start.
TEST_F(ShellDisplayTest, AStoredSizeThatIsNoWindowIsIgnoredAndCorrected) {
    const struct {
        int width, height;
    } cases[] = {{-1280, -800}, {0, 0}, {100000, 100000}, {-2147483647 - 1, 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        storeSize(c.width, c.height, false);
        ASSERT_EQ(run("", 3), 3) << output;
        EXPECT_EQ(count(output, "The stored window size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    " does not fit the 1440x900 desktop: using 1440x900\n"),
                  1)
            << output;
        EXPECT_NE(output.find("window \"Vyrdan Annals\" 1440x900"), std::string::npos) << output;
        vy::UserDefaults file(settingsPath());
        EXPECT_EQ(file.getInteger("resolutionWidth", 0), 1440);
        EXPECT_EQ(file.getInteger("resolutionHeight", 0), 900);
    }
}

// A window destroyed by another client (not closed through the window manager) ends the run as a
// close does: the director ends, the settings are written, the status is 0, and no X error is
// printed on the way.
TEST_F(ShellDisplayTest, AWindowDestroyedUnderTheProgramEndsItAsACloseDoes) {
    std::remove(settingsPath().c_str());
    ProgramRun program(command("3:setting", 0), dir.file("out.txt"));
    ASSERT_TRUE(program.waitForOutput("running")) << program.output();
    XClient client(x.name());
    ASSERT_TRUE(client.connected());
    Window w = 0;
    program.waitFor([&] { return (w = client.titled("Vyrdan Annals")) != 0; });
    // The setting is made at tick 3: the window goes once the run has passed it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.destroy(w);
    EXPECT_EQ(program.wait(), 0) << program.output();
    const std::string out = program.output();
    EXPECT_EQ(out.find("X Error"), std::string::npos) << out;
    EXPECT_EQ(out.find("not initialized"), std::string::npos) << out;
    EXPECT_NE(out.find("director end"), std::string::npos) << out;
    EXPECT_EQ(vy::UserDefaults(settingsPath()).getInteger("writtenBeforeQuit", 0), 42) << out;
}

}  // namespace
}  // namespace vytest
