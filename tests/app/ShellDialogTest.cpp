// The shell's modal dialog as a user meets it in a virtual X server, with the stand-in launch
// hook: a key answers a dialog while a gamepad's unread events fill SDL's queue.
#include <gtest/gtest.h>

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
