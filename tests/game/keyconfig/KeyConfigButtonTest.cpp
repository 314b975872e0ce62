// The layout-item outline of KeyConfigButton, drawn in the scene harness.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/options/KeyConfigButton.h"
#include "game/services/ControlsLayout.h"
#include "game/services/SceneHelper.h"
#include "tests/game/support/SceneHarness.h"

namespace {

class KeyConfigButtonTest : public gametest::SceneHarness {};

TEST_F(KeyConfigButtonTest, AHighlightedButtonOutlinesItsItemAtItsOrigin) {
    LayoutItem item;
    item.dstRect = {100, 100, 200, 100};  // 200 x 100 points
    for (bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted);
        SceneHelper helper;
        g2d::GxSprite* picture = helper.createMenuSprite("blue_button");  // 320 x 80
        ASSERT_NE(picture, nullptr);
        auto* button = new KeyConfigButton(&item);
        ASSERT_TRUE(button->initWithTexture(picture->getTexture()));
        button->autorelease();
        EXPECT_FALSE(button->isHighlighted());
        button->setHighlighted(highlighted);
        button->setAnchorPoint(g2d::GxPoint(0, 0));
        button->setPosition(g2d::GxPoint(400, 300));
        g2d::GxScene* scene = g2d::GxScene::create();
        scene->addChild(button);
        run(scene);
        frames(2);
        // The outline's top edge runs 100 points above the origin, over nothing but the clear
        // colour: the picture is 80 points high.
        // The brightest blue of a column of pixels (a line may fall on either neighbouring row).
        auto blueAround = [&](int x, int y0, int y1) {
            int best = 0;
            for (int y = y0; y <= y1; y++) best = std::max(best, int(pixel(x, y)[2]));
            return best;
        };
        const int top = blueAround(500, 398, 402);
        const int aboveThePicture = blueAround(500, 388, 392);
        EXPECT_LT(aboveThePicture, 40);
        if (highlighted)
            EXPECT_GT(top, 100);
        else
            EXPECT_LT(top, 40);
    }
}

}  // namespace
