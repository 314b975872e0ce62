// The menu backdrop in the scene harness: a small menu scene built from the blocks, drawn on the
// stand-in pictures, with its music rule and its leave sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/GxCallFunc.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "game/scenes/BoardFactory.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "game/services/ZelGxLayer.h"
#include "tests/game/support/SceneHarness.h"
#include "tests/tools/standin-resources/StandinPictures.h"

namespace {

using namespace g2d;

uint32_t colourOf(const char* name, const char* suffix = "") {
    for (int i = 0; i < standin::kPictureCount; i++)
        if (std::string(standin::kPictures[i].name) == name && std::string(standin::kPictures[i].suffix) == suffix)
            return standin::pictureColour(i);
    return 0;
}

std::array<uint8_t, 4> rgba(uint32_t colour) {
    return {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
}

enum { kBarTag = 1, kBackTag = 2 };

// A menu scene as the menu Parts build one: background, clouds, a bar with its label, a corner
// back button, the music rule, and a leave sequence that ends in the next scene.
class TestMenu : public ZelGxLayer {
public:
    static GxScene* createScene(std::vector<std::string>* log) {
        TestMenu* layer = new TestMenu(log);
        layer->init();
        layer->autorelease();
        GxScene* scene = GxScene::create();
        scene->addChild(layer);
        return scene;
    }
    explicit TestMenu(std::vector<std::string>* log) : log_(log) {}

    bool init() override {
        if (!ZelGxLayer::init()) return false;
        setTouchEnabled(true);
        background = MenuBackdrop::addBackground(this, helper, 1);
        size = MenuBackdrop::unscaledSize(background);
        for (int i = 0; i < 2; i++) {
            clouds[i] = MenuBackdrop::createCloud(helper, size);
            background->addChild(clouds[i], 2);
        }
        MenuBackdrop::startCloudDrift(clouds[0], clouds[1], size, this, callfuncN_selector(TestMenu::loopCloud));
        bar = MenuBackdrop::createBar(helper, size.width, this, menu_selector(TestMenu::chosen));
        bar->setTag(kBarTag);
        bar->setPosition(GxPoint(0, size.height / 4));
        GxLabelTTF* label = MenuBackdrop::createLabel(helper, "play_button", bar->getContentSize());
        label->setPosition(GxPoint(size.width / 2, size.height / 4));
        background->addChild(label, 11);
        back = MenuBackdrop::createCornerButton(helper, "back_button", true, size.width, 11 * size.height / 12, this,
                                                menu_selector(TestMenu::chosen));
        back->setTag(kBackTag);
        back->runAction(MenuBackdrop::cornerEntry(back, true));
        menu = GxMenu::create(bar, back, nullptr);
        menu->setPosition(GxPoint(0, 0));
        background->addChild(menu, 10);
        MenuBackdrop::startMenuMusic();
        return true;
    }
    void loopCloud(GxNode* cloud) {
        log_->push_back("loopCloud");
        MenuBackdrop::loopCloud(cloud, size);
    }
    void chosen(GxObject* item) { log_->push_back(item == bar ? "bar" : "back"); }
    void keyBackClicked() override { log_->push_back("keyBack"); }
    // Leaving: input off, exit movement, and in the last exit action's callback the next scene.
    void leave(GxScene* nextScene) {
        next = nextScene;
        next->retain();
        MenuBackdrop::disableInput(this);
        menu->setTouchEnabled(false);
        back->runAction(MenuBackdrop::cornerExit(back, true));
        MenuBackdrop::fadeOutCloud(clouds[0]);
        clouds[1]->runAction(GxSequence::create(GxFadeOut::create(MenuBackdrop::kCloudFadeSeconds),
                                                GxCallFunc::create(this, callfunc_selector(TestMenu::goOn)), nullptr));
    }
    void goOn() {
        log_->push_back("goOn");
        MenuBackdrop::replaceScene(this, next);
        next->release();
    }

    SceneHelper helper;
    GxSprite* background = nullptr;
    GxSize size;
    GxSprite* clouds[2] = {};
    GxMenuItemSprite* bar = nullptr;
    GxMenuItemSprite* back = nullptr;
    GxMenu* menu = nullptr;
    GxScene* next = nullptr;

private:
    std::vector<std::string>* log_;
};

class MenuBackdropTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        GxUserDefault::sharedUserDefault()->setBoolForKey("isMusicPlaying", false);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        run(TestMenu::createScene(&log));
        frames(1);
        menu = static_cast<TestMenu*>(runningScene()->getChildren()->objectAtIndex(0));
    }
    std::vector<std::string> log;
    TestMenu* menu = nullptr;
};

TEST_F(MenuBackdropTest, BarsSpanTheBackgroundAndCloudsCoverIt) {
    ASSERT_NE(menu->background, nullptr);
    EXPECT_FLOAT_EQ(menu->size.width, 1272.0f);
    for (GxNode* node : {menu->bar->getNormalImage(), menu->bar->getSelectedImage()}) {
        auto* picture = static_cast<GxSprite*>(node);
        ASSERT_NE(picture, nullptr);
        EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);  // 75 pixels high, shown 75
        EXPECT_FLOAT_EQ(picture->displayFrame()->getRect().size.width, menu->size.width / picture->getScale());
        EXPECT_FLOAT_EQ(picture->getBoundingBox().size.width, menu->size.width);
    }
    EXPECT_FLOAT_EQ(menu->bar->getContentSize().width, menu->size.width);
    EXPECT_FLOAT_EQ(menu->bar->getContentSize().height, 75.0f);
    // The cloud (512 x 256) is scaled by the larger ratio: it covers both sides.
    EXPECT_FLOAT_EQ(menu->clouds[0]->getScale(), 800.0f / 256.0f);
    EXPECT_GE(menu->clouds[0]->getBoundingBox().size.width, menu->size.width);
    EXPECT_GE(menu->clouds[0]->getBoundingBox().size.height, menu->size.height);
    // On screen: the strip at both ends of the window, the background above it, and the label.
    const int barY = 800 / 4;
    EXPECT_EQ(pixel(2, barY - 20), rgba(colourOf("slide")));
    EXPECT_EQ(pixel(1277, barY + 20), rgba(colourOf("slide")));
    EXPECT_EQ(pixel(640, 500), rgba(colourOf("menu_ppal", "_16_10")));
    EXPECT_NE(findByText(StringsLoader::getInstance()->getText("play_button")), nullptr);
}

TEST_F(MenuBackdropTest, CornerButtonSlidesInAndCloudsDrift) {
    // Mirrored at the left edge, one width outside the window, then in by its width.
    EXPECT_FLOAT_EQ(menu->back->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(MenuBackdrop::unscaledSize(menu->back).width, 200.0f);
    EXPECT_FLOAT_EQ(menu->back->getPosition().x, -200.0f);
    frames(10);  // past the 0.125 s entry: it spans 0 to 200
    EXPECT_FLOAT_EQ(menu->back->getPosition().x, 0.0f);
    // The back button's picture is at the window's top left corner.
    EXPECT_EQ(pixel(5, 11 * 800 / 12), rgba(colourOf("mini_slide")));
    click(menu->back);
    EXPECT_EQ(log, (std::vector<std::string>{"back"}));
    // Cloud 1 ends its first run in the scene's callback after 40.5 s, at (-W, H/2); cloud 2
    // started at (-w, H/2) and loops for ever.
    EXPECT_FLOAT_EQ(menu->clouds[1]->getPosition().y, 400.0f);
    stall(40.0);
    EXPECT_EQ(log.size(), 1u);
    frames(40);
    EXPECT_EQ(log.back(), "loopCloud");
    EXPECT_LE(menu->clouds[0]->getPosition().x, 0.0f);
}

// A corner button is made from its text key alone: the localised text fitted to the button's own
// picture, centred on it and mirrored with it; a button without its picture is its label.
TEST_F(MenuBackdropTest, ACornerButtonCarriesItsKeysTextFittedToItsPicture) {
    const struct {
        const char* what;
        const char* key;  // null: the text is taken as it is
        std::string text;
        bool leftEdge;
        const char* image;
    } cases[] = {
        {"back, left", "back_button", "", true, "mini_slide"},
        {"quit, right", "quit_game_button", "", false, "mini_slide"},
        {"a text not looked up", nullptr, "GAME CENTER ", true, "mini_slide"},
        {"no picture", "social_button", "", false, "no_corner_picture"},
    };
    const float W = menu->size.width;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.key ? StringsLoader::getInstance()->getText(c.key) : c.text;
        GxMenuItemSprite* button =
            c.key ? MenuBackdrop::createCornerButton(menu->helper, c.key, c.leftEdge, W, 100, menu,
                                                     menu_selector(TestMenu::chosen), c.image)
                  : MenuBackdrop::createCornerTextButton(menu->helper, c.text, c.leftEdge, W, 100, menu,
                                                         menu_selector(TestMenu::chosen), c.image);
        ASSERT_NE(button, nullptr);
        GxLabelTTF* label = MenuBackdrop::cornerLabel(button);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::string(label->getString()), text);
        const GxSize own = MenuBackdrop::unscaledSize(button);
        const bool hasPicture = button->getNormalImage() != nullptr;
        EXPECT_EQ(hasPicture, std::string(c.image) == "mini_slide");
        // Fitted as a label of that text fitted to the picture; without it, at the label size.
        GxLabelTTF* expected = MenuBackdrop::createTextLabel(
            menu->helper, text, hasPicture ? MenuBackdrop::unscaledSize(button->getNormalImage()) : GxSize());
        EXPECT_FLOAT_EQ(label->getFontSize(), expected->getFontSize());
        if (hasPicture) {
            EXPECT_LE(label->getContentSize().width, 0.85f * own.width);
        } else {
            EXPECT_FLOAT_EQ(own.width, label->getContentSize().width);
            EXPECT_FLOAT_EQ(own.height, label->getContentSize().height);
        }
        EXPECT_FLOAT_EQ(label->getPosition().x, own.width / 2);
        EXPECT_FLOAT_EQ(label->getPosition().y, own.height / 2);
        EXPECT_EQ(label->getScaleX() < 0, c.leftEdge);
        EXPECT_EQ(button->getScaleX() < 0, c.leftEdge);
        EXPECT_FLOAT_EQ(button->getPosition().x, c.leftEdge ? -own.width : W + own.width);
        EXPECT_FLOAT_EQ(button->getPosition().y, 100.0f);
    }
}

TEST_F(MenuBackdropTest, ASecondMenuSceneDoesNotRestartTheMusic) {
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"play menu.wav loop"}));
    EXPECT_TRUE(GxUserDefault::sharedUserDefault()->getBoolForKey("isMusicPlaying", false));
    run(TestMenu::createScene(&log));
    frames(2);
    EXPECT_EQ(audio.calls.size(), 1u);
}

TEST_F(MenuBackdropTest, LeavingTurnsInputOffAndReplacesTheSceneAfterTheExitMovement) {
    frames(10);
    GxScene* first = runningScene();
    std::vector<std::string> nextLog;
    menu->leave(TestMenu::createScene(&nextLog));
    EXPECT_FALSE(menu->isKeyboardEnabled());
    EXPECT_FALSE(menu->isTouchEnabled());
    EXPECT_FALSE(menu->isKeypadEnabled());
    tap(kGxKeyEscape);
    click(menu->back);
    EXPECT_TRUE(log.empty());
    frames(20);  // 0.33 s: the button is out, the clouds still fading
    EXPECT_FLOAT_EQ(menu->back->getPosition().x, -200.0f);
    EXPECT_EQ(runningScene(), first);
    frames(12);  // past 0.5 s: the callback ran; the next scene shows from the next frame
    EXPECT_EQ(log, (std::vector<std::string>{"goOn"}));
    frames(1);
    EXPECT_NE(runningScene(), first);
    tap(kGxKeyEscape);
    EXPECT_EQ(nextLog, (std::vector<std::string>{"keyBack"}));
}

}  // namespace

namespace {

// The harness's own services that the tests above do not reach.
TEST_F(MenuBackdropTest, HarnessFindsNodesAndHandsOutFakeBoards) {
    EXPECT_EQ(findByTag(kBarTag), menu->bar);
    EXPECT_EQ(findByText("no such text"), nullptr);
    EmulatorBase* board = createBoard(2);
    EXPECT_EQ(board, lastBoard);
    EXPECT_EQ(boardsMade, 1);
    EXPECT_EQ(lastBoardTag, 2);
    clickAt(640, 800 / 4);  // the bar's middle
    EXPECT_EQ(log, (std::vector<std::string>{"bar"}));
}

}  // namespace
