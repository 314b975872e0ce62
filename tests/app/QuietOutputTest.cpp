// The built program's output at the default log level, under Xvfb and its test script hook: a
// player's road from the splash through the game select, the main menu, the first game's arcade
// start, the pause menu, back to the main menu and a sequel's intro prints no tracing line, no
// failed look-up of an optional picture, no missing start state (the build makes the stand-in
// sets') and no sound underrun at the scene changes: it prints the script's own lines only.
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

// The first game (no time limit: its game ends on the fifth life lost) into its game and back,
// then the next game's intro (its board runs) skipped to the mode selection and back. The
// sequels' stand-in games end by themselves after a few seconds, and a busy machine draws fewer
// frames in that time: the road leaves them before they could end.
const char kScript[] = R"(scene TapToStart
wait 30
key a
scene GameSelect2
print reached game select
wait 60
key left
wait 60
key return
scene MainMenu
print reached main menu
wait 60
click text play_button
scene SelectMode
wait 60
click text arcade_mode_button
scene EmuScene
print reached the game
wait 120
key escape
wait 60
click text quit_game_button
scene MainMenu
print back at the main menu
wait 60
click text back_button
scene GameSelect2
wait 60
key right
wait 60
key return
scene MainMenu
wait 60
click text play_button
scene IntroScene
print reached the intro
wait 30
key escape
scene SelectMode
print reached mode selection
wait 60
click text back_button
scene MainMenu
print left the mode selection
wait 30
key ctrl+q
)";

const char* const kScriptLines[] = {"reached game select",   "reached main menu", "reached the game",
                                    "back at the main menu", "reached the intro", "reached mode selection",
                                    "left the mode selection"};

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
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        bool known = false;
        for (const char* mine : kScriptLines) known = known || line == mine;
        // SDL's own notice of the test's audio driver (a file instead of a sound card).
        known = known || line == "WARNING: You are using the SDL disk writer audio driver!" ||
                line.rfind(" Writing to file [", 0) == 0;
        if (!known) unexpected.push_back(line);
    }
    for (const char* mine : kScriptLines) EXPECT_NE(out.find(std::string(mine) + "\n"), std::string::npos) << mine;
    EXPECT_TRUE(unexpected.empty()) << "unexpected output:\n" << out;
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "a last line without its newline";
}

}  // namespace
}  // namespace vytest
