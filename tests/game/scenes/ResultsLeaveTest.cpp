// When the scene a screen leaves for cannot be built (the factory gives null), the director is
// never handed a null scene: the screen stays running, still drawn, and the program goes on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/scenes/GameOverScene.h"
#include "game/scenes/SocialMenu.h"
#include "tests/game/scenes/ResultsFixture.h"

namespace {

using g2d::GxUserDefault;

class ResultsLeaveTest : public gametest::ResultsFixture {};

TEST_F(ResultsLeaveTest, AScreenWhoseNextSceneCannotBeBuiltStaysRunning) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setIntegerForKey("gameTag", 1);
    settings->setBoolForKey("isNewHighScore", true);
    // Each case gives the scene to start, the creator to break, and how many frames the screen
    // takes to leave; the check waits five frames beyond that.
    const struct {
        const char* name;
        // Holds either a SceneId value or kAchievementsMarker, which breaks the creator keyed by
        // AchievementsScreen::createScene instead of one keyed by an id.
        int missing;
        std::function<g2d::GxScene*()> create;
        int leaveFrames;
    } cases[] = {
        {"game over to the achievements", gametest::kAchievementsMarker, &GameOverScene::createScene, 3 * 60 + 10},
        {"achievements to the main menu", int(SceneId::MainMenu), &AchievementsScreen::createScene, 30},
        {"social menu to the main menu", int(SceneId::MainMenu), &SocialMenu::createScene, 45},
        {"social menu to the intro", int(SceneId::Intro), &SocialMenu::createScene, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The achievements creator is keyed by its create function, so it is broken with a creator
        // that returns null; id-keyed scenes get a null creator instead.
        if (c.missing == gametest::kAchievementsMarker)
            SceneHelper::setSceneCreator(&AchievementsScreen::createScene, [] { return (g2d::GxScene*)nullptr; });
        else
            SceneHelper::setSceneCreator(SceneId(c.missing), nullptr);
        run(c.create());
        frames(40);
        g2d::GxScene* screen = runningScene();
        ASSERT_NE(screen, nullptr);
        // The scene's first child is kept so its child count can later show the screen was not
        // taken apart.
        auto* layer = dynamic_cast<g2d::GxNode*>(screen->getChildren()->objectAtIndex(0));
        ASSERT_NE(layer, nullptr);
        // The intro is left for by activating the social menu's intro bar; every other case leaves
        // with the pause key.
        if (c.missing == int(SceneId::Intro)) {
            auto* social = runningLayer<SocialMenu>();
            ASSERT_NE(social, nullptr);
            social->introBar()->activate();
        } else {
            tap(keyOf(InputButton::Pause));
        }
        // For example, game over waits 3 * 60 + 10 + 5 = 195 frames, and the intro case waits 5.
        frames(c.leaveFrames + 5);
        // Still running and still drawn: nothing was taken down for a scene that never came.
        EXPECT_EQ(runningScene(), screen);
        EXPECT_GT(layer->getChildrenCount(), 0u);
        // The marker creators are put back after each case, so the next case runs with only its
        // own creator broken.
        SceneHelper::setSceneCreator(SceneId::MainMenu, &gametest::markerScene<int(SceneId::MainMenu)>);
        SceneHelper::setSceneCreator(&AchievementsScreen::createScene,
                                     &gametest::markerScene<gametest::kAchievementsMarker>);
        SceneHelper::setSceneCreator(SceneId::Intro, &gametest::markerScene<int(SceneId::Intro)>);
    }
}

}  // namespace
