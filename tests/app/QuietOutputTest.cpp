// The built program's output at the default log level, under Xvfb and its test script hook: a
// player's road from the splash through the game select, the main menu, the first game's arcade
// start, the pause menu, back to the main menu and a sequel's intro prints no tracing line, no
// failed look-up of an optional picture, no missing start state (the build makes the stand-in
// sets') and no sound underrun at the scene changes; on standard output it prints only the
// script's own lines, on standard error nothing. Without a sound device it says so in one line of
// its own.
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

// The program's two streams at the default level, after a script run in a fresh home.
struct Streams {
    int status = -1;
    std::string out, err;
};

Streams runAtTheDefaultLevel(const XvfbServer& x, const TempDir& dir, const char* script, size_t length,
                             const std::string& audio) {
    const std::string h = dir.path();
    for (const char* sub : {"/config", "/data", "/cache", "/run"})
        EXPECT_EQ(std::system(("mkdir -p -m 700 '" + h + sub + "'").c_str()), 0);
    const std::string scriptFile = dir.file("road.script");
    writeFile(scriptFile, script, length);
    // The braces take the run's own standard error from the file of its standard output.
    ProgramRun run("cd '" + h + "' && { " + x.env() + "HOME='" + h + "' XDG_CONFIG_HOME='" + h +
                       "/config' XDG_DATA_HOME='" + h + "/data' XDG_CACHE_HOME='" + h + "/cache' XDG_RUNTIME_DIR='" +
                       h + "/run' " + audio + " VYRDAN_TEST_SCRIPT='" + scriptFile +
                       "' exec env -u VYRDAN_DEBUG '" APP_EXECUTABLE "' 2>'" + dir.file("road.err") + "'; }",
                   dir.file("road.out"));
    Streams streams;
    if (!run.started()) return streams;
    streams.status = run.wait();
    streams.out = run.output();
    const std::vector<uint8_t> err = readFile(dir.file("road.err"));
    streams.err.assign(err.begin(), err.end());
    return streams;
}

// The lines of the text that none of the predicates knows.
template <typename Known>
std::vector<std::string> unknownLines(const std::string& text, Known known) {
    std::vector<std::string> unknown;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!known(line)) unknown.push_back(line);
    return unknown;
}

bool isScriptLine(const std::string& line) {
    for (const char* mine : kScriptLines)
        if (line == mine) return true;
    return false;
}

// SDL's own notice of the test's audio driver (a file instead of a sound card).
bool isDiskWriterNotice(const std::string& line) {
    return line == "WARNING: You are using the SDL disk writer audio driver!" || line.rfind(" Writing to file [", 0) == 0;
}

TEST(QuietOutputTest, APlayersRoadPrintsOnlyWhatIsWrong) {
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    const Streams s = runAtTheDefaultLevel(
        x, dir, kScript, sizeof kScript - 1,
        "ALSOFT_DRIVERS=null SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + dir.file("audio.raw") + "'");
    EXPECT_EQ(s.status, 0) << s.out << s.err;

    for (const char* mine : kScriptLines) EXPECT_NE(s.out.find(std::string(mine) + "\n"), std::string::npos) << mine;
    EXPECT_TRUE(unknownLines(s.out, [](const std::string& l) { return isScriptLine(l) || isDiskWriterNotice(l); })
                    .empty())
        << "unexpected output on standard output:\n" << s.out;
    EXPECT_TRUE(unknownLines(s.err, [](const std::string& l) { return isDiskWriterNotice(l); }).empty())
        << "unexpected output on standard error:\n" << s.err;
    for (const std::string* text : {&s.out, &s.err})
        EXPECT_TRUE(text->empty() || text->back() == '\n') << "a last line without its newline";
}

// No sound device: ALSA, through both OpenAL Soft and SDL, finds no PCM at all (its configuration
// an empty file). The libraries' own messages stay off the terminal; the program says it once.
TEST(QuietOutputTest, NoSoundDeviceIsSaidInOneLineOfTheProgramsOwn) {
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("asound.conf"), "", 0));
    static const char kShortRoad[] = R"(scene TapToStart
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
scene SelectMode
wait 60
click text arcade_mode_button
scene EmuScene
print reached the game
wait 60
key ctrl+q
)";
    const Streams s = runAtTheDefaultLevel(
        x, dir, kShortRoad, sizeof kShortRoad - 1,
        "ALSA_CONFIG_PATH='" + dir.file("asound.conf") + "' ALSOFT_DRIVERS=alsa SDL_AUDIODRIVER=alsa");
    EXPECT_EQ(s.status, 0) << s.out << s.err;
    EXPECT_NE(s.out.find("reached the game\n"), std::string::npos) << s.out;
    EXPECT_TRUE(unknownLines(s.out, isScriptLine).empty()) << "unexpected output on standard output:\n" << s.out;
    // The silent output's underruns are counted apart (the sound ring's own warning).
    int noDevice = 0;
    EXPECT_TRUE(unknownLines(s.err,
                             [&](const std::string& l) {
                                 const bool mine = l.rfind("No sound device can be opened", 0) == 0;
                                 noDevice += mine;
                                 return mine || l == "sound buffer underrun";
                             })
                    .empty())
        << "unexpected output on standard error:\n" << s.err;
    EXPECT_EQ(noDevice, 1) << s.err;
}

}  // namespace
}  // namespace vytest
