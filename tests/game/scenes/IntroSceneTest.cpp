// The intro and how-to-play scenes in the scene harness with the fake board on the real runner:
// the start (single player, handler, reset, game layer), the video settings applied before the
// phase, where each end leads, and what a scene that has left still does with a late event.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GxGameLayer.h"
#include "game/scenes/HowToPlay.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/SocialMenu.h"
#include "game/services/SceneHelper.h"
#include "game/services/UserAlert.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxUserDefault;

const int kIntroMarkerBase = 7000;
// The social menu, reached through its own create-scene function, has a number of its own.
const int kSocialMenuMarker = 22;

template <int Id>
g2d::GxScene* markerScene() {
    return gametest::sceneMarkedWith(Id);
}

GxUserDefault* introSettings() { return GxUserDefault::sharedUserDefault(); }

// The runner's filtering, read back through its change flag and left as it was.
bool runnerFiltering() {
    Emulator* e = Emulator::getInstance();
    const bool changed = e->getVideoSettingsChanged();
    e->setVideoSettingsChanged(false);
    Emulator::SetFiltering(true);
    const bool on = !e->getVideoSettingsChanged();
    Emulator::SetFiltering(on);
    e->setVideoSettingsChanged(changed);
    return on;
}

class IntroSceneTest : public gametest::RunnerSceneHarness {
protected:
    void SetUp() override {
        RunnerSceneHarness::SetUp();
        if (HasFatalFailure()) return;
        savedEdition_ = EmulatorTestAccess::edition();
        EmulatorTestAccess::setEdition(7);
        AppConfig::getInstance()->setGameId(8);
        SceneHelper::setSceneCreator(SceneId::TapToStart, &markerScene<kIntroMarkerBase + int(SceneId::TapToStart)>);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &markerScene<kIntroMarkerBase + int(SceneId::MainMenu)>);
        SceneHelper::setSceneCreator(SceneId::SelectMode, &markerScene<kIntroMarkerBase + int(SceneId::SelectMode)>);
        SceneHelper::setSceneCreator(&SocialMenu::createScene, &markerScene<kIntroMarkerBase + kSocialMenuMarker>);
        introSettings()->setBoolForKey("fromSocialMenu", false);
        introSettings()->setBoolForKey("isFirstLaunch", false);
        for (const char* key : {"aspectRatioState", "scanlinesID", "filteringState"})
            introSettings()->setIntegerForKey(key, 0);
    }
    void TearDown() override {
        quiesceRunner();
        for (SceneId id : {SceneId::Intro, SceneId::TapToStart, SceneId::MainMenu, SceneId::SelectMode})
            SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&SocialMenu::createScene, nullptr);
        SceneHarness::TearDown();
        Emulator::Boot(nullptr, "");
        EmulatorTestAccess::setEdition(savedEdition_);
    }

    FakeBoard* bootBoard() {
        board = keepBoard(new FakeBoard(60.0f, 320, 240));
        Emulator::Boot(board, "vyfi");
        return board;
    }
    // Steps frames until cond holds; the emulation thread runs on the wall clock, so the bound is
    // generous for a busy machine.
    bool framesUntil(const std::function<bool()>& cond) {
        for (int i = 0; i < 4000 && !cond(); i++) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cond();
    }
    // The phase is running on the emulation thread: in its step state and past a few frames.
    bool phaseRuns(int stepState) {
        return framesUntil(
            [&] { return Emulator::getInstance()->getStepState() == stepState && board->frames.load() > 3; });
    }
    bool sceneShown(SceneId id) { return sceneShown(int(id)); }
    bool sceneShown(int marker) { return findByTag(kIntroMarkerBase + marker) != nullptr; }
    template <class Layer>
    Layer* hostOfRunningScene() {
        g2d::GxArray* children = runningScene() ? runningScene()->getChildren() : nullptr;
        for (uint32_t i = 0; children && i < children->count(); i++)
            if (Layer* layer = dynamic_cast<Layer*>(children->objectAtIndex(i))) return layer;
        return nullptr;
    }
    GxGameLayer* gameLayer() {
        return runningScene() ? dynamic_cast<GxGameLayer*>(runningScene()->getChildByTag(GxGameLayer::kTag)) : nullptr;
    }

    FakeBoard* board = nullptr;
    int savedEdition_ = 0;
};

TEST_F(IntroSceneTest, TheStartPlaysTheIntroAsASinglePlayerGameOnAResetRunner) {
    bootBoard();
    // A runner left started by an earlier phase, and a session still holding a stage: only a
    // reset starts the intro, and only the single-player start clears the stage.
    ASSERT_TRUE(Emulator::getInstance()->prepareStart());
    ASSERT_FALSE(Emulator::IsWaitingForStart());
    NetplaySession::getInstance()->setStage(5);

    run(IntroScene::createScene());
    frames(1);
    EXPECT_EQ(gameLayer(), nullptr);  // not before the scene's first frame
    ASSERT_TRUE(phaseRuns(0));
    GxGameLayer* layer = gameLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getZOrder(), GxGameLayer::kZOrder);
    EXPECT_EQ(NetplaySession::getInstance()->getStage(), -1);
    EXPECT_FALSE(Emulator::getInstance()->isPaused());
    EXPECT_FALSE(sceneShown(SceneId::TapToStart));
    EXPECT_FALSE(sceneShown(SceneId::SelectMode));
}

TEST_F(IntroSceneTest, VideoSettingsAreAppliedBeforeTheIntro) {
    const struct {
        int filteringState, scanlines, aspect;
        bool filteringBefore;
        bool filtering;
        int programIndex, pattern;  // pattern -1: not checked
    } cases[] = {
        {0, 0, 1, true, false, 0, -1},
        {1, 1, 3, true, false, 2, 0},
        {2, 2, 2, false, true, 2, 1},
        {2, 0, 0, true, true, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filteringState * 100 + c.scanlines * 10 + c.aspect);
        introSettings()->setIntegerForKey("filteringState", c.filteringState);
        introSettings()->setIntegerForKey("scanlinesID", c.scanlines);
        introSettings()->setIntegerForKey("aspectRatioState", c.aspect);
        Emulator::SetFiltering(c.filteringBefore);
        Emulator::SetScanlines(c.scanlines == 0 ? 1 : 0);
        Emulator::getInstance()->setVideoSettingsChanged(false);
        bootBoard();
        run(IntroScene::createScene());
        ASSERT_TRUE(phaseRuns(0));
        EXPECT_EQ(runnerFiltering(), c.filtering);
        EXPECT_EQ(Emulator::getInstance()->getScreenProgramIndex(), c.programIndex);
        if (c.pattern >= 0) {
            EXPECT_EQ(Emulator::getInstance()->getScanlinePattern(), c.pattern);
        }
        // With the filtering unchanged, only the aspect can have marked the settings changed.
        if (c.filteringBefore == c.filtering) {
            EXPECT_TRUE(Emulator::getInstance()->getVideoSettingsChanged());
        }
        quiesceRunner();
    }
}

TEST_F(IntroSceneTest, TheEndLeadsOnWhetherTheIntroFinishedOrWasSkipped) {
    enum How { NoIntro, Finished, SkippedByPause };
    const struct {
        const char* what;
        How how;
        bool fromSocialMenu;
        int next;
    } cases[] = {
        {"a board with no intro", NoIntro, false, int(SceneId::TapToStart)},
        {"finished", Finished, false, int(SceneId::SelectMode)},
        {"skipped", SkippedByPause, false, int(SceneId::SelectMode)},
        {"finished, from the social menu", Finished, true, kSocialMenuMarker},
        {"skipped, from the social menu", SkippedByPause, true, kSocialMenuMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        introSettings()->setBoolForKey("fromSocialMenu", c.fromSocialMenu);
        introSettings()->setBoolForKey("isFirstLaunch", false);
        bootBoard();
        board->hasIntro = c.how != NoIntro;
        // The end is reported on the emulation thread, a few frames after the board asks for it.
        if (c.how == Finished)
            board->onFrame = [](int n) {
                if (n == 5) Emulator::getInstance()->scheduleEndIntro(3);
            };
        run(IntroScene::createScene());
        if (c.how == SkippedByPause) {
            ASSERT_TRUE(phaseRuns(0));
            tap(g2d::kGxKeyEscape);
        }
        ASSERT_TRUE(framesUntil([&] { return sceneShown(c.next); }));
        for (int other : {int(SceneId::TapToStart), int(SceneId::SelectMode), kSocialMenuMarker})
            if (other != c.next) {
                EXPECT_FALSE(sceneShown(other));
            }
        if (c.how != NoIntro) {
            EXPECT_TRUE(introSettings()->getBoolForKey("isFirstLaunch", false));
            EXPECT_FALSE(introSettings()->getBoolForKey("fromSocialMenu", true));
        }
        // The runner is left alone: the intro's game layer went with its scene.
        EXPECT_TRUE(Emulator::getInstance()->isPaused());
        quiesceRunner();
    }
}

// A board whose ROM set could not boot, as the sequels' board after a missing file.
class RefusedBoard : public FakeBoard {
public:
    RefusedBoard() : FakeBoard(60.0f, 320, 240) {}
    void init(const char* gameName, int sampleRate) override {
        FakeBoard::init(gameName, sampleRate);
        bootFailure_ = "missing ROM file vyfi_i386.bin of set vyfi";
    }
    bool isReady() override { return false; }
};

std::vector<std::string> s_introAlerts;
void recordIntroAlert(const std::string& message, const std::string& informative) {
    s_introAlerts.push_back(message + "|" + informative);
}

// An intro on a set that could not boot is no black frame: the player reads the alert of the
// arcade start and is back on the menu that asked for it, and the runner never runs the board.
// The social menu's flag is answered there and then: left set, it would send the next intro that
// plays to its end to the social menu.
TEST_F(IntroSceneTest, ASetThatCouldNotBootShowsTheAlertAndGoesBackToTheMenuThatAskedForIt) {
    const struct {
        const char* what;
        bool fromSocialMenu;
        int back;
    } cases[] = {
        {"from the main menu", false, int(SceneId::MainMenu)},
        {"from the social menu", true, kSocialMenuMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        introSettings()->setBoolForKey("fromSocialMenu", c.fromSocialMenu);
        board = keepBoard(new RefusedBoard());
        Emulator::Boot(board, "vyfi");
        s_introAlerts.clear();
        setUserAlertFunction(recordIntroAlert);
        run(IntroScene::createScene());
        frames(3);
        setUserAlertFunction(nullptr);
        ASSERT_EQ(s_introAlerts.size(), 1u);
        EXPECT_EQ(s_introAlerts[0], "The game could not be started|missing ROM file vyfi_i386.bin of set vyfi");
        EXPECT_TRUE(sceneShown(c.back));
        for (int other : {int(SceneId::MainMenu), kSocialMenuMarker})
            if (other != c.back) {
                EXPECT_FALSE(sceneShown(other));
            }
        EXPECT_FALSE(introSettings()->getBoolForKey("fromSocialMenu", true));
        EXPECT_EQ(gameLayer(), nullptr);
        // The runner refuses the intro of a board that is not ready, whoever asks for it.
        Emulator::RunIntro();
        frames(3);
        EXPECT_TRUE(Emulator::getInstance()->isPaused());
        EXPECT_EQ(board->frames.load(), 0);
        EXPECT_FALSE(sceneShown(SceneId::TapToStart));
        EXPECT_FALSE(sceneShown(SceneId::SelectMode));
    }
    // The next intro, asked for from the main menu, plays to its end and goes on to the mode
    // selection, not to the social menu.
    bootBoard();
    board->hasIntro = true;
    board->onFrame = [](int n) {
        if (n == 5) Emulator::getInstance()->scheduleEndIntro(3);
    };
    run(IntroScene::createScene());
    ASSERT_TRUE(framesUntil([&] { return hostOfRunningScene<IntroScene>() != nullptr; }));
    ASSERT_TRUE(framesUntil([&] { return sceneShown(SceneId::SelectMode) || sceneShown(kSocialMenuMarker); }));
    EXPECT_TRUE(sceneShown(SceneId::SelectMode));
    EXPECT_FALSE(sceneShown(kSocialMenuMarker));
    quiesceRunner();
}

TEST_F(IntroSceneTest, TheLaunchRegistersTheIntroForItsId) {
    AppDelegate::registerScenes();
    // The registration replaced the stand-ins; the ones this test needs come back.
    SceneHelper::setSceneCreator(SceneId::TapToStart, &markerScene<kIntroMarkerBase + int(SceneId::TapToStart)>);
    bootBoard()->hasIntro = false;
    SceneHelper helper;
    run(helper.createScene(SceneId::Intro));
    frames(1);
    EXPECT_NE(hostOfRunningScene<IntroScene>(), nullptr);
    EXPECT_TRUE(framesUntil([&] { return sceneShown(SceneId::TapToStart); }));
}

TEST_F(IntroSceneTest, TheHowToPlayRunsItsDemonstrationAndThenOpensTheMainMenu) {
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "finished");
        bootBoard();
        if (!skipped)
            board->onFrame = [](int n) {
                if (n == 5) Emulator::getInstance()->scheduleEndHowToPlay(3);
            };
        audio.calls.clear();
        run(HowToPlay::createScene());
        ASSERT_TRUE(phaseRuns(3));
        if (skipped) tap(g2d::kGxKeyEscape);
        // The demonstration's own destination names no scene: the main menu stands in.
        ASSERT_TRUE(framesUntil([&] { return sceneShown(SceneId::MainMenu); }));
        EXPECT_EQ(hostOfRunningScene<HowToPlay>(), nullptr);
        EXPECT_NE(std::find(audio.calls.begin(), audio.calls.end(), "stop"), audio.calls.end());
        quiesceRunner();
    }
}

TEST_F(IntroSceneTest, AHostThatHasLeftIgnoresALateEndEvent) {
    // An end event recorded just before the handler went: the scene has left, and its work must
    // not switch the scene that replaced it.
    const struct {
        const char* what;
        g2d::GxScene* (*create)();
        SceneId first;
        std::function<void(GameHostLayer*)> lateEvent;
        SceneId late;  // where the late work would lead
    } cases[] = {
        {"intro", &IntroScene::createScene, SceneId::TapToStart,
         [](GameHostLayer* host) { host->emuEndIntro(true); }, SceneId::SelectMode},
        {"how-to-play", &HowToPlay::createScene, SceneId::MainMenu,
         [](GameHostLayer* host) { host->emuEndHowToPlay(true); }, SceneId::MainMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bootBoard();
        board->hasIntro = board->hasHowToPlay = false;
        run(c.create());
        frames(1);
        GameHostLayer* host = hostOfRunningScene<GameHostLayer>();
        ASSERT_NE(host, nullptr);
        host->retain();
        ASSERT_TRUE(framesUntil([&] { return sceneShown(c.first); }));
        g2d::GxNode* firstMarker = findByTag(kIntroMarkerBase + int(c.first));
        EXPECT_FALSE(host->isRunning());
        c.lateEvent(host);
        frames(3);
        EXPECT_EQ(findByTag(kIntroMarkerBase + int(c.late)), c.late == c.first ? firstMarker : nullptr);
        EXPECT_EQ(findByTag(kIntroMarkerBase + int(c.first)), firstMarker);
        host->release();
        quiesceRunner();
    }
}

}  // namespace
