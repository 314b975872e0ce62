// The game-over scene in the scene harness: how long each picture stays, which picture a completed
// game shows and only once, where it goes next, which inputs leave early, and the menu music.
#include <gtest/gtest.h>

#include "Emulator/runtime/Emulator.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/GameOverScene.h"
#include "tests/game/scenes/ResultsFixture.h"

namespace {

using g2d::GxUserDefault;

class GameOverTest : public gametest::ResultsFixture {
protected:
    // Sets the completed flag before the scene is created, then runs one frame before looking up
    // the layer. A missing layer fails the calling test but is still returned, so callers assert
    // on it themselves.
    GameOverScene* start(bool completed) {
        Emulator::SetGameCompleted(completed);
        run(GameOverScene::createScene());
        frames(1);
        GameOverScene* scene = runningLayer<GameOverScene>();
        EXPECT_NE(scene, nullptr);
        return scene;
    }
    // Builds a fresh splash from the same name and compares textures. Returns false if the scene,
    // its picture or that splash is null.
    bool showing(GameOverScene* scene, const char* splash) {
        SceneHelper helper;
        g2d::GxSprite* expected = helper.createSplash(splash);
        return scene && scene->picture() && expected && scene->picture()->getTexture() == expected->getTexture();
    }
};

TEST_F(GameOverTest, EachPictureStaysItsTimeAndTheEndingIsShownOnce) {
    const struct {
        bool completed;
        const char* splash;
        int frames;  // fade in, hold, fade out
    } cases[] = {{false, "gameover", 3 * 60}, {true, "the_end", 11 * 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.splash);
        GameOverScene* scene = start(c.completed);
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(showing(scene, c.splash));
        // Already false after the first frame for both cases, so the scene has consumed the flag
        // by then.
        EXPECT_FALSE(Emulator::IsGameCompleted());
        // For the ordinary picture, 174 frames still leave this scene running. Ten more pass its
        // 180-frame span, so the main menu has been requested.
        frames(c.frames - 6);
        EXPECT_EQ(runningLayer<GameOverScene>(), scene);
        frames(10);
        EXPECT_TRUE(requested(SceneId::MainMenu));
    }
    // The ending's flag was used up: the next game over is an ordinary one.
    EXPECT_TRUE(showing(start(false), "gameover"));
}

TEST_F(GameOverTest, GoesToTheAchievementsScreenOnlyWhenSomethingIsNew) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const struct {
        bool highScore;
        int unlocked;  // -1: none
        int next;
    } cases[] = {{false, -1, int(SceneId::MainMenu)},
                 {true, -1, gametest::kAchievementsMarker},
                 {false, 7, gametest::kAchievementsMarker},
                 {true, 3, gametest::kAchievementsMarker}};
    for (const auto& c : cases) {
        // Packs both fields into one traced number, for example the achievements marker times 100
        // plus 7.
        SCOPED_TRACE(c.next * 100 + c.unlocked);
        relockAchievements();
        settings->setBoolForKey("isNewHighScore", c.highScore);
        settings->setBoolForKey("isFirstLaunch", false);
        if (c.unlocked >= 0) unlockAchievement(c.unlocked);
        ASSERT_NE(start(false), nullptr);
        // 185 frames, which is past the 180 the ordinary picture stays.
        frames(3 * 60 + 5);
        EXPECT_TRUE(requested(c.next));
        // The flag ends true only on the path straight to the main menu.
        EXPECT_EQ(settings->getBoolForKey("isFirstLaunch", false), c.next == int(SceneId::MainMenu));
    }
}

TEST_F(GameOverTest, AClickLeavesTheEndingEarlyButNotTheOrdinaryPicture) {
    ASSERT_NE(start(false), nullptr);
    frames(60);
    // A click 60 frames into the ordinary picture must leave the scene in place two frames later.
    clickAt(kWidth / 2, kHeight / 2);
    frames(2);
    EXPECT_NE(runningLayer<GameOverScene>(), nullptr);

    ASSERT_NE(start(true), nullptr);
    frames(60);
    // The same click on the ending requests the main menu within a single frame.
    clickAt(kWidth / 2, kHeight / 2);
    frames(1);
    EXPECT_TRUE(requested(SceneId::MainMenu));
}

TEST_F(GameOverTest, PauseAndDLeaveAtOnceAndOnlyOnce) {
    for (uint32_t button : {InputButton::Pause, InputButton::D}) {
        SCOPED_TRACE(button);
        GameOverScene* scene = start(false);
        ASSERT_NE(scene, nullptr);
        frames(30);
        // Counted before the press, so the check shows one press adds exactly one request.
        const int before = requests(SceneId::MainMenu);
        tap(keyOf(button));
        // The press drops the picture and every child within the tap itself, before any further
        // frame runs.
        EXPECT_EQ(scene->picture(), nullptr);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        EXPECT_EQ(requests(SceneId::MainMenu), before + 1);
        tap(keyOf(button));
        frames(1);
        EXPECT_TRUE(requested(SceneId::MainMenu));
        // Neither the second press nor the picture's own call builds another scene.
        frames(4 * 60);
        EXPECT_EQ(requests(SceneId::MainMenu), before + 1);
    }
}

TEST_F(GameOverTest, StartsTheMenuMusicOnlyWhenItIsSilent) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing);
        settings->setBoolForKey("isMusicPlaying", playing);
        // Clears earlier calls so only this start's play requests are counted.
        audio.calls.clear();
        ASSERT_NE(start(false), nullptr);
        EXPECT_EQ(audioCalls("play menu.wav loop"), playing ? 0 : 1);
        // Either way the flag ends set, whether the scene started the music or found it already
        // playing.
        EXPECT_TRUE(settings->getBoolForKey("isMusicPlaying", false));
    }
}

}  // namespace
