// The shell's modal dialog as a user meets it in a virtual X server, with the stand-in launch
// hook: a ROM set's alert with a long folder wraps its text inside the box at every window size,
// and a key answers a dialog while a gamepad's unread events fill SDL's queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XClient.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

bool near(const uint8_t* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// The dialog's colours: the box's border, the window around the box and the box inside its border.
const int kBorder[3] = {217, 217, 224};
const int kBackground[3] = {20, 20, 26};
const int kPanel[3] = {51, 51, 61};

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    bool found() const { return right >= left; }
};

// The extent of the box's border in a shot.
Box borderOf(const XClient::Shot& shot) {
    Box box{shot.width, shot.height, -1, -1};
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (near(shot.at(x, y), kBorder[0], kBorder[1], kBorder[2], 3)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The texts inside the box's 2-pixel border, above its buttons.
struct BoxText {
    std::vector<std::pair<int, int>> lines;  // the first and last row of each line, top down
    int buttonsTop = -1;                     // the buttons' first row
    int nearestSide = INT_MAX;               // fewest columns between any text and the border
};

BoxText textIn(const XClient::Shot& shot, const Box& box) {
    BoxText text;
    const int left = box.left + 2, right = box.right - 2;
    auto ink = [&](int x, int y) { return !near(shot.at(x, y), kPanel[0], kPanel[1], kPanel[2], 12); };
    for (int y = box.top + 2; y <= box.bottom - 2; ++y) {
        // A button's row: a run of colour wider than any glyph.
        int run = 0, longest = 0;
        for (int x = left; x <= right; ++x) {
            run = ink(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 40) {
            text.buttonsTop = y;
            break;
        }
        bool any = false;
        for (int x = left; x <= right; ++x)
            if (ink(x, y)) {
                any = true;
                text.nearestSide = std::min({text.nearestSide, x - left, right - x});
            }
        if (!any) continue;
        if (!text.lines.empty() && text.lines.back().second == y - 1)
            text.lines.back().second = y;
        else
            text.lines.push_back({y, y});
    }
    return text;
}

class ShellDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.running()) << x.error();
        ASSERT_TRUE(client.connected());
    }
    void TearDown() override { std::remove(vy::joinPath(vy::configFolder(), "settings.xml").c_str()); }
    // The stand-in in a window of that size, the events pushed at their ticks.
    std::unique_ptr<ProgramRun> start(int width, int height, const std::string& events) {
        vy::UserDefaults file(vy::joinPath(vy::configFolder(), "settings.xml"));
        file.setInteger("resolutionWidth", width);
        file.setInteger("resolutionHeight", height);
        file.flush();
        return std::make_unique<ProgramRun>(x.env() + "VY_SHELL_TICKS=12 VY_SHELL_EVENTS='" + events +
                                                "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "'",
                                            dir.file("out.txt"));
    }
    // Return typed to the window until the dialog is answered (a key that SDL's full queue
    // refused is lost); false when the program ended first, or when no key got through in two
    // minutes, far more than any machine takes.
    bool answerWithReturn(ProgramRun& run) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        const bool answered = run.waitFor([&] {
            if (run.output().find("dialog answered") != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > deadline) return true;
            client.key(client.titled("Vyrdan Annals"), XK_Return, false);
            return false;
        });
        return answered && run.output().find("dialog answered") != std::string::npos;
    }

    XvfbServer x{"1440x900x24"};
    XClient client{x.name()};
    TempDir dir;
};

TEST_F(ShellDialogTest, ALongAlertWrapsInsideItsBoxAtEveryWindowSize) {
    const struct {
        int width, height;
    } sizes[] = {{1024, 768}, {640, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::unique_ptr<ProgramRun> run = start(size.width, size.height, "6:alert");
        ASSERT_TRUE(run->waitForOutput("dialog open")) << run->output();
        // The dialog draws again and again while it waits: the first shot with its box in it.
        XClient::Shot shot;
        Box box;
        ASSERT_TRUE(run->waitFor([&] {
            shot = client.grab(client.geometry(client.surface()));
            box = borderOf(shot);
            return box.found();
        })) << run->output();
        ASSERT_EQ(shot.width, size.width);
        // Around the box the window is its plain background: no text ran over the borders.
        int outside = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const bool inBox = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
                if (!inBox && !near(shot.at(x, y), kBackground[0], kBackground[1], kBackground[2], 3)) ++outside;
            }
        EXPECT_EQ(outside, 0) << "box " << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
        // The box clips its texts, so the border alone proves nothing: the text wraps. The title
        // takes one line and the detail, with its long folder, more below it; no line reaches the
        // border to be cut there, and the last one ends above the buttons.
        const BoxText text = textIn(shot, box);
        ASSERT_GE(text.buttonsTop, 0);
        EXPECT_GE(text.lines.size(), 3u) << "lines of text in the box";
        EXPECT_GE(text.nearestSide, 8) << "columns between the text and the border";
        if (!text.lines.empty())
            EXPECT_GE(text.buttonsTop - text.lines.back().second, 8) << "rows between the last line and the buttons";
        ASSERT_TRUE(answerWithReturn(*run)) << run->output();
        EXPECT_EQ(run->wait(), 3) << run->output();
        EXPECT_NE(run->output().find("dialog answered 1000"), std::string::npos) << run->output();
    }
}

// SDL's queue holds 127 events: a pad's events that nothing reads while the dialog is open would
// leave no room for the key that answers it.
TEST_F(ShellDialogTest, AKeyAnswersTheDialogWhileAPadFloodsTheQueue) {
    std::unique_ptr<ProgramRun> run = start(1024, 768, "6:stick:200,6:dialog");
    ASSERT_TRUE(run->waitForOutput("dialog open")) << run->output();
    ASSERT_TRUE(answerWithReturn(*run)) << run->output();
    EXPECT_EQ(run->wait(), 3) << run->output();
    EXPECT_NE(run->output().find("dialog answered 1000"), std::string::npos) << run->output();
}

}  // namespace
}  // namespace vytest
