// The shell's modal dialog as a user meets it in a virtual X server, with the stand-in launch
// hook: a ROM set's alert with a long folder keeps its text inside the box at every window size,
// and a key answers a dialog while a gamepad's unread events fill SDL's queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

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

// The dialog's colours: the box's border and the window around the box.
const int kBorder[3] = {217, 217, 224};
const int kBackground[3] = {20, 20, 26};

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

class ShellDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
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
