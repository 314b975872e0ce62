// The game window's display modes and its life under a virtual X server, with the shell's stand-in
// launch hook: Escape in the game's full screen, where the window is placed, a stored size that is
// no window, and a window destroyed under the program. The test reads and destroys the window
// through its own X connection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
        ASSERT_TRUE(x.running()) << x.error();
    }
    std::string command(const std::string& events, int ticks, const std::string& env = "") {
        return x.env() + env + " VY_SHELL_TICKS=" + std::to_string(ticks) + " VY_SHELL_EVENTS='" + events +
               "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "'";
    }
    // Runs the stand-in to its end; its exit status. With an error file, its standard error goes
    // there (the braces take it from the output file) and is read into errors.
    int run(const std::string& events, int ticks, const std::string& env = "", const std::string& errFile = "") {
        const std::string cmd = errFile.empty() ? command(events, ticks, env)
                                                : "{ " + command(events, ticks, env) + " 2>'" + errFile + "'; }";
        ProgramRun program(cmd, dir.file("out.txt"));
        const int status = program.wait();
        output = program.output();
        if (!errFile.empty()) {
            std::vector<uint8_t> bytes = readFile(errFile);
            errors.assign(bytes.begin(), bytes.end());
        }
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
    std::string output, errors;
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

// A window as large as the screen, or larger, would run past its bottom edge: it is shrunk to fit
// with its title bar's room, keeping the chosen size's shape, and the game's view is drawn at that
// scale (a click lands where it would in the full-size view). The stored size stays the one
// chosen, and a size that fits is shown whole again.
TEST_F(ShellDisplayTest, AWindowLargerThanTheScreenIsShrunkToFitKeepingItsShape) {
    const std::string stop = dir.file("stop");
    XClient client(x.name());
    ASSERT_TRUE(client.connected());
    // Waits for the window and the line, then reads where the window is and stops the run.
    const auto geometryAfter = [&](const std::string& events, const std::string& line, XClient::Geometry* g) {
        std::remove(stop.c_str());
        storeSize(1440, 900, false);
        ProgramRun program(command(events, 0, "VY_SHELL_STOP_FILE='" + stop + "'"), dir.file("out.txt"));
        Window w = 0;
        program.waitFor([&] { return (w = client.titled("Vyrdan Annals")) != 0; });
        EXPECT_TRUE(program.waitForOutput(line)) << program.output();
        *g = client.geometry(w);
        writeFile(stop, "", 0);
        EXPECT_EQ(program.wait(), 3) << program.output();
        output = program.output();
    };
    const struct {
        const char* name;
        std::string events, line;
        int x, y, width, height;
    } cases[] = {
        // The desktop's own size: 878 / 900 of it, centred, at the top.
        {"launched at the desktop's size", "", "running", 18, 0, 1404, 878},
        // 1440 x 1080, taller than the screen: 878 / 1080 of it.
        {"a larger resolution chosen", "5:display-resolution:1440", "display 0 window ", 135, 0, 1170, 878},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XClient::Geometry g{};
        geometryAfter(c.events, c.line, &g);
        if (!c.events.empty()) {
            EXPECT_NE(output.find("display 0 window 1170x878 frame 1440x1080 design 1440x1080 viewport 0 0 1440 1080\n"),
                      std::string::npos)
                << output;
        }
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
    }
    vy::UserDefaults file(settingsPath());
    EXPECT_EQ(file.getInteger("resolutionWidth", 0), 1440);
    EXPECT_EQ(file.getInteger("resolutionHeight", 0), 1080);

    // Clicks reach the game in its own points: at 878 / 1080, window pixel (50, 439) is view
    // point (61.5, 540); back at a size that fits, pixels and points are one again.
    storeSize(1440, 900, false);
    ASSERT_EQ(run("5:display-resolution:1440,6:click:439,8:display-resolution:800,9:click:300", 12), 3) << output;
    const size_t shrunk = output.find("display 0 window 1170x878");
    const size_t whole = output.find("display 0 window 800x600 frame 800x600");
    ASSERT_NE(shrunk, std::string::npos) << output;
    ASSERT_NE(whole, std::string::npos) << output;
    // The first touch that begins after a line of the output.
    const auto touchAfter = [&](size_t from, float* atX, float* atY) {
        const size_t at = output.find("touch began", from);
        int id = 0;
        return at != std::string::npos && std::sscanf(output.c_str() + at, "touch began %d %f %f", &id, atX, atY) == 3;
    };
    float px = 0, py = 0;
    ASSERT_TRUE(touchAfter(shrunk, &px, &py)) << output;
    EXPECT_NEAR(px, 50.0f * 1080 / 878, 0.5f) << output;
    EXPECT_NEAR(py, 540.0f, 0.5f) << output;
    ASSERT_TRUE(touchAfter(whole, &px, &py)) << output;
    EXPECT_FLOAT_EQ(px, 50.0f);
    EXPECT_FLOAT_EQ(py, 300.0f);
}

// A stored window size that can be no window (negative, zero, larger than the desktop) once made
// every start fail or crashed the GL driver: it is ignored with a line, the window takes the
// desktop's size (shrunk to leave the title bar its room: 878 / 900 of it), and the stored value
// is corrected for the next start.
TEST_F(ShellDisplayTest, AStoredSizeThatIsNoWindowIsIgnoredAndCorrected) {
    const struct {
        int width, height;
    } cases[] = {{-1280, -800}, {0, 0}, {100000, 100000}, {-2147483647 - 1, 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        storeSize(c.width, c.height, false);
        ASSERT_EQ(run("", 3, "", dir.file("err.txt")), 3) << output << errors;
        // A warning: on standard error, not among the output lines.
        const std::string line = "The stored window size " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + " does not fit the 1440x900 desktop: using 1440x900\n";
        EXPECT_EQ(count(errors, line), 1) << errors;
        EXPECT_EQ(count(output, line), 0) << output;
        EXPECT_NE(output.find("window \"Vyrdan Annals\" 1404x878"), std::string::npos) << output;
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
    // The window goes once the setting is made (tick 3), however slowly the run gets there.
    ASSERT_TRUE(program.waitForOutput("setting made")) << program.output();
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
