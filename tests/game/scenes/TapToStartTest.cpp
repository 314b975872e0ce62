// Tap to start in the scene harness: which input leaves when, the blinking text's timing, the
// menu music rule on leaving, and the splash screen's hand-over to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GameSelect2.h"
#include "game/scenes/SplashScreen.h"
#include "game/scenes/TapToStart.h"
#include "game/services/StringsLoader.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxUserDefault;

template <class Layer>
Layer* layerOf(g2d::GxScene* scene) {
    if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0) return nullptr;
    return dynamic_cast<Layer*>(scene->getChildren()->objectAtIndex(0));
}

class TapToStartTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
    }
    void start() {
        run(TapToStart::createScene());
        frames(1);
        ASSERT_NE(layerOf<TapToStart>(runningScene()), nullptr);
    }
    int effects() const {
        int n = 0;
        for (const std::string& c : audio.calls) n += c == "effect select_effect.wav";
        return n;
    }
    bool left() { return layerOf<GameSelect2>(runningScene()) != nullptr; }
};

TEST_F(TapToStartTest, TheActivateKeyLeavesAtOnceEvenDuringTheOpening) {
    start();
    frames(30);  // the logo is still zooming in, the bar not shown
    // Back (Pause, D) does nothing.
    tap(g2d::kGxKeyD);
    frames(40);
    EXPECT_FALSE(left());
    EXPECT_EQ(effects(), 0);
    tap(0);
    EXPECT_EQ(effects(), 1);
    frames(35);  // the half-second fade-out
    EXPECT_TRUE(left());
}

TEST_F(TapToStartTest, AClickAnywhereLeavesOnceTheLogoHasSettled) {
    start();
    // During the opening clicks do nothing.
    frames(110);
    clickAt(200, 700);
    frames(2);
    EXPECT_EQ(effects(), 0);
    frames(30);  // past 2.2 s
    clickAt(200, 700);  // far from the bar
    EXPECT_EQ(effects(), 1);
    frames(35);
    EXPECT_TRUE(left());
}

TEST_F(TapToStartTest, TheTextBlinksFromHalfASecondAfterTheLogoSettles) {
    start();
    TapToStart* layer = layerOf<TapToStart>(runningScene());
    g2d::GxNode* text = findByText("TAP TO START");
    ASSERT_NE(text, nullptr);
    auto opacity = [text] { return int(dynamic_cast<g2d::GxRGBAProtocol*>(text)->getOpacity()); };
    int frame = 0, settled = -1, firstFull = -1;
    while (firstFull < 0 && frame < 400) {
        frames(1);
        frame++;
        if (settled < 0 && layer->isTouchEnabled()) settled = frame;
        if (settled < 0) {
            EXPECT_EQ(opacity(), 0) << "frame " << frame;
        }
        // The fade-out starts inside a frame: its first frame is a step below 255.
        if (opacity() >= 250) firstFull = frame;
    }
    ASSERT_GT(settled, 0);
    // 2.2 s of 60 frames a second, and 0.5 s after that.
    EXPECT_NEAR(settled, 132, 2);
    EXPECT_NEAR(firstFull - settled, 30, 1);
    // Then out over a second and back in over a second, endlessly.
    frames(58);
    EXPECT_LT(opacity(), 20);
    frames(60);
    EXPECT_GT(opacity(), 235);
    frames(30 + 60 + 60);
    EXPECT_GT(opacity(), 235);
}

TEST_F(TapToStartTest, LeavingClearsTheMusicFlagSoTheGameSelectStartsTheMenuMusic) {
    GxUserDefault::sharedUserDefault()->setBoolForKey("isMusicPlaying", true);
    start();
    frames(140);
    tap(0);
    frames(35);
    ASSERT_TRUE(left());
    EXPECT_TRUE(GxUserDefault::sharedUserDefault()->getBoolForKey("isMusicPlaying", false));
    std::vector<std::string> plays;
    for (const std::string& c : audio.calls)
        if (c.rfind("play ", 0) == 0) plays.push_back(c);
    EXPECT_EQ(plays, std::vector<std::string>{"play menu.wav loop"});
}

TEST_F(TapToStartTest, TheSplashScreenHandsOverToItAfterSixSeconds) {
    AppDelegate::registerScenes();
    run(SplashScreen::createScene());
    frames(330);
    EXPECT_NE(layerOf<SplashScreen>(runningScene()), nullptr);
    frames(45);
    EXPECT_NE(layerOf<TapToStart>(runningScene()), nullptr);
}

}  // namespace
