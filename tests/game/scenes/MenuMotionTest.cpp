// How the menus' moving parts move: the mode selection's and the achievements screen's arrows
// swing to either side of where they rest, and the carousel turns only on a drag that starts
// beside its cards, never follows the pointer, and takes no click on a side card.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/scenes/GameSelect2.h"
#include "game/scenes/SelectMode.h"
#include "tests/game/scenes/ResultsFixture.h"
#include "tests/game/support/FakeJoystickSystem.h"

namespace {

using g2d::GxNode;
using g2d::GxUserDefault;

class MenuMotionTest : public gametest::ResultsFixture {
protected:
    void SetUp() override {
        ResultsFixture::SetUp();
        if (HasFatalFailure()) return;
        JoystickSystem::install(&pads);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setBoolForKey("isMusicPlaying", true);
        settings->setBoolForKey("commingKeyConfiguration", false);
        settings->setBoolForKey("comeFromMainMenu", false);
    }
    void TearDown() override {
        ResultsFixture::TearDown();
        JoystickSystem::install(nullptr);
    }

    // How an arrow swings: from where it rests as the scene is built, the first way it goes and
    // the farthest it gets to either side, over three seconds.
    struct Swing {
        float first = 0, least = 0, most = 0;
    };
    std::vector<Swing> swings(const std::vector<GxNode*>& arrows) {
        std::vector<float> rest;
        for (GxNode* arrow : arrows) rest.push_back(arrow->getPositionX());
        std::vector<Swing> out(arrows.size());
        for (int frame = 0; frame < 180; frame++) {
            frames(1);
            for (size_t i = 0; i < arrows.size(); i++) {
                const float d = arrows[i]->getPositionX() - rest[i];
                if (out[i].first == 0) out[i].first = d;
                out[i].least = std::min(out[i].least, d);
                out[i].most = std::max(out[i].most, d);
            }
        }
        return out;
    }

    // One touch through the view adapter, with frames between its steps (window points, y up).
    void touch(const char* phase, float x, float y) {
        auto* view = static_cast<g2d::GxEGLView*>(g2d::GxDirector::sharedDirector()->getOpenGLView());
        int ids[1] = {1};
        float xs[1] = {x * view->getScaleX()}, ys[1] = {(kHeight - y) * view->getScaleY()};
        const std::string p = phase;
        if (p == "begin") view->handleTouchesBegin(1, ids, xs, ys);
        if (p == "move") view->handleTouchesMove(1, ids, xs, ys);
        if (p == "end") view->handleTouchesEnd(1, ids, xs, ys);
    }
    static g2d::GxPoint centreOf(GxNode* node) {
        const g2d::GxSize size = node->getContentSize();
        return node->convertToWorldSpace(g2d::GxPoint(size.width / 2, size.height / 2));
    }

    gametest::FakeJoystickSystem pads;
};

TEST_F(MenuMotionTest, ModeSelectionArrowsSwingFiveToEitherSideOutwardsFirst) {
    GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 0);
    AppConfig::getInstance()->setGameId(8);
    // With two pads the controller arrows act too.
    pads.pads = {{"Pad Zero", 2, 0, 8}, {"Pad One", 2, 0, 8}};
    g2d::GxScene* scene = SelectMode::createScene();
    auto* mode = dynamic_cast<SelectMode*>(scene->getChildren()->objectAtIndex(0));
    ASSERT_NE(mode, nullptr);
    run(scene);
    std::vector<GxNode*> arrows = {mode->difficultyArrow(0), mode->difficultyArrow(1)};
    for (int i = 0; i < 4; i++) arrows.push_back(mode->arrow(i));
    const std::vector<Swing> seen = swings(arrows);
    for (size_t i = 0; i < arrows.size(); i++) {
        SCOPED_TRACE(i);
        // Left arrows (the first of each pair) go left first, right arrows right.
        const bool left = i % 2 == 0;
        EXPECT_EQ(seen[i].first < 0, left);
        EXPECT_NEAR(seen[i].least, -5.0f, 0.01f);
        EXPECT_NEAR(seen[i].most, 5.0f, 0.01f);
    }
}

TEST_F(MenuMotionTest, AchievementsArrowsSwingFiveToEitherSide) {
    GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 0);
    relockAchievements();
    for (int i = 0; i < 7; i++) unlockAchievement(i);
    GxUserDefault::sharedUserDefault()->setBoolForKey("isNewHighScore", false);
    g2d::GxScene* scene = AchievementsScreen::createScene();
    auto* screen = dynamic_cast<AchievementsScreen*>(scene->getChildren()->objectAtIndex(0));
    ASSERT_NE(screen, nullptr);
    run(scene);
    const std::vector<Swing> seen = swings({screen->leftArrow(), screen->rightArrow()});
    // The right arrow swings left first, the left one mirrors it.
    EXPECT_GT(seen[0].first, 0);
    EXPECT_LT(seen[1].first, 0);
    for (const Swing& s : seen) {
        EXPECT_NEAR(s.least, -5.0f, 0.01f);
        EXPECT_NEAR(s.most, 5.0f, 0.01f);
    }
}

class CarouselTest : public MenuMotionTest {
protected:
    GameSelect2* start() {
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 3);
        run(GameSelect2::createScene());
        frames(40);  // the cards are shown and touch is on
        select = dynamic_cast<GameSelect2*>(runningScene()->getChildren()->objectAtIndex(0));
        EXPECT_NE(select, nullptr);
        return select;
    }
    std::vector<g2d::GxPoint> positions() {
        std::vector<g2d::GxPoint> at;
        for (int i = 0; i < GameSelect2::kItems; i++) at.push_back(select->item(i)->getPosition());
        return at;
    }
    GameSelect2* select = nullptr;
};

TEST_F(CarouselTest, ADragTurnsOnlyOnReleaseAndNeverFromTheCentreCard) {
    struct Case {
        const char* name;
        bool fromCentre;
        float dx;
        int change;  // of the centred index
    };
    const Case cases[] = {
        {"beside the cards, to the right", false, 150, -1},
        {"beside the cards, to the left", false, -150, 1},
        {"from the centre card, to the right", true, 250, 0},
        {"from the centre card, to the left", true, -250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start(), nullptr);
        const g2d::GxPoint centre = centreOf(select->item(select->selectedIndex()));
        // Beside the cards: below them, above the title bar.
        const g2d::GxPoint from = c.fromCentre ? centre : g2d::GxPoint(centre.x, 105);
        const std::vector<g2d::GxPoint> before = positions();
        touch("begin", from.x, from.y);
        for (int step = 1; step <= 5; step++) {
            touch("move", from.x + c.dx * step / 5, from.y);
            frames(2);
            // The cards stay where they are while the pointer moves.
            const std::vector<g2d::GxPoint> now = positions();
            for (int i = 0; i < GameSelect2::kItems; i++)
                EXPECT_TRUE(now[i].equals(before[i])) << "card " << i << " moved at step " << step;
        }
        touch("end", from.x + c.dx, from.y);
        frames(20);
        EXPECT_EQ(select->selectedIndex(), (3 + c.change + 8) % 8);
        EXPECT_FALSE(requested(SceneId::MainMenu));
    }
}

TEST_F(CarouselTest, AClickOnASideCardDoesNothing) {
    ASSERT_NE(start(), nullptr);
    const int centreIndex = select->selectedIndex();
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        // The nearest side card, at its visible edge beside the centre card.
        GxNode* card = select->item((centreIndex + side + 8) % 8);
        const g2d::GxPoint at = centreOf(card);
        const float edge = centreOf(select->item(centreIndex)).x + side * 170;
        const float x = side < 0 ? std::min(at.x, edge) : std::max(at.x, edge);
        clickAt(x, at.y);
        frames(40);
        EXPECT_EQ(select->selectedIndex(), centreIndex);
        EXPECT_FALSE(select->isRotating());
    }
    EXPECT_EQ(GxUserDefault::sharedUserDefault()->getIntegerForKey("gameTag", -1), 3);
    frames(40);
    EXPECT_NE(dynamic_cast<GameSelect2*>(runningScene()->getChildren()->objectAtIndex(0)), nullptr);
}

}  // namespace
