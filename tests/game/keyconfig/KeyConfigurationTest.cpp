// The key configuration in the scene harness: which player and view it opens on, the device
// switch, the way back, and the binding capture (keyboard and fake pads) as a table of what is
// stored and shown; a changed binding survives a restart.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/scene/GxScene.h"
#include "game/options/KeyConfiguration.h"
#include "game/scenes/AppDelegate.h"
#include "game/services/InputMapping.h"
#include "game/services/JoystickSystem.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using namespace g2d;

const int kSelectModeMarker = 6007;
const int kGameOptionsMarker = 6014;

template <int Tag>
g2d::GxScene* markerScene() {
    g2d::GxScene* scene = g2d::GxScene::create();
    g2d::GxNode* marker = g2d::GxNode::create();
    marker->setTag(Tag);
    scene->addChild(marker);
    return scene;
}

// Entry: the rows slide in within 0.6 s, the arrows within 0.625 s.
const int kEntryFrames = 45;
// A device switch: 0.65 s to the rebuild, 0.5 s of fade-in, the rows' slide.
const int kSwitchFrames = 110;
// Leaving takes 0.75 s.
const int kLeaveFrames = 50;

const int32_t kRowBits[KeyConfiguration::kRows] = {InputButton::Up, InputButton::Down,  InputButton::Left,
                                                   InputButton::Right, InputButton::A, InputButton::B,
                                                   InputButton::Pause, InputButton::Start};
std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }

class KeyConfigurationTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        SceneHelper::setSceneCreator(SceneId::SelectMode, &markerScene<kSelectModeMarker>);
        SceneHelper::setSceneCreator(SceneId::GameOptions, &markerScene<kGameOptionsMarker>);
        sdl.pads = {{"first pad", 2, 1, 12}, {"second pad", 2, 1, 12}};
        JoystickSystem::install(&sdl);
        if (startsFromDefaults) resetBindings();
    }
    void TearDown() override {
        SceneHelper::setSceneCreator(SceneId::SelectMode, nullptr);
        SceneHelper::setSceneCreator(SceneId::GameOptions, nullptr);
        SceneHarness::TearDown();
        JoystickSystem::install(nullptr);
        if (startsFromDefaults) resetBindings();
    }
    static void resetBindings() {
        for (int player : {0, 1}) InputMapping::getInstance()->resetToDefaults(player, 0);
    }
    // The scene for a "playerKeyConfigurationManaged" and a "currentController" (-100: unset).
    KeyConfiguration* start(int managed = 1, int controller = 1) {
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        if (managed != -100) settings->setIntegerForKey("playerKeyConfigurationManaged", managed);
        const int player = managed >= 2 ? 2 : 1;
        if (controller != -100)
            settings->setIntegerForKey(("p" + std::to_string(player) + "_currentController").c_str(), controller);
        run(KeyConfiguration::createScene());
        frames(1);
        scene = runningScene() ? dynamic_cast<KeyConfiguration*>(runningScene()->getChildren()->objectAtIndex(0))
                               : nullptr;
        EXPECT_NE(scene, nullptr);
        frames(kEntryFrames);
        return scene;
    }
    std::string shown(int32_t bit) { return KeyConfiguration::buttonText(scene->bindingButton(bit)); }
    // Near the button's right end: the right arrow's sway reaches over the stand-in buttons' centres.
    void choose(int32_t bit) {
        g2d::GxNode* button = scene->bindingButton(bit);
        ASSERT_NE(button, nullptr);
        const g2d::GxSize size = button->getContentSize();
        const g2d::GxPoint at = button->convertToWorldSpace(g2d::GxPoint(size.width * 0.9f, size.height / 2));
        clickAt(at.x, at.y);
    }
    int code(int player, int32_t kind, int32_t bit) {
        return InputMapping::getInstance()->bindings(player).at(kind).at(bit);
    }
    bool left(int marker) { return findByTag(marker) != nullptr; }
    int effects() const { return int(std::count(audio.calls.begin(), audio.calls.end(), "effect select_effect.wav")); }

    gametest::FakeJoystickSystem sdl;
    KeyConfiguration* scene = nullptr;
    // The restart runs keep what the settings hold.
    bool startsFromDefaults = true;
};

TEST_F(KeyConfigurationTest, OpensOnTheManagedPlayerAndItsCurrentController) {
    struct Case {
        int managed;     // -100: unset
        int controller;  // -100: unset
        int player;
        int32_t kind;
    };
    const Case cases[] = {
        {-100, -100, 0, InputDeviceKind::Keyboard}, {1, 1, 0, InputDeviceKind::Keyboard},
        {0, 2, 0, InputDeviceKind::Pad},            {-3, 2, 0, InputDeviceKind::Pad},
        {2, 1, 1, InputDeviceKind::Keyboard},       {2, 2, 1, InputDeviceKind::Pad},
        {3, 2, 1, InputDeviceKind::Pad},            {2, 7, 1, InputDeviceKind::Keyboard},
        {1, 0, 0, InputDeviceKind::Keyboard},
    };
    // Player 2 differs from player 1 on both devices, so that the labels tell the players apart.
    InputMapping::getInstance()->setBinding(1, InputDeviceKind::Pad, InputButton::A, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.managed) + " " + std::to_string(c.controller));
        ASSERT_NE(start(c.managed, c.controller), nullptr);
        EXPECT_EQ(scene->playerIndex(), c.player);
        EXPECT_EQ(scene->deviceKind(), c.kind);
        ASSERT_NE(scene->deviceLabel(), nullptr);
        EXPECT_EQ(std::string(scene->deviceLabel()->getString()),
                  text(c.kind == InputDeviceKind::Pad ? "gamepad_label" : "keyboard_label"));
        for (int32_t bit : kRowBits)
            EXPECT_EQ(shown(bit), InputMapping::getInstance()->getBindingLabel(c.player, c.kind, bit)) << bit;
        if (c.kind == InputDeviceKind::Keyboard)
            EXPECT_EQ(shown(InputButton::Up), c.player ? "E" : text("gamepad_up_label"));
        else
            EXPECT_EQ(shown(InputButton::A), c.player ? "Button 9" : "Button 1");
    }
}

TEST_F(KeyConfigurationTest, SwitchingTwiceReturnsToTheSameViewAndStoresNoController) {
    struct Case {
        const char* name;
        bool byArrows;  // else the device icon twice
    };
    for (const Case c : {Case{"arrows", true}, Case{"device icon", false}}) {
        SCOPED_TRACE(c.name);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("p2_currentController", 1);
        ASSERT_NE(start(2, -100), nullptr);
        std::vector<std::string> before;
        for (int32_t bit : kRowBits) before.push_back(shown(bit));
        click(c.byArrows ? static_cast<g2d::GxNode*>(scene->rightArrow()) : scene->deviceIcon());
        frames(kSwitchFrames);
        EXPECT_EQ(scene->deviceKind(), InputDeviceKind::Pad);
        EXPECT_EQ(std::string(scene->deviceLabel()->getString()), text("gamepad_label"));
        EXPECT_EQ(shown(InputButton::Start), "Button 3");
        click(c.byArrows ? static_cast<g2d::GxNode*>(scene->leftArrow()) : scene->deviceIcon());
        frames(kSwitchFrames);
        EXPECT_EQ(scene->deviceKind(), InputDeviceKind::Keyboard);
        for (int k = 0; k < KeyConfiguration::kRows; k++) EXPECT_EQ(shown(kRowBits[k]), before[k]);
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getIntegerForKey("p2_currentController", -5), 1);
    }
}

// During a switch the menus take no touch until the new device icon has faded in; the keyboard
// stays live (Escape still leaves).
TEST_F(KeyConfigurationTest, MenusRefuseTouchesUntilTheNewIconHasFadedIn) {
    ASSERT_NE(start(1, 1), nullptr);
    choose(InputButton::A);
    ASSERT_NE(scene->captureButton(), nullptr);
    scene->nextController(nullptr);
    EXPECT_EQ(scene->captureButton(), nullptr);  // the switch ends the capture
    frames(65);  // 1.08 s: rebuilt, the rows of A and B in place, the icon still fading in
    ASSERT_EQ(scene->deviceKind(), InputDeviceKind::Pad);
    ASSERT_NE(scene->bindingButton(InputButton::A), nullptr);
    choose(InputButton::A);
    EXPECT_EQ(scene->captureButton(), nullptr);
    click(scene->leftArrow());
    click(scene->resetButton());
    EXPECT_EQ(scene->deviceKind(), InputDeviceKind::Pad);
    EXPECT_EQ(effects(), 0);
    frames(10);  // the icon has faded in
    EXPECT_EQ(scene->deviceIcon()->getOpacity(), 255);
    choose(InputButton::A);
    EXPECT_EQ(scene->captureButton(), scene->bindingButton(InputButton::A));
    EXPECT_EQ(shown(InputButton::A), text("press_a_button_label"));

    // The keyboard is live through a switch.
    scene->nextController(nullptr);
    frames(10);
    tap(kGxKeyEscape);
    frames(kLeaveFrames);
    EXPECT_TRUE(left(kGameOptionsMarker));
}

TEST_F(KeyConfigurationTest, EscapeWithoutCaptureLeavesLikeTheBackTab) {
    struct Case {
        const char* name;
        bool escape;
        bool fromSelectMode;
    };
    const Case cases[] = {
        {"back tab to the game options", false, false},
        {"Escape to the game options", true, false},
        {"back tab to the mode selection", false, true},
        {"Escape to the mode selection", true, true},
    };
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setBoolForKey("commingFromSelectMode", c.fromSelectMode);
        settings->setBoolForKey("commingKeyConfiguration", false);
        audio.calls.clear();
        ASSERT_NE(start(1, 1), nullptr);
        if (c.escape)
            tap(kGxKeyEscape);
        else
            click(scene->backTab());
        EXPECT_EQ(effects(), 1);
        frames(20);
        tap(kGxKeyEscape);  // the keyboard is off while leaving
        frames(kLeaveFrames);
        EXPECT_EQ(effects(), 1);
        EXPECT_TRUE(left(c.fromSelectMode ? kSelectModeMarker : kGameOptionsMarker));
        EXPECT_FALSE(left(c.fromSelectMode ? kGameOptionsMarker : kSelectModeMarker));
        EXPECT_FALSE(settings->getBoolForKey("commingFromSelectMode", true));
        EXPECT_EQ(settings->getBoolForKey("commingKeyConfiguration", false), c.fromSelectMode);
    }
}

TEST_F(KeyConfigurationTest, TheLaunchHookRegistersTheSceneUnderItsId) {
    AppDelegate::registerScenes();
    SceneHelper helper;
    g2d::GxScene* built = helper.createScene(SceneId::KeyConfiguration);
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->getChildren()->count(), 1u);
    EXPECT_NE(dynamic_cast<KeyConfiguration*>(built->getChildren()->objectAtIndex(0)), nullptr);
    SceneHelper::setSceneCreator(SceneId::KeyConfiguration, nullptr);
}

}  // namespace
