// The launch hook on the scene harness's director, over a fake display: what it leaves configured,
// the portrait turn it asks for, the first scene, and the orderly stop (in a child process).
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxSet.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGL.h"
#include "engine/scene/GxScene.h"
#include "engine/scene/GxScheduler.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/MultiplayerUpdater.h"
#include "game/scenes/SplashScreen.h"
#include "game/services/DisplayManager.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/game/support/FakeDisplayService.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxDirector;
using g2d::GxEGLView;
using g2d::GxFileUtils;
using g2d::GxUserDefault;

// Rotation requests are also told on stderr, where a test can see them from a stopped child.
class TellingDisplayService : public vytest::FakeDisplayService {
public:
    int requestRotation(uint32_t display, uint32_t word) override {
        std::fprintf(stderr, "rotation request %#x\n", unsigned(word));
        return FakeDisplayService::requestRotation(display, word);
    }
};

// The process's display manager is made once, over this service.
vytest::FakeDisplayService& fakeDisplay() {
    static vytest::FakeDisplayService* service = [] {
        auto* s = new TellingDisplayService();
        DisplayManager::setPlatform(s);
        return s;
    }();
    return *service;
}

class LaunchHookTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        GxUserDefault::sharedUserDefault()->setBoolForKey("fullScreen", false);
        useDisplay(1280, 800, false);
        GxFileUtils::sharedFileUtils()->setSearchPaths(
            {GxFileUtils::sharedFileUtils()->getSearchPaths().front(), "/tmp/first/", "/tmp/second/"});
    }

    // A main display of that size; the shell has read it before the hook runs.
    void useDisplay(int width, int height, bool tateSetting) {
        vytest::FakeDisplayService& fake = fakeDisplay();
        fake.current = vytest::mode32(uint64_t(width), uint64_t(height));
        fake.rotationDegrees = 0;
        fake.rotationRequests.clear();
        AppConfig::getInstance()->setLandscapeScreen(width >= height ? 1 : 0);
        GxUserDefault::sharedUserDefault()->setBoolForKey("tateMode", tateSetting);
        DisplayManager* display = DisplayManager::getInstance();
        display->setSettleSeconds(0);
        display->init();
        GxEGLView::sharedOpenGLView()->setFrameSize(float(width), float(height));
    }

    AppDelegate app;
};

TEST_F(LaunchHookTest, ConfiguresTheDirectorAndRunsTheSplashScreen) {
    const std::vector<std::string> before = GxFileUtils::sharedFileUtils()->getSearchPaths();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    GxDirector* director = GxDirector::sharedDirector();
    GxEGLView* view = GxEGLView::sharedOpenGLView();

    EXPECT_EQ(director->getOpenGLView(), view);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1280);
    EXPECT_EQ(view->getDesignResolutionSize().height, 800);
    EXPECT_EQ(director->getWinSize().width, 1280);
    EXPECT_EQ(director->getWinSize().height, 800);
    EXPECT_EQ(director->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);

    // "resources" in front, every earlier entry behind it in its order.
    const std::vector<std::string> after = GxFileUtils::sharedFileUtils()->getSearchPaths();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.front(), GxFileUtils::sharedFileUtils()->getSearchPaths().back() + "resources/");
    EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()), before);

    // One do-nothing updater among the scheduler's targets.
    g2d::GxSet* targets = director->getScheduler()->pauseAllTargets();
    int updaters = 0;
    for (g2d::GxObject* target : *targets) updaters += dynamic_cast<MultiplayerUpdater*>(target) != nullptr;
    director->getScheduler()->resumeTargets(targets);
    EXPECT_EQ(updaters, 1);

    frames(2);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    g2d::GxScene* scene = runningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getChildren(), nullptr);
    EXPECT_NE(dynamic_cast<SplashScreen*>(scene->getChildren()->objectAtIndex(0)), nullptr);
}

TEST_F(LaunchHookTest, TurnsToPortraitWhenTheSettingOrTheDisplayAsksForIt) {
    // A display already taller than wide counts as turned: asking it for no turn would rotate it.
    const uint32_t kOneTurn = DisplayManager::rotationOptionWord(1);
    const struct {
        const char* name;
        int width, height;
        bool tateSetting;
        std::vector<uint32_t> requests;
        bool tateAfter;
    } cases[] = {
        {"landscape display", 1280, 800, false, {}, false},
        {"landscape display with tateMode", 1280, 800, true, {kOneTurn}, true},
        {"portrait display", 800, 1280, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDisplay(c.width, c.height, c.tateSetting);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_EQ(fakeDisplay().rotationRequests, c.requests);
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getBoolForKey("tateMode", !c.tateAfter), c.tateAfter);
        EXPECT_EQ(DisplayManager::getInstance()->isPortrait(), c.tateAfter);
        // The landscape flag is read again after the turn.
        EXPECT_EQ(AppConfig::getInstance()->isLandscapeScreen(), fakeDisplay().current.width >= fakeDisplay().current.height ? 1 : 0);
        // Back to the start for the next case.
        DisplayManager::getInstance()->setTateMode(0);
    }
}

TEST_F(LaunchHookTest, ASecondLaunchInOneProcessTurnsTheNewViewAdapter) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // The first run ends as the director's end ends it: the engine's view adapter is deleted, and
    // the next start makes a new one. The display manager lives on.
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    useDisplay(1280, 800, true);
    ScreenInfo::getInstance()->setPortraitSize(800, 1280);  // as the shell fills it
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(fakeDisplay().rotationRequests, std::vector<uint32_t>{DisplayManager::rotationOptionWord(1)});
    const g2d::GxSize frame = GxEGLView::sharedOpenGLView()->getFrameSize();
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 1280);
    DisplayManager::getInstance()->setTateMode(0);
}

TEST_F(LaunchHookTest, ATurnAtLaunchAndLaterOnesReachTheRunner) {
    // The runner is made first: its construction fills a screen record that nothing filled yet.
    Emulator* runner = Emulator::getInstance();
    ScreenInfo::getInstance()->setLandscapeSize(1280, 800);
    ScreenInfo::getInstance()->setPortraitSize(800, 1280);
    useDisplay(1280, 800, true);
    runner->onScreenResized();
    const ScreenPresenter& presenter = runner->getPresenter();
    ASSERT_EQ(presenter.getUniformScreenWidth(), 1280);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(presenter.getUniformScreenWidth(), 800);
    EXPECT_EQ(presenter.getUniformScreenHeight(), 1280);
    DisplayManager::getInstance()->setTateMode(0);
    EXPECT_EQ(presenter.getUniformScreenWidth(), 1280);
    EXPECT_EQ(presenter.getUniformScreenHeight(), 800);
}

TEST_F(LaunchHookTest, AFirstSceneThatWasNotBuiltIsNeverHandedToTheDirector) {
    vytest::AllOutputCapture capture_;
    EXPECT_FALSE(AppDelegate::runFirstScene(nullptr));
    EXPECT_NE(capture_.take().find("Cannot create the splash screen"), std::string::npos);
    EXPECT_EQ(GxDirector::sharedDirector()->getTopScene(), nullptr);
    frames(2);
    EXPECT_EQ(runningScene(), nullptr);
}

TEST_F(LaunchHookTest, StopWritesTheSettingsTurnsTheDisplayBackAndExitsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = vy::joinPath(vy::configFolder(), "settings.xml");
    // Started turned: the stop puts the display's start rotation back.
    useDisplay(1280, 800, true);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_TRUE(DisplayManager::getInstance()->isPortrait());
    GxUserDefault::sharedUserDefault()->setIntegerForKey("writtenBeforeStop", 42);
    char turnBack[64];
    std::snprintf(turnBack, sizeof turnBack, "rotation request %#x\n$", unsigned(DisplayManager::rotationOptionWord(0)));
    EXPECT_EXIT(app.stopApplication(), testing::ExitedWithCode(0), turnBack);
    // The next start reads what the stopped run wrote.
    vy::UserDefaults nextStart(path);
    EXPECT_EQ(nextStart.getInteger("writtenBeforeStop", 0), 42);
}

}  // namespace
