// The built program played from end to end under Xvfb, driven by its test script hook, whose keys
// and clicks go through the X server (XTEST): the first game from the splash to its game over and
// back to the main menu (Right Shift as button B loses its lives), a sequel's intro and arcade
// start, a setting changed and found again at the next start, Right Shift captured by the key
// configuration under its own code, the other sequels' arcade starts, the rating prompt and a ROM
// set's alert each followed by a display and clicks as without them, a difficulty arrow clicked as
// the mode selection leaves for arcade, and a window closed by the window manager. Each run starts
// the real executable on the test's own folders (the first three share theirs, one start after
// another) and ends with status 0 and a clean log. Checks are pixel probes at computed places of
// the hook's screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/scenes/GxGameLayer.h"
#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XClient.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

// The size the stand-in pictures are made for: a smaller window crops the menus' backdrops (a
// picture that covers the window keeps its size), and their corner buttons with them.
const int kScreenW = 1280, kScreenH = 800;

// What no run may print: lost events, missing texts or scenes, the engine's warnings, a crash
// report or a sanitizer's.
const char* const kBadOutput[] = {"oops, unhandled", "Key not in map.", "Error loading ", "!!! WARNING",
                                  "Cannot create requested scene", "ERROR: AddressSanitizer",
                                  "runtime error:", "WARNING: ThreadSanitizer", "LeakSanitizer"};

XClient::Shot readPng(const std::string& path) {
    XClient::Shot shot;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return shot;
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb = std::move(rgb);
    return shot;
}

bool same(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; }
// The stand-in first game's checkerboard: dark and mid blues.
bool demoBlue(const uint8_t* p) { return p[2] >= 2 * std::max(p[0], p[1]) + 40; }
bool yellow(const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 100; }

// A rectangle in window pixels, top-left origin.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where the game layer draws a board's picture in our screen (full-window aspect mode, the
// landscape display, as a first start leaves them).
Box gameBox(int boardW, int boardH, bool turned) {
    ScreenGeometry g;
    g.windowWidth = kScreenW;
    g.windowHeight = kScreenH;
    g.boardWidth = boardW;
    g.boardHeight = boardH;
    g.turned = turned;
    const g2d::GxRect r = GxGameLayer::computeScreenRect(g);
    Box b;
    b.x = int(r.origin.x + 0.5f);
    b.w = int(r.size.width + 0.5f);
    b.h = int(r.size.height + 0.5f);
    b.y = kScreenH - int(r.origin.y + 0.5f) - b.h;
    return b;
}

// Share of a 7 x 7 grid inside the box (kept 8 pixels in) that passes the test.
template <typename Test>
double shareInside(const XClient::Shot& s, const Box& b, Test test) {
    int hits = 0;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            hits += test(s.at(b.x + 8 + (b.w - 16) * i / 6, b.y + 8 + (b.h - 16) * j / 6));
    return hits / 49.0;
}

// Left and right of the box: one colour (the menu backdrop), none of it the game's.
bool plainOutside(const XClient::Shot& s, const Box& b, std::string* why) {
    const uint8_t* first = s.at(b.x / 2, kScreenH / 2);
    for (int x : {b.x / 2, b.x - 4, b.x + b.w + 3, (b.x + b.w + kScreenW) / 2})
        for (int y = 10; y < kScreenH; y += 50)
            if (!same(s.at(x, y), first) || demoBlue(s.at(x, y))) {
                *why = "outside pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
                return false;
            }
    return true;
}

// The mean x of the ship's yellow pixels in the box, -1 without any.
double shipX(const XClient::Shot& s, const Box& b) {
    double sum = 0;
    int n = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x)
            if (yellow(s.at(x, y))) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

int countPixels(const XClient::Shot& s, bool (*test)(const uint8_t*)) {
    int n = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) n += test(s.at(x, y));
    return n;
}

// Menu strips across the whole width: runs of rows, 20 pixels high or more, of one colour at both
// edges and left of the centre, unlike the backdrop at the top.
int fullWidthStrips(const XClient::Shot& s) {
    int strips = 0, run = 0;
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* p = s.at(5, y);
        const bool strip = same(p, s.at(s.width - 6, y)) && same(p, s.at(s.width / 2 - 200, y)) && !same(p, s.at(5, 0));
        if (strip) {
            ++run;
        } else {
            if (run >= 20) ++strips;
            run = 0;
        }
    }
    return strips + (run >= 20);
}

// One item of a screen (a button, a bar, a panel, a label) and where it lies in our window; how
// far each channel of its pixels may be from the reference's (an item under the translucent
// clouds is tinted by them, by up to 14 levels, where a missing one differs by 30 and more).
struct Item {
    const char* name;
    Box box;
    int levels = 8;
};

// The items of the screens reached after a dialog, where run 1 draws them. A label has a box of
// its own, tight around its text: a button or bar drawn without it differs there. Only items are
// listed: the menus' clouds drift for as long as a run has taken, which a busy machine stretches,
// so the backdrop around the items is never compared. A bar's box is the part its picture draws:
// the clouds show through the clear rows above and below.
const Item kMainMenuItems[] = {
    {"back button", {0, 36, 201, 60}},    {"back label", {72, 59, 57, 14}},
    {"quit button", {1079, 36, 201, 60}}, {"quit label", {1155, 59, 51, 17}},
    {"game center button", {0, 704, 201, 60}}, {"game center label", {21, 726, 152, 15}},
    {"social button", {1079, 704, 201, 60}},   {"social label", {1143, 726, 76, 15}},
    {"play bar", {0, 589, 1280, 23}},     {"play label", {624, 596, 33, 9}},
    {"options bar", {0, 656, 1280, 23}},  {"options label", {610, 663, 59, 9}},
    {"logo", {350, 200, 580, 240}},       {"plane", {806, 411, 116, 58}},
};
// The achievements screen's first page. Its score is the run's own: that label has no box (the
// panel's share allows for it). Its back button lies under the clouds.
const Item kAchievementsItems[] = {
    {"back button", {0, 36, 201, 60}, 24}, {"back label", {72, 59, 57, 14}, 24},
    {"top bar", {338, 112, 604, 48}},     {"bottom bar", {338, 630, 604, 48}},
    {"panel", {317, 260, 646, 280}},      {"title", {575, 312, 130, 15}},
    {"new high score box", {505, 344, 270, 112}}, {"new high score label", {542, 393, 195, 14}},
};

// Share of the box's pixels where two shots agree (each channel within that many levels).
double sameShareIn(const XClient::Shot& a, const XClient::Shot& b, const Box& box, int levels) {
    int hits = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            hits += std::abs(p[0] - q[0]) <= levels && std::abs(p[1] - q[1]) <= levels &&
                    std::abs(p[2] - q[2]) <= levels;
        }
    return hits / double(box.w * box.h);
}

// Whether the shot shows every item as the reference does: 98 in 100 of each item's pixels agree.
// A missing or moved item, a label without its text or a scene drawn without its projection
// differs; why names the items that do.
template <size_t N>
bool sameItems(const XClient::Shot& shot, const XClient::Shot& reference, const Item (&items)[N], std::string* why) {
    why->clear();
    if (shot.width != kScreenW || shot.height != kScreenH || reference.width != kScreenW ||
        reference.height != kScreenH) {
        *why = "no picture of our window's size";
        return false;
    }
    for (const Item& item : items) {
        const double share = sameShareIn(shot, reference, item.box, item.levels);
        if (share < 0.98) *why += std::string(item.name) + " (" + std::to_string(int(share * 100)) + "% alike) ";
    }
    return why->empty();
}

class ProgramPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.running()) << x.error();
        makeHome(home.path());
    }

    static void makeHome(const std::string& h) {
        for (const char* sub : {"/config", "/data/vyrdan-annals", "/cache", "/run"})
            ASSERT_EQ(std::system(("mkdir -p -m 700 '" + h + sub + "'").c_str()), 0);
    }

    std::string documents(const std::string& name) const { return home.path() + "/data/vyrdan-annals/" + name; }
    std::string settingsPath() const { return home.path() + "/config/vyrdan-annals/settings.xml"; }
    std::string shot(const std::string& name) const { return dir.file(name + ".png"); }

    // Starts the program on the test's folders (or another home made by makeHome) with the script
    // ("@" stands for the screenshot folder), extra variables put before it.
    std::unique_ptr<ProgramRun> start(const std::string& name, std::string script, const std::string& homePath = "",
                                      const std::string& extraEnv = "") {
        for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at))
            script.replace(at, 1, dir.path() + "/");
        const std::string scriptPath = dir.file(name + ".script");
        writeFile(scriptPath, script.data(), script.size());
        const std::string h = homePath.empty() ? home.path() : homePath;
        return std::make_unique<ProgramRun>(
            "cd '" + dir.path() + "' && " + x.env() + extraEnv + " HOME='" + h + "' XDG_CONFIG_HOME='" + h + "/config' XDG_DATA_HOME='" +
                h + "/data' XDG_CACHE_HOME='" + h + "/cache' XDG_RUNTIME_DIR='" + h +
                "/run' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + dir.file("audio.raw") +
                "' VYRDAN_TEST_SCRIPT='" + scriptPath + "' exec '" + APP_EXECUTABLE + "'",
            dir.file(name + ".out"));
    }

    // Until the program ends; one that prints nothing new for four minutes is taken as stuck
    // (the script waits for something that does not come) and ended. The exit status, -1 then.
    int finish(ProgramRun& run) {
        std::string last;
        int quiet = 0;
        run.waitFor([&] {
            const std::string now = run.output();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            return quiet > 4 * 60 * 50;
        });
        run.stop();
        return run.wait();
    }

    // The run's script got past every marker, ended with 0 and printed nothing it must not.
    void expectCleanRun(ProgramRun& run, int status, const std::vector<std::string>& markers) {
        const std::string out = run.output();
        for (const std::string& m : markers) EXPECT_NE(out.find(m + "\n"), std::string::npos) << "stopped before: " << m;
        for (const char* bad : kBadOutput) EXPECT_EQ(out.find(bad), std::string::npos) << bad;
        for (size_t at = out.find("lost "); at != std::string::npos; at = out.find("lost ", at + 1)) {
            const size_t end = out.find('\n', at);
            EXPECT_EQ(out.substr(at, end - at).find(" event"), std::string::npos) << out.substr(at, end - at);
        }
        EXPECT_EQ(status, 0);
        if (::testing::Test::HasFailure()) ADD_FAILURE() << "program output:\n" << out;
    }

    // Run 1: from the splash through the first game's game over back to the main menu.
    void playTheFirstGame();
    // Runs 4 and 5, after run 1: a modal dialog shares the game's GL context; once it is answered,
    // the scene after it is drawn as it is without a dialog (run 1's shots at the same frames)
    // and clicks land on its items. The rating prompt is answered with each of its buttons (a
    // mission beyond the first is unlocked and each run has a home of its own, so that each game
    // over is a new high score), then the alert of a ROM set that cannot start.
    void answerTheDialogs();

    XvfbServer x{std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"};
    TempDir dir;
    TempDir home;
};

const char* const kRun1 = R"(# The first game from the splash to its game over: the demo ends on its fifth life lost.
scene TapToStart
print reached tap to start
wait 60
key a
scene GameSelect2
print reached game select
wait 60
key left
wait 60
shot @r1-select.png
key return
scene MainMenu
print reached main menu
wait 90
shot @r1-menu.png
click text play_button
scene SelectMode
print reached mode selection
wait 90
click text arcade_mode_button
scene EmuScene
print reached the game
wait 120
shot @r1-game.png
hold 30 right
wait 5
shot @r1-moved.png
key escape
wait 60
shot @r1-pause.png
print reached the pause menu
click text resume_game_button
wait 90
shot @r1-resumed.png
print resumed
hold 10 right shift
wait 60
hold 10 right shift
wait 60
hold 10 right shift
wait 60
hold 10 right shift
wait 60
hold 10 right shift
scene GameOverScene
print reached game over
wait 20
shot @r1-gameover.png
scene AchievementsScreen
print reached achievements
wait 60
shot @r1-achievements.png
wait 120
# Its back item is the corner at the window's top left.
click 60 60
scene MainMenu
print back at the main menu
# Its bars and labels slide in for half a second: shot once they rest.
wait 90
shot @r1-menu-back.png
key ctrl+q
)";

// Every start passes the splash and tap to start.
const char* const kTapToStart = "scene TapToStart\nwait 60\nkey a\n";

const char* const kRun2 = R"(# The first sequel: its intro, its arcade start, quit through the pause menu, a setting, a key
# captured by the key configuration.
scene GameSelect2
print reached game select
wait 60
shot @r2-select.png
key right
wait 60
key return
scene MainMenu
print reached main menu
wait 90
click text play_button
scene IntroScene
print reached the intro
wait 120
key escape
scene SelectMode
print reached mode selection
wait 90
click text arcade_mode_button
scene EmuScene
print reached the game
wait 120
shot @r2-game.png
key escape
wait 60
click text quit_game_button
scene MainMenu
print back at the main menu
wait 90
click text options_button
scene Settings
print reached settings
wait 90
# The volume row's left arrow.
click 464 467
wait 30
click text back_button
scene MainMenu
print back from settings
wait 60
click text options_button
scene Settings
wait 90
click text game_options_button
scene GameOptions2
wait 90
click text controls_p1_button
scene KeyConfiguration
print reached the key configuration
wait 90
# Button B's binding (the bomb row, tagged with its bit) captured from Right Shift.
click tag 512
wait 30
key right shift
wait 30
print captured
key ctrl+q
)";

// The first game played to its game over with the rating prompt answered with button N by the
// script; the screens after it are shot at the frames run 1 shoots them without a prompt.
const char* const kPromptRun = R"(scene GameSelect2
wait 60
key left
wait 60
key return
scene MainMenu
wait 90
click text play_button
scene SelectMode
wait 90
click text arcade_mode_button
scene EmuScene
print reached the game
wait 120
hold 10 right shift
wait 60
hold 10 right shift
wait 60
hold 10 right shift
wait 60
hold 10 right shift
wait 60
hold 10 right shift
scene GameOverScene
dialog N
scene AchievementsScreen
print reached achievements
wait 60
shot @TAG-achievements.png
wait 120
click 60 60
scene MainMenu
print back at the main menu
# Its bars and labels slide in for half a second: shot once they rest.
wait 90
shot @TAG-menu-back.png
key ctrl+q
)";

// The first game's arcade start refused (a file of its ROM set is missing): the alert is answered
// and the main menu it leads back to is shot, then clicked.
const char* const kAlertRun = R"(scene GameSelect2
wait 60
key left
wait 60
key return
scene MainMenu
wait 90
click text play_button
scene SelectMode
wait 90
dialog 0
click text arcade_mode_button
scene MainMenu
print back at the main menu
wait 90
shot @alert-menu.png
click text options_button
scene Settings
print reached settings
wait 30
key ctrl+q
)";

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

// The arcade start of one sequel, from the game select on the game before it.
std::string arcadeScript(const std::string& tag) {
    return "scene GameSelect2\nwait 60\nkey right\nwait 60\nkey return\nscene MainMenu\nwait 90\n"
           "click text play_button\nscene IntroScene\nprint " + tag + " intro\nwait 60\nkey escape\n"
           "scene SelectMode\nwait 90\nclick text arcade_mode_button\nscene EmuScene\nprint " + tag +
           " running\nwait 120\nshot @" + tag + ".png\nkey escape\nwait 60\nclick text quit_game_button\n"
           "scene MainMenu\nwait 60\nclick text back_button\n";
}

// Under ThreadSanitizer the program is slow and only the first run is played (its races are the
// check there); the other builds play all three.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

void ProgramPlayTest::playTheFirstGame() {
    const Box vyrdan = gameBox(224, 256, false);
    {
        SCOPED_TRACE("run 1: the first game to its game over");
        std::unique_ptr<ProgramRun> run = start("run1", kRun1);
        const int status = finish(*run);
        expectCleanRun(*run, status,
                       {"reached game select", "reached main menu", "reached mode selection", "reached the game",
                        "reached the pause menu", "resumed", "reached game over", "reached achievements",
                        "back at the main menu"});
        std::string why;
        const XClient::Shot game = readPng(shot("r1-game"));
        if (game.width == kScreenW) {
            EXPECT_GT(shareInside(game, vyrdan, demoBlue), 0.6);
            EXPECT_TRUE(plainOutside(game, vyrdan, &why)) << why;
            const XClient::Shot moved = readPng(shot("r1-moved"));
            ASSERT_EQ(moved.width, kScreenW);
            const double before = shipX(game, vyrdan), after = shipX(moved, vyrdan);
            EXPECT_GT(before, 0);
            EXPECT_GT(after, before + 4) << "the ship did not move right";
        } else {
            ADD_FAILURE() << "no picture of the game";
        }
        const XClient::Shot pause = readPng(shot("r1-pause"));
        if (pause.width == kScreenW) {
            EXPECT_EQ(countPixels(pause, demoBlue), 0) << "the game shows through the pause menu";
            EXPECT_GE(fullWidthStrips(pause), 3);
        }
        const XClient::Shot resumed = readPng(shot("r1-resumed"));
        if (resumed.width == kScreenW) {
            EXPECT_GT(shareInside(resumed, vyrdan, demoBlue), 0.6);
        }
        const XClient::Shot over = readPng(shot("r1-gameover"));
        if (over.width == kScreenW) {
            EXPECT_EQ(countPixels(over, demoBlue), 0);
        }

        // The game's score is kept as the high score's entry 0 (the score line itself is a tracing
        // line, which the player's level does not print).
        const std::vector<uint8_t> table = readFile(documents("vyrdan_highscores"));
        EXPECT_GE(table.size(), 4u) << "no high score stored";
        if (table.size() >= 4) {
            EXPECT_GT(int(table[0] | table[1] << 8 | table[2] << 16 | uint32_t(table[3]) << 24), 0);
        }
        for (const char* name : {"achievements", "vyrdan_missionunlock", "vyfi_missionunlock", "vyfi2_missionunlock",
                                 "vyjet_missionunlock", "vyrdan_highscores", "vyfi_highscores", "vyfi2_highscores",
                                 "vyjet_highscores"})
            EXPECT_EQ(access(documents(name).c_str(), F_OK), 0) << name;
        vy::UserDefaults settings(settingsPath());
        EXPECT_EQ(settings.getInteger("gameTag", -1), 3);
        EXPECT_FALSE(settings.getBool("vyrdan_firstTime", true));
        EXPECT_EQ(settings.getInteger("volume", -1), 3);
        EXPECT_FALSE(settings.getBool("isNewHighScore", true));
    }
}

TEST_F(ProgramPlayTest, TheFirstGameIsPlayedToItsGameOver) {
    if (!kThreadSanitizer) GTEST_SKIP() << "played as the first of the three runs below";
    playTheFirstGame();
}

TEST_F(ProgramPlayTest, TheFirstGameAndTheSequelsArePlayedThroughTheFrontEnd) {
    if (kThreadSanitizer) GTEST_SKIP() << "the first run alone is played under ThreadSanitizer";
    playTheFirstGame();
    if (HasFatalFailure()) return;
    const Box sequel = gameBox(320, 240, true);
    {
        SCOPED_TRACE("run 2: the first sequel's intro and arcade start, a setting changed");
        std::unique_ptr<ProgramRun> run = start("run2", std::string(kTapToStart) + kRun2);
        const int status = finish(*run);
        expectCleanRun(*run, status,
                       {"reached game select", "reached main menu", "reached the intro", "reached mode selection",
                        "reached the game", "back at the main menu", "reached settings", "back from settings",
                         "reached the key configuration", "captured"});
        // The game select opens where run 1 chose: on the first game.
        const XClient::Shot before = readPng(shot("r1-select")), now = readPng(shot("r2-select"));
        if (before.width == kScreenW && now.width == kScreenW) {
            EXPECT_TRUE(same(before.at(kScreenW / 2, kScreenH / 2), now.at(kScreenW / 2, kScreenH / 2)));
        }
        const XClient::Shot game = readPng(shot("r2-game"));
        if (game.width == kScreenW) {
            // The sequel's frame is drawn a quarter turned: its box is taller than wide.
            std::string why;
            EXPECT_TRUE(plainOutside(game, sequel, &why)) << why;
            EXPECT_FALSE(same(game.at(sequel.x + sequel.w / 2, sequel.y + sequel.h / 2), game.at(sequel.x / 2, 10)));
        }
        EXPECT_NE(vy::UserDefaults(settingsPath()).getInteger("volume", 3), 3);
        // Right Shift from the X server is captured under its own code, not Left Shift's (56).
        EXPECT_EQ(vy::UserDefaults(settingsPath()).getInteger("p1_btn_b_keyboard", -1), 60);
    }
    {
        SCOPED_TRACE("run 3: the setting kept, the other sequels' arcade starts");
        const int volume = vy::UserDefaults(settingsPath()).getInteger("volume", 3);
        std::unique_ptr<ProgramRun> run =
            start("run3", kTapToStart + arcadeScript("vyfi2") + arcadeScript("vyjet") + "scene GameSelect2\nprint done\nkey ctrl+q\n");
        const int status = finish(*run);
        expectCleanRun(*run, status, {"vyfi2 running", "vyjet running", "done"});
        EXPECT_EQ(vy::UserDefaults(settingsPath()).getInteger("volume", 3), volume);
        for (const char* tag : {"vyfi2", "vyjet"}) {
            SCOPED_TRACE(tag);
            const XClient::Shot game = readPng(shot(tag));
            if (game.width != kScreenW) continue;
            std::string why;
            EXPECT_TRUE(plainOutside(game, sequel, &why)) << why;
            EXPECT_FALSE(same(game.at(sequel.x + sequel.w / 2, sequel.y + sequel.h / 2), game.at(sequel.x / 2, 10)));
        }
    }
    answerTheDialogs();
}

void ProgramPlayTest::answerTheDialogs() {
    const XClient::Shot achievements = readPng(shot("r1-achievements")), menu = readPng(shot("r1-menu")),
                        menuBack = readPng(shot("r1-menu-back"));
    ASSERT_EQ(achievements.width, kScreenW);
    ASSERT_EQ(menu.width, kScreenW);
    ASSERT_EQ(menuBack.width, kScreenW);
    for (int button = 0; button < 3; ++button) {
        const std::string tag = "prompt" + std::to_string(button);
        SCOPED_TRACE("run 4: the rating prompt answered with button " + std::to_string(button));
        TempDir own;
        makeHome(own.path());
        if (HasFatalFailure()) return;
        // Mission 2 of the first game unlocked: its achievements screen asks for a rating.
        std::vector<uint8_t> missions(16, 0);
        missions[0] = 1 << 2;
        ASSERT_TRUE(writeFile(own.path() + "/data/vyrdan-annals/vyrdan_missionunlock", missions.data(), missions.size()));
        const std::string script =
            replaced(replaced(kPromptRun, "dialog N", "dialog " + std::to_string(button)), "@TAG", "@" + tag);
        std::unique_ptr<ProgramRun> run = start(tag, kTapToStart + script, own.path());
        const int status = finish(*run);
        expectCleanRun(*run, status, {"reached the game", "reached achievements", "back at the main menu"});
        EXPECT_NE(run->output().find("\" answered " + std::to_string(1000 + button) + "\n"),
                  std::string::npos)
            << "no rating prompt";
        std::string why;
        EXPECT_TRUE(sameItems(readPng(shot(tag + "-achievements")), achievements, kAchievementsItems, &why)) << why;
        EXPECT_TRUE(sameItems(readPng(shot(tag + "-menu-back")), menuBack, kMainMenuItems, &why)) << why;
    }
    {
        SCOPED_TRACE("run 5: the alert of a ROM set that cannot start");
        // The build's resources, one file of the first game's set left out.
        TempDir resources;
        ASSERT_EQ(std::system(("cp -rs '" PROGRAM_RESOURCES "/.' '" + resources.path() + "'").c_str()), 0);
        ASSERT_EQ(std::remove((resources.path() + "/roms/vyrdan/vyrdan_gfxdata2.bin").c_str()), 0);
        TempDir own;
        makeHome(own.path());
        if (HasFatalFailure()) return;
        std::unique_ptr<ProgramRun> run =
            start("alert", kTapToStart + std::string(kAlertRun), own.path(), "VY_RESOURCE_DIR='" + resources.path() + "'");
        const int status = finish(*run);
        expectCleanRun(*run, status, {"back at the main menu", "reached settings"});
        EXPECT_NE(run->output().find("\" answered 1000\n"), std::string::npos) << "no alert";
        std::string why;
        EXPECT_TRUE(sameItems(readPng(shot("alert-menu")), menu, kMainMenuItems, &why)) << why;
    }
}

// The mode selection's right difficulty arrow clicked where it rests, one frame after arcade was
// pressed: the arrow's press comes in the same batch of events as arcade's release, which starts
// the leaving moves, and its release in the next frame's batch, handled before that frame moves
// them on. So the click lands inside the moves however slow the machine. The game starts at the
// difficulty shown (medium) and the settings keep that one.
const char* const kArrowInTheFadeRun = R"(scene GameSelect2
wait 60
key left
wait 60
key return
scene MainMenu
wait 90
click text play_button
scene SelectMode
print reached mode selection
wait 90
click text arcade_mode_button
wait 1
# The right difficulty arrow, where it rests.
click 815 733
scene EmuScene
print reached the game
wait 30
key ctrl+q
)";

TEST_F(ProgramPlayTest, ADifficultyArrowClickedWhileArcadeLeavesChangesNothing) {
    if (kThreadSanitizer) GTEST_SKIP() << "the first run alone is played under ThreadSanitizer";
    std::unique_ptr<ProgramRun> run =
        start("fade", std::string(kTapToStart) + kArrowInTheFadeRun, "", "VYRDAN_DEBUG=1");
    const int status = finish(*run);
    expectCleanRun(*run, status, {"reached mode selection", "reached the game"});
    const std::string out = run->output();
    EXPECT_NE(out.find("Emulator::SetDifficulty 0\n"), std::string::npos);
    EXPECT_EQ(out.find("Emulator::SetDifficulty 1\n"), std::string::npos);
    EXPECT_EQ(vy::UserDefaults(settingsPath()).getInteger("difficuly", -1), 0);
}

TEST_F(ProgramPlayTest, ClosingTheWindowEndsWithZeroAndWritesTheSettings) {
    if (kThreadSanitizer) GTEST_SKIP() << "the first run alone is played under ThreadSanitizer";
    std::unique_ptr<ProgramRun> run =
        start("close", std::string(kTapToStart) + "scene GameSelect2\nwait 60\nkey left\nwait 60\nkey return\n"
                       "scene MainMenu\nprint ready to close\n");
    ASSERT_TRUE(run->waitForOutput("ready to close")) << run->output();
    XClient client(x.name());
    ASSERT_TRUE(client.connected());
    const Window w = client.titled("Vyrdan Annals");
    ASSERT_NE(w, 0u);
    client.close(w);
    const int status = finish(*run);
    expectCleanRun(*run, status, {"ready to close"});
    vy::UserDefaults settings(settingsPath());
    EXPECT_EQ(settings.getInteger("gameTag", -1), 3);
    EXPECT_EQ(settings.getInteger("resolutionWidth", 0), kScreenW);
}

// A screen of our window size: the backdrop with its cloud at x (a lighter ellipse), the items
// drawn over it in their order, each button a colour of its own and each label a white stripe
// every third column; an item under the clouds is tinted 14 levels where the cloud is.
template <size_t N>
XClient::Shot drawnScreen(int cloudX, const Item (&items)[N], const char* leftOut = "") {
    XClient::Shot s;
    s.width = kScreenW;
    s.height = kScreenH;
    s.rgb.resize(size_t(kScreenW) * kScreenH * 3);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            const double dx = (x - cloudX) / 500.0, dy = (y - kScreenH / 2) / 380.0;
            const bool cloud = dx * dx + dy * dy < 1;
            uint8_t* p = &s.rgb[(size_t(y) * kScreenW + x) * 3];
            p[0] = cloud ? 77 : 86, p[1] = cloud ? 73 : 68, p[2] = cloud ? 61 : 60;
        }
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(items[i].name, leftOut) == 0 || std::strcmp(leftOut, "all") == 0) continue;
        const bool label = std::strstr(items[i].name, "label") || std::strcmp(items[i].name, "title") == 0;
        const Box& b = items[i].box;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                if (label && x % 3) continue;
                const double dx = (x - cloudX) / 500.0, dy = (y - kScreenH / 2) / 380.0;
                const int tint = items[i].levels > 8 && dx * dx + dy * dy < 1 ? 14 : 0;
                uint8_t* p = &s.rgb[(size_t(y) * kScreenW + x) * 3];
                p[0] = uint8_t((label ? 255 : 40 + 13 * i) - tint), p[1] = label ? 255 : uint8_t(200 - 11 * i),
                p[2] = label ? 255 : 90;
            }
    }
    return s;
}

// Screens after a dialog are compared where their items are: a screen missing any of them
// differs, however much of the backdrop agrees, while the clouds drifting elsewhere do not count.
TEST(ScreenItems, AScreenAgreesWhenItsItemsDoWhereverTheCloudsAre) {
    const XClient::Shot reference = drawnScreen(640, kMainMenuItems);
    const struct {
        const char* name;
        XClient::Shot shot;
        bool same;
        const char* named;  // in the reason given
    } cases[] = {
        {"the same screen", drawnScreen(640, kMainMenuItems), true, ""},
        {"the clouds moved", drawnScreen(380, kMainMenuItems), true, ""},
        {"the backdrop alone", drawnScreen(640, kMainMenuItems, "all"), false, "play bar"},
        {"no play label", drawnScreen(640, kMainMenuItems, "play label"), false, "play label"},
        {"no quit button", drawnScreen(640, kMainMenuItems, "quit button"), false, "quit button"},
        {"no logo, the clouds moved", drawnScreen(380, kMainMenuItems, "logo"), false, "logo"},
        {"no picture", XClient::Shot(), false, "no picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(sameItems(c.shot, reference, kMainMenuItems, &why), c.same) << why;
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
    }
    // The achievements screen, whose back button the clouds cover (here the reference's cloud
    // covers it, the other's not): tinted it agrees, without its label it does not.
    const XClient::Shot achievements = drawnScreen(300, kAchievementsItems);
    std::string why;
    EXPECT_TRUE(sameItems(drawnScreen(900, kAchievementsItems), achievements, kAchievementsItems, &why)) << why;
    for (const char* item : {"title", "back label", "back button"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(sameItems(drawnScreen(900, kAchievementsItems, item), achievements, kAchievementsItems, &why));
        EXPECT_NE(why.find(item), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace vytest
