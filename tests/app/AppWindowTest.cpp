// The built program in a virtual X server: it boots the game the "gameTag" setting names, shows the
// stand-in ROM set's picture with the board's proportions and leaves with code 0.
#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/GxUserDefault.h"
#include "platform/UserDefaults.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestMedia.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

// Mean red, green and blue over a rectangle of the screenshot (top-left origin).
struct Mean {
    double r = 0, g = 0, b = 0;
};
Mean mean(const Picture& pic, int x0, int y0, int w, int h) {
    Mean m;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const uint8_t* p = pic.pixel(x, y);
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
        }
    const double n = (double)w * h;
    m.r /= n;
    m.g /= n;
    m.b /= n;
    return m;
}

// Pixels of the screenshot region within 60 of a colour on every channel.
int countNear(const Picture& pic, int x0, int y0, int w, int h, const uint8_t rgb[3]) {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const uint8_t* p = pic.pixel(x, y);
            bool near = true;
            for (int i = 0; i < 3; i++) near = near && std::abs(p[i] - rgb[i]) <= 60;
            n += near;
        }
    return n;
}

// A landmark of the demo's picture that shows which way up it is drawn: a region of the 1024 x 768
// screenshot that holds pixels of the colour, while the region mirrored top to bottom does not.
struct Landmark {
    const char* what;
    int x, y, w, h;
    uint8_t rgb[3];
};

struct Case {
    const char* name;
    int gameTag;      // -1: unset
    const char* set;  // the ROM set the game boots
    int pictureWidth, pictureHeight;
    Landmark landmark;
};

// SDL key numbers for the scripted events.
constexpr int kSdlEscape = 27, kSdlP = 112, kSdlQ = 113, kSdlLeft = 276, kSdlRightShift = 303;

class AppRun {
protected:
    // Every run starts from the settings a fresh install has, whatever an earlier test of this
    // process set ("gameTag" unset boots the first sequel).
    AppRun() {
        vy::UserDefaults& settings = vy::UserDefaults::standard();
        for (const char* key : {"gameTag", "enableFiltering"}) settings.remove(key);
        settings.flush();
    }

    // Runs the program for a number of frame ticks with scripted window events; returns its exit
    // status.
    int runApp(int frames, const std::string& screenshot, const std::string& events = "") {
        const std::string cmd = x.env() + "VY_APP_EXIT_AFTER_FRAMES=" + std::to_string(frames) + " VY_APP_SCREENSHOT='" +
                                screenshot + "' VY_APP_EVENTS='" + events + "' SDL_AUDIODRIVER=dummy '" APP_EXECUTABLE
                                "' > '" + dir.file("out.txt") + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::vector<uint8_t> text = readFile(dir.file("out.txt"));
        output.assign(text.begin(), text.end());
        return status;
    }
    XvfbServer x{"1280x1024x24"};
    TempDir dir;
    std::string output;
};

class AppWindowTest : public AppRun, public ::testing::TestWithParam<Case> {};

TEST_P(AppWindowTest, ShowsTheStandInPicture) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(x.running()) << x.error();
    const Case& c = GetParam();
    g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
    if (c.gameTag >= 0) settings->setIntegerForKey("gameTag", c.gameTag);
    settings->flush();

    const std::string shot = dir.file("shot.png");
    ASSERT_EQ(runApp(150, shot), 0) << output;
    Picture pic = readPng(shot);
    ASSERT_EQ(pic.width, 1024) << output;
    ASSERT_EQ(pic.height, 768);

    // The picture fills the height with the board's proportions, centred; the sides stay black.
    const int width = c.pictureWidth * 768 / c.pictureHeight, left = (1024 - width) / 2;
    for (int x : {left - 20, left + width + 20}) {
        Mean side = mean(pic, x - 4, 300, 8, 168);
        EXPECT_LT(side.r + side.g + side.b, 3.0) << "beside the picture at x " << x << "\n" << output;
    }
    // Both demos paint their background with blue shades: the middle is blue, not black.
    Mean centre = mean(pic, 512 - 40, 384 - 40, 80, 80);
    EXPECT_GT(centre.b, 40.0) << output;
    EXPECT_GT(centre.b, centre.r + 20) << output;
    EXPECT_GT(centre.b, centre.g + 20) << output;

    const Landmark& m = c.landmark;
    EXPECT_GE(countNear(pic, m.x, m.y, m.w, m.h, m.rgb), 10) << m.what << "\n" << output;
    EXPECT_LT(countNear(pic, m.x, 768 - m.y - m.h, m.w, m.h, m.rgb), 10) << m.what << ", mirrored";
}

// The window shows the picture exactly as board-run --presented writes it (the stand-in demos are
// still without input): with nearest filtering, each picture pixel has its colour at its place on
// the screenshot. This ties the tool's presented orientation to the window's texture coordinates.
TEST_P(AppWindowTest, ShowsThePictureAsBoardRunPresentsIt) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(x.running()) << x.error();
    const Case& c = GetParam();
    g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
    if (c.gameTag >= 0) settings->setIntegerForKey("gameTag", c.gameTag);
    settings->setBoolForKey("enableFiltering", false);
    settings->flush();
    const std::string shot = dir.file("shot.png"), presented = dir.file("presented.png");
    const int status = runApp(150, shot);
    settings->setBoolForKey("enableFiltering", true);
    settings->flush();
    ASSERT_EQ(status, 0) << output;
    const std::string cmd = std::string("'") + BOARD_RUN + "' '" + ROMSET_ROOT + "' --set " + c.set +
                            " --frames 60 --presented --png 60:'" + presented + "' > '" + dir.file("run.txt") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Picture pic = readPng(shot), want = readPng(presented);
    ASSERT_EQ(pic.width, 1024) << output;
    ASSERT_EQ(want.width, c.pictureWidth);
    ASSERT_EQ(want.height, c.pictureHeight);
    const double scale = 768.0 / c.pictureHeight;
    const int left = (1024 - c.pictureWidth * 768 / c.pictureHeight) / 2;
    int differ = 0;
    for (int y = 0; y < want.height; y++)
        for (int x = 0; x < want.width; x++) {
            const uint8_t* got = pic.pixel(left + (int)((x + 0.5) * scale), (int)((y + 0.5) * scale));
            const uint8_t* w = want.pixel(x, y);
            bool same = true;
            for (int i = 0; i < 3; i++) same = same && std::abs(got[i] - w[i]) <= 8;  // 5-6-5 widening
            if (!same && ++differ <= 5) ADD_FAILURE() << "picture pixel " << x << "," << y << " differs";
        }
    EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Games, AppWindowTest,
                         ::testing::Values(
                             // Upright, three screen pixels a picture pixel: the green band of
                             // picture rows 230-239 lies near the bottom.
                             Case{"FirstGame", 3, "vyrdan", 224, 256, {"green band", 300, 693, 400, 20, {0, 255, 0}}},
                             // Turned a quarter, 2.4 screen pixels a frame pixel: frame rows run
                             // left to right; "DEMO" reads upright from picture column 16, row 8,
                             // near the top on the left.
                             Case{"FirstSequelByDefault", -1, "vyfi", 240, 320, {"the D of DEMO", 258, 16, 28, 24, {255, 255, 255}}}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(AppWindowErrorTest, UnknownGameTagBootsNothing) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    struct Run : AppRun {
        using AppRun::dir;
        using AppRun::output;
        using AppRun::runApp;
        using AppRun::x;
    } run;
    ASSERT_TRUE(run.x.running()) << run.x.error();
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 7);
    g2d::GxUserDefault::sharedUserDefault()->flush();
    const std::string shot = run.dir.file("shot.png");
    ASSERT_EQ(run.runApp(30, shot), 0) << run.output;
    EXPECT_NE(run.output.find("No game has gameTag 7; nothing to run"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Emulator::Boot"), std::string::npos) << run.output;
    Picture pic = readPng(shot);
    ASSERT_EQ(pic.width, 1024);
    Mean centre = mean(pic, 512 - 40, 384 - 40, 80, 80);
    EXPECT_LT(centre.r + centre.g + centre.b, 3.0);
}

TEST(AppOutputTest, ALogRedirectedToAFileIsWrittenLineByLine) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << x.error();
    // Nothing boots with this tag: the program prints one line, then runs its window until it is
    // ended. A buffered log would reach the file only as the program ends, so the line must be
    // there while it still runs, however slowly it starts.
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 7);
    g2d::GxUserDefault::sharedUserDefault()->flush();
    TempDir dir;
    const std::string out = dir.file("out.txt");
    const std::string line = "No game has gameTag 7; nothing to run\n";
    const std::string cmd = x.env() + "SDL_AUDIODRIVER=dummy exec '" APP_EXECUTABLE "' > '" + out + "' 2>&1";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
        _exit(127);
    }
    std::string text;
    bool ended = false;
    while (text.find(line) == std::string::npos && !ended) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        std::vector<uint8_t> bytes = readFile(out);
        text.assign(bytes.begin(), bytes.end());
        usleep(10000);
    }
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_FALSE(ended) << "the program ended before the line was seen\n" << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

// The first game's ship: yellow pixels, and their mean column on the screenshot.
double shipColumn(const Picture& pic, int* count) {
    static const uint8_t yellow[3] = {255, 255, 0};
    double sum = 0;
    *count = 0;
    for (int y = 0; y < pic.height; y++)
        for (int x = 0; x < pic.width; x++)
            if (countNear(pic, x, y, 1, 1, yellow)) {
                sum += x;
                ++*count;
            }
    return *count ? sum / *count : 0;
}

class AppKeysTest : public AppRun, public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(x.running()) << x.error();
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 3);
        g2d::GxUserDefault::sharedUserDefault()->flush();
    }
    // The ship's column after a run with the events, or -1 when the run failed.
    double shipAfter(const std::string& events) {
        const std::string shot = dir.file("keys.png");
        if (runApp(150, shot, events) != 0) return -1;
        int count = 0;
        double column = shipColumn(readPng(shot), &count);
        return count > 20 ? column : -1;
    }
};

TEST_F(AppKeysTest, ArrowKeyMovesPlayerOneAndPauseHoldsTheGame) {
    const double rest = shipAfter("");
    ASSERT_GT(rest, 0) << output;
    // Left held for 25 ticks: the ship moves 2 picture pixels (6 screen pixels) a frame.
    const double moved = shipAfter("20:down:" + std::to_string(kSdlLeft) + ",45:up:" + std::to_string(kSdlLeft));
    ASSERT_GT(moved, 0) << output;
    EXPECT_LT(moved, rest - 60) << output;
    // Escape pauses: Left pressed meanwhile does nothing, and P goes on with the game.
    const double paused = shipAfter("20:down:" + std::to_string(kSdlEscape) + ",21:up:" + std::to_string(kSdlEscape) +
                                    ",30:down:" + std::to_string(kSdlLeft) + ",60:down:" + std::to_string(kSdlP) +
                                    ",61:up:" + std::to_string(kSdlP) + ",80:up:" + std::to_string(kSdlLeft));
    ASSERT_GT(paused, 0) << output;
    EXPECT_NEAR(paused, rest, 6) << output;
    const size_t pause = output.find("USER PAUSED"), goOn = output.find("going on");
    ASSERT_NE(pause, std::string::npos) << output;
    ASSERT_NE(goOn, std::string::npos) << output;
    EXPECT_LT(pause, goOn);
    EXPECT_NE(output.find("running emulation", goOn), std::string::npos) << output;
}

// Button B (right Shift) presses of 6 ticks each, 12 ticks apart, from a tick on.
std::string buttonBPresses(int from, int count) {
    std::string events;
    for (int i = 0; i < count; i++) {
        const int t = from + 12 * i;
        events += (events.empty() ? "" : ",") + std::to_string(t) + ":down:" + std::to_string(kSdlRightShift) + "," +
                  std::to_string(t + 6) + ":up:" + std::to_string(kSdlRightShift);
    }
    return events;
}

// Occurrences of a text in the output from a position on.
int countFrom(const std::string& text, const std::string& what, size_t from) {
    int n = 0;
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST_F(AppKeysTest, AGameOverStartsTheGameAgain) {
    // The demo loses a life on each press of B; the fifth ends the game. After the game over the
    // game boots again with all its lives, so five more presses end it a second time (a board
    // that kept its old state would have no life left to lose).
    const std::string events = buttonBPresses(20, 5) + "," + buttonBPresses(150, 5);
    ASSERT_EQ(runApp(260, dir.file("restart.png"), events), 0) << output;
    const size_t over = output.find("game over: starting again");
    ASSERT_NE(over, std::string::npos) << output;
    EXPECT_LT(output.find("GAME OVER"), over);
    const size_t boot = output.find("Emulator::Boot vyrdan", over);
    ASSERT_NE(boot, std::string::npos) << output;
    EXPECT_NE(output.find("running emulation", boot), std::string::npos) << output;
    EXPECT_GE(countFrom(output, "DEATH", boot), 4) << output;
    EXPECT_EQ(countFrom(output, "GAME OVER", boot), 1) << output;
}

TEST_F(AppKeysTest, CtrlQAndClosingTheWindowQuit) {
    struct Quit {
        const char* what;
        std::string events;
        bool quits;
    };
    const Quit cases[] = {
        {"Ctrl+Q", "40:ctrl-down:" + std::to_string(kSdlQ), true},
        {"window closed", "40:quit", true},
        {"Q alone", "40:down:" + std::to_string(kSdlQ) + ",41:up:" + std::to_string(kSdlQ), false},
    };
    for (const Quit& c : cases) {
        const std::string shot = dir.file(std::string(c.what) + ".png");
        EXPECT_EQ(runApp(150, shot, c.events), 0) << c.what << "\n" << output;
        // The screenshot is written only by a run that lasts all its ticks.
        EXPECT_EQ(std::filesystem::exists(shot), !c.quits) << c.what;
    }
}

}  // namespace
}  // namespace vytest
