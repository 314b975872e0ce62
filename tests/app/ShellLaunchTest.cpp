// The launch maths as a table, and the rating prompt answered through the dialogs' test hook:
// what each answer stores in the user defaults file, and the request from another thread.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Emulator/config/AppConfig.h"
#include "app/AppController.h"
#include "app/ModalDialog.h"
#include "app/PlatformBridge.h"
#include "app/RootViewController.h"
#include "app/ZM_EAGLView.h"
#include "game/services/GameCenter.h"
#include "game/services/StringsLoader.h"
#include "platform/MainThreadQueue.h"
#include "platform/UserDefaults.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

TEST(LaunchLayoutTest, WindowAndScreenRecordFromTheStoredResolution) {
    const struct {
        const char* name;
        int storedW, storedH;
        bool stores;
        int w, h, x, y;
        bool landscape;
        int lw, lh, pw, ph;
    } cases[] = {
        {"first launch", -1, -1, true, 1440, 900, 0, 0, true, 1440, 900, 900, 1440},
        {"stored 1024 x 768", 1024, 768, false, 1024, 768, 208, 66, true, 1024, 768, 768, 1024},
        {"stored 768 x 1024", 768, 1024, false, 768, 1024, 336, -62, false, 1024, 768, 768, 1024},
        {"only the height unset", 1024, -1, true, 1440, 900, 0, 0, true, 1440, 900, 900, 1440},
        {"only the width unset", -1, 768, true, 1440, 900, 0, 0, true, 1440, 900, 900, 1440},
        {"the desktop size", 1440, 900, false, 1440, 900, 0, 0, true, 1440, 900, 900, 1440},
        {"the desktop turned", 900, 1440, false, 900, 1440, 270, -270, false, 1440, 900, 900, 1440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AppController::LaunchLayout l = AppController::launchLayout(1440, 900, c.storedW, c.storedH);
        EXPECT_EQ(l.storeDesktopSize, c.stores);
        EXPECT_EQ(l.width, c.w);
        EXPECT_EQ(l.height, c.h);
        EXPECT_EQ(l.originX, c.x);
        EXPECT_EQ(l.originY, c.y);
        EXPECT_EQ(l.landscapeScreen, c.landscape);
        EXPECT_EQ(l.landscapeWidth, c.lw);
        EXPECT_EQ(l.landscapeHeight, c.lh);
        EXPECT_EQ(l.portraitWidth, c.pw);
        EXPECT_EQ(l.portraitHeight, c.ph);
    }
    // SDL places the window by its top-left corner: (336, -62) from the bottom is -62 from the top.
    EXPECT_EQ(AppController::topOfWindow(AppController::launchLayout(1440, 900, 768, 1024), 900), -62);
    EXPECT_EQ(AppController::topOfWindow(AppController::launchLayout(1440, 900, 1024, 767), 900), 67);
}

// A stored size that can be no window here reads as absent: the desktop size is used and stored
// instead. The smallest integer once overflowed the origin's subtraction; huge sizes made the GL
// driver crash and negative ones made every start fail; a size below the smallest the video
// options offer showed a corner of the menus with the items out of reach.
TEST(LaunchLayoutTest, AStoredSizeThatIsNoWindowReadsAsAbsent) {
    const struct {
        const char* name;
        int storedW, storedH;
    } cases[] = {
        {"smallest width", INT32_MIN, 800},       {"smallest height", 1280, INT32_MIN},
        {"largest width", INT32_MAX, 800},        {"zero", 0, 0},
        {"negative", -1280, -800},                {"minus two", -2, 768},
        {"huge", 100000, 100000},                 {"wider than the desktop", 1441, 900},
        {"taller than the desktop turned", 900, 1441},
        {"tiny", 100, 100},                       {"one short of 640 wide", 639, 480},
        {"one short of 480 high", 640, 479},      {"portrait one short of 640 high", 480, 639},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AppController::LaunchLayout l = AppController::launchLayout(1440, 900, c.storedW, c.storedH);
        EXPECT_TRUE(l.storedSizeRejected);
        EXPECT_TRUE(l.storeDesktopSize);
        EXPECT_EQ(l.width, 1440);
        EXPECT_EQ(l.height, 900);
        EXPECT_EQ(l.originX, 0);
        EXPECT_EQ(l.originY, 0);
    }
    EXPECT_FALSE(AppController::launchLayout(1440, 900, -1, -1).storedSizeRejected);
    EXPECT_FALSE(AppController::launchLayout(1440, 900, 640, 480).storedSizeRejected);
    EXPECT_FALSE(AppController::launchLayout(1440, 900, 480, 640).storedSizeRejected);
}

class RatingPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        vy::setMainThread();
        AppConfig::getInstance()->setEdition(7);
        vy::UserDefaults::standard().remove("askedForRating");
        vy::UserDefaults::standard().flush();
    }
    void TearDown() override { ModalDialog::setAnswerer(nullptr); }
    // Asks once, the dialog answered with the code (0: no answer expected).
    void ask(int answer) {
        ModalDialog::setAnswerer([answer](const std::string&) { return answer; });
        RootViewController::sharedInstance()->rateThisApp();
    }
    // What a later run would read.
    static bool storedAsked(bool* present) {
        vy::UserDefaults file(vy::UserDefaults::standard().path());
        *present = file.contains("askedForRating");
        return file.getBool("askedForRating", false);
    }
};

TEST_F(RatingPromptTest, EachAnswerAndWhatItStores) {
    const struct {
        const char* name;
        int edition;
        int answer;
        bool stored;
    } cases[] = {
        {"rate now", 7, 1000, true},
        {"later", 7, 1001, false},
        {"never", 7, 1002, true},
        {"rate now in another edition", 3, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AppConfig::getInstance()->setEdition(c.edition);
        const int shown = ModalDialog::shownCount();
        ask(c.answer);
        EXPECT_EQ(ModalDialog::shownCount(), shown + 1);
        EXPECT_EQ(RootViewController::sharedInstance()->popupId(), 2);
        bool present = false;
        EXPECT_EQ(storedAsked(&present), c.stored);
        EXPECT_EQ(present, c.stored);
        // Asked again: shown again unless the answer was stored.
        ask(1001);
        EXPECT_EQ(ModalDialog::shownCount(), shown + (c.stored ? 1 : 2));
    }
}

// The prompt's texts come from the game's string table: without it every key was missing, so the
// prompt read "Error loading " and the output "Key not in map." for each text.
TEST_F(RatingPromptTest, TheTextsComeFromTheGameStringTable) {
    gametest::ResourceFolder resources;
    resources.write("translations/yq_strings_en.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                    "<string name=\"appStore_rate_label\">Rate the game?</string>\n"
                    "<string name=\"appStore_rate_btn1_label\">Now</string>\n"
                    "<string name=\"appStore_rate_btn2_label\">Later</string>\n"
                    "<string name=\"appStore_rate_btn3_label\">Never</string>\n</resources>\n");
    StringsLoader::getInstance()->loadLanguage(StringsLoader::English);
    testing::internal::CaptureStdout();
    ask(1001);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ModalDialog::lastMessage(), "Rate the game?");
    EXPECT_EQ(output.find("Key not in map."), std::string::npos) << output;
}

TEST_F(RatingPromptTest, AlreadyAskedShowsNothingAndWritesThrough) {
    vy::UserDefaults::standard().setBool("askedForRating", true);
    vy::UserDefaults::standard().setInteger("writtenThrough", 5);
    const int shown = ModalDialog::shownCount();
    ask(0);
    EXPECT_EQ(ModalDialog::shownCount(), shown);
    vy::UserDefaults file(vy::UserDefaults::standard().path());
    EXPECT_EQ(file.getInteger("writtenThrough", 0), 5);
}

TEST_F(RatingPromptTest, ARequestFromAnotherThreadRunsOnTheMainThread) {
    ModalDialog::setAnswerer([](const std::string&) { return 1002; });
    const int shown = ModalDialog::shownCount();
    std::thread other([] { PlatformBridgeShowRatingPrompt(); });
    other.join();  // returned without waiting for the prompt
    EXPECT_EQ(ModalDialog::shownCount(), shown);
    vy::drainMainThreadQueue();
    EXPECT_EQ(ModalDialog::shownCount(), shown + 1);
    bool present = false;
    EXPECT_TRUE(storedAsked(&present));
}

TEST(RootViewControllerTest, ASecondBuildLeavesTheViewsUntouched) {
    RootViewController* controller = RootViewController::sharedInstance();
    EXPECT_EQ(controller, RootViewController::sharedInstance());
    controller->awakeFromNib();
    ZM_EAGLView* view = controller->glView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isClickable());
    controller->awakeFromNib();
    EXPECT_EQ(controller->glView(), view);
    EXPECT_EQ(controller->popupId(), 0);
}

TEST(RootViewControllerTest, TheBuildRegistersWithTheGameCenterBridge) {
    RootViewController* controller = RootViewController::sharedInstance();
    controller->awakeFromNib();
    EXPECT_EQ(GameCenter::sharedInstance()->menuController(), controller);
}

}  // namespace
