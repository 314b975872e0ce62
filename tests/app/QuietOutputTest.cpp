// The built program's output at the default log level, under Xvfb and its test script hook: a
// player's road from the splash through the game select, the main menu, a sequel's intro and
// arcade start, the pause menu and back to the main menu prints no tracing line, no failed look-up
// of an optional picture and no sound underrun at the scene changes; what it prints is the
// script's own lines and the stand-in set's missing start state, once.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ProgramRun.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

const char kScript[] = R"(scene TapToStart
wait 30
key a
scene GameSelect2
print reached game select
wait 60
key return
scene MainMenu
print reached main menu
wait 60
click text play_button
scene IntroScene
print reached the intro
wait 30
key escape
scene SelectMode
print reached mode selection
wait 60
click text arcade_mode_button
scene EmuScene
print reached the game
wait 150
key escape
wait 60
click text quit_game_button
scene MainMenu
print back at the main menu
wait 60
key ctrl+q
)";

const char* const kScriptLines[] = {"reached game select", "reached main menu", "reached the intro",
                                    "reached mode selection", "reached the game", "back at the main menu"};

TEST(QuietOutputTest, APlayersRoadPrintsOnlyWhatIsWrong) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    const std::string h = dir.path();
    for (const char* sub : {"/config", "/data", "/cache", "/run"})
        ASSERT_EQ(std::system(("mkdir -p -m 700 '" + h + sub + "'").c_str()), 0);
    const std::string script = dir.file("road.script");
    writeFile(script, kScript, sizeof kScript - 1);
    // The test environment turns the debug level on for the tests; the player's program has it off.
    ProgramRun run("cd '" + h + "' && " + x.env() + "HOME='" + h + "' XDG_CONFIG_HOME='" + h +
                       "/config' XDG_DATA_HOME='" + h + "/data' XDG_CACHE_HOME='" + h + "/cache' XDG_RUNTIME_DIR='" +
                       h + "/run' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + dir.file("audio.raw") +
                       "' VYRDAN_TEST_SCRIPT='" + script + "' exec env -u VYRDAN_DEBUG '" APP_EXECUTABLE "'",
                   dir.file("road.out"));
    ASSERT_TRUE(run.started());
    const int status = run.wait();
    const std::string out = run.output();
    EXPECT_EQ(status, 0) << out;

    std::vector<std::string> unexpected;
    int startStates = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        bool known = false;
        for (const char* mine : kScriptLines) known = known || line == mine;
        // The stand-in sets have no start states: said once per state file.
        if (line.rfind("failed to open savestate ", 0) == 0) {
            known = true;
            ++startStates;
        }
        // SDL's own notice of the test's audio driver (a file instead of a sound card).
        known = known || line == "WARNING: You are using the SDL disk writer audio driver!" ||
                line.rfind(" Writing to file [", 0) == 0;
        if (!known) unexpected.push_back(line);
    }
    for (const char* mine : kScriptLines) EXPECT_NE(out.find(std::string(mine) + "\n"), std::string::npos) << mine;
    EXPECT_LE(startStates, 1) << out;
    EXPECT_TRUE(unexpected.empty()) << "unexpected output:\n" << out;
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "a last line without its newline";
}

}  // namespace
}  // namespace vytest
