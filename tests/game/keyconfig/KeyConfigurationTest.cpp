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
#include "game/options/GameOptions2.h"
#include "game/options/KeyConfiguration.h"
#include "game/scenes/AppDelegate.h"
#include "game/services/InputMapping.h"
#include "game/services/JoystickSystem.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/support/TestSupport.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using namespace g2d;

// Tags handed to gametest::sceneMarkedWith; left() finds a node with one of them to tell which
// scene the screen went to.
const int kSelectModeMarker = 6007;
const int kGameOptionsMarker = 6014;

// One instantiation per tag gives a function without arguments whose address setSceneCreator can
// take.
template <int Tag>
g2d::GxScene* markerScene() {
    return gametest::sceneMarkedWith(Tag);
}

// Entry: the rows slide in within 0.6 s, the arrows within 0.625 s.
const int kEntryFrames = 45;
// A device switch: 0.65 s to the rebuild, 0.5 s of fade-in, the rows' slide.
const int kSwitchFrames = 110;
// Leaving takes 0.75 s.
const int kLeaveFrames = 50;

// The rows the screen shows, in order; C, D, Coin and Hd have bindings but no row here, which the
// capture cases about a bit without a row rely on.
const int32_t kRowBits[KeyConfiguration::kRows] = {InputButton::Up, InputButton::Down,  InputButton::Left,
                                                   InputButton::Right, InputButton::A, InputButton::B,
                                                   InputButton::Pause, InputButton::Start};
// Reads from whichever language is loaded, so expected texts follow the language SetUp or a test
// loads.
std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }

// Runs the key configuration with both exits replaced by marked scenes and two fake pads
// installed; start() opens the screen and the helpers click rows, read labels and count sounds.
class KeyConfigurationTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        // Stops before touching the singletons when the harness itself failed to set up.
        if (HasFatalFailure()) return;
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        SceneHelper::setSceneCreator(SceneId::SelectMode, &markerScene<kSelectModeMarker>);
        SceneHelper::setSceneCreator(&GameOptions2::createScene, &markerScene<kGameOptionsMarker>);
        // Two pads, so pad events for devices 0 and 1 reach an open pad while device 5 in the
        // capture cases does not.
        sdl.pads = {{"first pad", 2, 1, 12}, {"second pad", 2, 1, 12}};
        JoystickSystem::install(&sdl);
        // Each test starts from the default bindings of both players unless it is a restart run.
        if (startsFromDefaults) resetBindings();
    }
    void TearDown() override {
        SceneHelper::setSceneCreator(SceneId::SelectMode, nullptr);
        SceneHelper::setSceneCreator(&GameOptions2::createScene, nullptr);
        SceneHarness::TearDown();
        JoystickSystem::install(nullptr);
        // Resetting after the run keeps a changed binding from reaching the next test; the restart
        // runs skip it so the first child's capture stays stored for the second.
        if (startsFromDefaults) resetBindings();
    }
    static void resetBindings() {
        for (int player : {0, 1}) InputMapping::getInstance()->resetToDefaults(player, 0);
    }
    // The scene for a "playerKeyConfigurationManaged" and a "currentController" (-100: unset).
    KeyConfiguration* start(int managed = 1, int controller = 1) {
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        if (managed != -100) settings->setIntegerForKey("playerKeyConfigurationManaged", managed);
        // Any managed value of 2 or more writes the second player's controller key: 3 gives
        // "p2_currentController", 0 or -3 gives "p1_currentController".
        const int player = managed >= 2 ? 2 : 1;
        if (controller != -100)
            settings->setIntegerForKey(("p" + std::to_string(player) + "_currentController").c_str(), controller);
        run(KeyConfiguration::createScene());
        // One frame lets the new scene become the running one before its first child is read.
        frames(1);
        // The screen is the scene's first child; the cast gives null when that child is something
        // else.
        scene = runningScene() ? dynamic_cast<KeyConfiguration*>(runningScene()->getChildren()->objectAtIndex(0))
                               : nullptr;
        EXPECT_NE(scene, nullptr);
        // Waits for the entry slides so that rows and arrows are in place before any click.
        frames(kEntryFrames);
        return scene;
    }
    std::string shown(int32_t bit) { return KeyConfiguration::buttonText(scene->bindingButton(bit)); }
    // Near the button's right end: the right arrow's sway reaches over the stand-in buttons' centres.
    void choose(int32_t bit) {
        g2d::GxNode* button = scene->bindingButton(bit);
        ASSERT_NE(button, nullptr);
        const g2d::GxSize size = button->getContentSize();
        // A point at 0.9 of the width and half the height in the button's own space, taken to
        // world space for the click: a 200 x 40 button gives (180, 20) before conversion.
        const g2d::GxPoint at = button->convertToWorldSpace(g2d::GxPoint(size.width * 0.9f, size.height / 2));
        clickAt(at.x, at.y);
    }
    int code(int player, int32_t kind, int32_t bit) {
        // at() throws when the device kind or bit has no entry, so a missing binding fails the
        // test instead of reading as zero.
        return InputMapping::getInstance()->bindings(player).at(kind).at(bit);
    }
    // True once the screen has been replaced by the scene marked with that tag.
    bool left(int marker) { return findByTag(marker) != nullptr; }
    // Counts the select sounds in the audio log; the tests compare it with the resets clicked or
    // with the single sound of going back.
    int effects() const { return int(std::count(audio.calls.begin(), audio.calls.end(), "effect select_effect.wav")); }

    // Fake pad system whose event queue the tests fill and then watch drain.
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
    // Managed 2 or 3 opens player 2, and 0, -3, 1 or unset player 1; only controller 2 opens the
    // pad view, while 1, 0, 7 or unset give the keyboard. The unset case comes first, before the
    // loop has stored anything.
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
        // Each case rebuilds the screen, so one case's view does not carry into the next.
        ASSERT_NE(start(c.managed, c.controller), nullptr);
        EXPECT_EQ(scene->playerIndex(), c.player);
        EXPECT_EQ(scene->deviceKind(), c.kind);
        ASSERT_NE(scene->deviceLabel(), nullptr);
        EXPECT_EQ(std::string(scene->deviceLabel()->getString()),
                  text(c.kind == InputDeviceKind::Pad ? "gamepad_label" : "keyboard_label"));
        // Every row shows the mapping's own label for that player and device.
        for (int32_t bit : kRowBits)
            EXPECT_EQ(shown(bit), InputMapping::getInstance()->getBindingLabel(c.player, c.kind, bit)) << bit;
        // Default keyboard Up reads as the translated up label for player 1 and "E" for player 2;
        // pad A reads "Button 1" for player 1 and the "Button 9" set above for player 2.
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
    // Taken by value; the two cases differ only in which control is clicked for each switch.
    for (const Case c : {Case{"arrows", true}, Case{"device icon", false}}) {
        SCOPED_TRACE(c.name);
        // The stored controller is 1 and start() is told not to write it, so the check at the end
        // shows whether switching wrote anything.
        GxUserDefault::sharedUserDefault()->setIntegerForKey("p2_currentController", 1);
        ASSERT_NE(start(2, -100), nullptr);
        std::vector<std::string> before;
        for (int32_t bit : kRowBits) before.push_back(shown(bit));
        // The right arrow and the device icon have different node types, hence the cast to the
        // common base.
        click(c.byArrows ? static_cast<g2d::GxNode*>(scene->rightArrow()) : scene->deviceIcon());
        frames(kSwitchFrames);
        EXPECT_EQ(scene->deviceKind(), InputDeviceKind::Pad);
        EXPECT_EQ(std::string(scene->deviceLabel()->getString()), text("gamepad_label"));
        // Player 2's default pad Start reads "Button 3", which shows the pad view is really drawn.
        EXPECT_EQ(shown(InputButton::Start), "Button 3");
        click(c.byArrows ? static_cast<g2d::GxNode*>(scene->leftArrow()) : scene->deviceIcon());
        frames(kSwitchFrames);
        EXPECT_EQ(scene->deviceKind(), InputDeviceKind::Keyboard);
        for (int k = 0; k < KeyConfiguration::kRows; k++) EXPECT_EQ(shown(kRowBits[k]), before[k]);
        // -5 as the fallback tells a removed key apart from the stored 1.
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getIntegerForKey("p2_currentController", -5), 1);
    }
}

// During a switch the menus take no touch until the new device icon has faded in; the keyboard
// stays live (Escape still leaves).
TEST_F(KeyConfigurationTest, MenusRefuseTouchesUntilTheNewIconHasFadedIn) {
    ASSERT_NE(start(1, 1), nullptr);
    choose(InputButton::A);
    // A keyboard capture is open on row A before the switch.
    ASSERT_NE(scene->captureButton(), nullptr);
    // Called directly as the menu callback, with no sender.
    scene->nextController(nullptr);
    EXPECT_EQ(scene->captureButton(), nullptr);  // the switch ends the capture
    frames(65);  // 1.08 s: rebuilt, the rows of A and B in place, the icon still fading in
    ASSERT_EQ(scene->deviceKind(), InputDeviceKind::Pad);
    ASSERT_NE(scene->bindingButton(InputButton::A), nullptr);
    // Clicking a row, the left arrow and reset during the fade must open nothing, switch nothing
    // and play nothing.
    choose(InputButton::A);
    EXPECT_EQ(scene->captureButton(), nullptr);
    click(scene->leftArrow());
    click(scene->resetButton());
    EXPECT_EQ(scene->deviceKind(), InputDeviceKind::Pad);
    EXPECT_EQ(effects(), 0);
    frames(10);  // the icon has faded in
    // Full opacity marks the end of the fade, after which the rows take clicks again.
    EXPECT_EQ(scene->deviceIcon()->getOpacity(), 255);
    choose(InputButton::A);
    EXPECT_EQ(scene->captureButton(), scene->bindingButton(InputButton::A));
    // The pad view's prompt replaces the row's label while it waits.
    EXPECT_EQ(shown(InputButton::A), text("press_a_button_label"));

    // The keyboard is live through a switch.
    scene->nextController(nullptr);
    // Ten frames into a second switch, the menus are still refusing touches, yet Escape must
    // leave.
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
        // Where the screen was entered from decides where back goes; the second flag is cleared so
        // its later value shows what leaving wrote.
        settings->setBoolForKey("commingFromSelectMode", c.fromSelectMode);
        settings->setBoolForKey("commingKeyConfiguration", false);
        audio.calls.clear();
        ASSERT_NE(start(1, 1), nullptr);
        if (c.escape)
            tap(kGxKeyEscape);
        else
            click(scene->backTab());
        // Going back, by key or tab, plays exactly one sound.
        EXPECT_EQ(effects(), 1);
        frames(20);
        // A second Escape while leaving must play nothing more nor start a second leave.
        tap(kGxKeyEscape);  // the keyboard is off while leaving
        frames(kLeaveFrames);
        EXPECT_EQ(effects(), 1);
        EXPECT_TRUE(left(c.fromSelectMode ? kSelectModeMarker : kGameOptionsMarker));
        EXPECT_FALSE(left(c.fromSelectMode ? kGameOptionsMarker : kSelectModeMarker));
        // Leaving clears the entry flag and sets the key-configuration flag only on the way to the
        // mode selection.
        EXPECT_FALSE(settings->getBoolForKey("commingFromSelectMode", true));
        EXPECT_EQ(settings->getBoolForKey("commingKeyConfiguration", false), c.fromSelectMode);
    }
}

// Once back is pressed none of the screen's controls answers while it leaves: the reset button,
// an arrow or a binding row clicked where they were, or a pad button for a capture left open,
// change, store and play nothing.
TEST_F(KeyConfigurationTest, OnceLeavingNoControlAnswers) {
    enum Control { Reset, Arrow, Row, PadPress };
    const struct {
        const char* name;
        Control control;
        int framesLater;  // from back to the click or the press
    } cases[] = {
        {"reset", Reset, 5},
        {"reset once faded", Reset, 35},
        {"arrow", Arrow, 3},
        {"binding row", Row, 2},
        {"pad button for an open capture", PadPress, 5},
    };
    const int32_t K = InputDeviceKind::Keyboard, P = InputDeviceKind::Pad;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetBindings();
        // The pad case opens the pad view (controller 2) so a capture can wait for a pad button.
        const bool pad = c.control == PadPress;
        ASSERT_NE(start(1, pad ? 2 : 1), nullptr);
        // A key binding of the player's own, which a reset would undo; on the pad view a capture
        // left open.
        if (!pad) {
            // W on Up is a change of the player's own, so a reset answering after back would show
            // as Up back at its default.
            choose(InputButton::Up);
            tap(kGxKeyW);
        } else {
            choose(InputButton::A);
        }
        // The keyboard capture ended when W was stored; the pad capture stays open.
        ASSERT_EQ(scene->captureButton(), pad ? scene->bindingButton(InputButton::A) : nullptr);
        // The binding row used is A, both for the row case and as a fallback expression for the
        // pad case, which does not click.
        g2d::GxNode* control = c.control == Reset   ? static_cast<g2d::GxNode*>(scene->resetButton())
                               : c.control == Arrow ? scene->leftArrow()
                                                    : scene->bindingButton(InputButton::A);
        ASSERT_NE(control, nullptr);
        // Near a row's right end, as choose() clicks it.
        const g2d::GxSize size = control->getContentSize();
        // Taken before back is clicked, so the later click lands where the control stood.
        const g2d::GxPoint at = control->convertToWorldSpace(
            g2d::GxPoint(c.control == Row ? size.width * 0.9f : size.width / 2, size.height / 2));
        click(scene->backTab());
        // Back plays its own sound; from here on the count must not rise.
        const int effectsLeaving = effects();
        frames(c.framesLater);
        if (pad) {
            // Player 1's first pad presses button 7, which the open capture would otherwise store
            // on A.
            sdl.queue.push_back(gametest::button(0, 7, true));
            // Two frames so the press is surely taken from the queue.
            frames(2);
        } else {
            clickAt(at.x, at.y);
        }
        EXPECT_EQ(scene->deviceKind(), pad ? P : K);
        EXPECT_EQ(scene->captureButton(), nullptr);
        frames(kLeaveFrames);
        EXPECT_TRUE(left(kGameOptionsMarker));
        EXPECT_EQ(effects(), effectsLeaving);
        // Pad A still has its default and keyboard Up still has W: neither the press nor a reset
        // changed anything.
        if (pad)
            EXPECT_EQ(code(0, P, InputButton::A), InputMapping::getDefaultBindings()[0].at(P).at(InputButton::A));
        else
            EXPECT_EQ(code(0, K, InputButton::Up), int(kGxKeyW));
    }
}

// One step of a capture case.
struct Step {
    // How a capture case acts: clicks and keys go through the harness, the pad kinds through the
    // fake queue, Reset clicks the reset button, and Bind is applied before the screen opens.
    enum Kind { Click, Key, Release, PadButton, PadRelease, Axis, Hat, Reset, Bind } kind;
    int a = 0;  // bit clicked, key, button number; Bind: player
    int b = 0;  // device of a pad event; Bind: kind
    int c = 0;  // Bind: bit
    int d = 0;  // Bind: code
};
// Brace initialisation leaves the other fields at 0.
Step clickRow(int32_t bit) { return {Step::Click, bit}; }
Step key(int code) { return {Step::Key, code}; }
// Device 0 is the first pad unless one is given.
Step padButton(int number, int device = 0) { return {Step::PadButton, number, device}; }
// A binding set before the scene opens.
Step bind(int player, int32_t kind, int32_t bit, int code) { return {Step::Bind, player, kind, bit, code}; }

// A binding expected to differ from the defaults after the case.
struct Binding {
    // 0 for player 1, 1 for player 2, as the mapping counts them.
    int player;
    int32_t kind;
    int32_t bit;
    // The code stored; in these cases -999 on the keyboard and -1 on the pad leave a row reading
    // kNone.
    int code;
};

// One row of the capture table: the player and view to open, the steps, every binding expected to
// differ from the defaults afterwards, the row still capturing, and labels that must be shown.
struct CaptureCase {
    const char* name;
    int managed;  // the player edited, 1 or 2
    int32_t view;
    std::vector<Step> steps;
    std::vector<Binding> changed;
    int32_t capturing;         // the bit still waiting after the steps, 0 for none
    std::vector<std::pair<int32_t, std::string>> labels;  // texts that must be shown
    // Stored as the edited player's joystick id before the screen opens; -1 lets any pad's buttons
    // reach the capture.
    int joystickId = -1;
};

// The label a row shows when its binding was taken by another row.
const char* const kNone = "None";

// The settings of each bit: keyboard and pad (the pad directions have none).
struct BindingSetting {
    // The bit and the names, without the player prefix, of its stored setting on each device; null
    // where the mapping keeps the value without a setting.
    int32_t bit;
    const char* keyboard;
    const char* pad;
};
const BindingSetting kBindingSettings[] = {
    {InputButton::Up, "pad_up_keyboard", nullptr},          {InputButton::Down, "pad_down_keyboard", nullptr},
    {InputButton::Left, "pad_left_keyboard", nullptr},      {InputButton::Right, "pad_right_keyboard", nullptr},
    {InputButton::A, "btn_a_keyboard", "btn_a_pad"},         {InputButton::B, "btn_b_keyboard", "btn_b_pad"},
    {InputButton::C, "btn_c_keyboard", "btn_c_pad"},         {InputButton::D, "btn_d_keyboard", "btn_d_pad"},
    {InputButton::Start, "btn_start_keyboard", "btn_start_pad"}, {InputButton::Coin, "btn_coin_keyboard", "btn_coin_pad"},
    {InputButton::Pause, "btn_pause_keyboard", "btn_pause_pad"}, {InputButton::Hd, "btn_hd_keyboard", "btn_hd_pad"},
};

// Every binding of both players, in the store and in the settings, is the default or the
// change listed.
void expectStored(const std::vector<Binding>& changed) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    InputMapping* mapping = InputMapping::getInstance();
    // Indexed by player: defaults[0] for player 1, defaults[1] for player 2.
    const BindingTable* defaults = InputMapping::getDefaultBindings();
    for (int player : {0, 1})
        for (int32_t kind : {InputDeviceKind::Keyboard, InputDeviceKind::Pad})
            for (const BindingSetting& setting : kBindingSettings) {
                // Starts from the default; a listed change for the same player, kind and bit
                // replaces it, the last one winning.
                int expected = defaults[player].at(kind).at(setting.bit);
                for (const Binding& b : changed)
                    if (b.player == player && b.kind == kind && b.bit == setting.bit) expected = b.code;
                SCOPED_TRACE("player " + std::to_string(player) + " kind " + std::to_string(kind) + " bit " +
                             std::to_string(setting.bit));
                EXPECT_EQ(mapping->bindings(player).at(kind).at(setting.bit), expected);
                const char* suffix = kind == InputDeviceKind::Keyboard ? setting.keyboard : setting.pad;
                // Pad directions have no setting, so only the mapping is checked for them.
                if (!suffix) continue;
                // Player 0 with "btn_a_pad" gives "p1_btn_a_pad".
                const std::string name = "p" + std::to_string(player + 1) + "_" + suffix;
                // -12345 as the fallback makes a missing setting fail instead of matching a
                // default.
                EXPECT_EQ(settings->getIntegerForKey(name.c_str(), -12345), expected) << name;
            }
}

TEST_F(KeyConfigurationTest, CaptureStoresAndShowsTheTableOfCases) {
    const int32_t K = InputDeviceKind::Keyboard, P = InputDeviceKind::Pad;
    using IB = int32_t;
    const IB Up = InputButton::Up, A = InputButton::A, B = InputButton::B, C = InputButton::C,
             Start = InputButton::Start, Coin = InputButton::Coin, Pause = InputButton::Pause;
    const std::string pressKey = text("press_a_key_label"), pressButton = text("press_a_button_label");
    // Each case expects every binding of both players outside changed to keep its default, so a
    // move that touched anything else fails expectStored.
    const std::vector<CaptureCase> cases = {
        // Cancelling and moving the prompt.
        {"Escape cancels a capture", 1, K, {clickRow(A), key(kGxKeyEscape)}, {}, 0, {{A, "Space"}}},
        {"a second click cancels", 1, K, {clickRow(A), clickRow(A)}, {}, 0, {{A, "Space"}}},
        {"another button takes the prompt", 1, K, {clickRow(A), clickRow(B)}, {}, B, {{A, "Space"}, {B, pressKey}}},
        {"the moved prompt captures for its row", 1, K, {clickRow(A), clickRow(B), key(kGxKeyQ)},
         {{0, K, B, kGxKeyQ}}, 0, {{A, "Space"}, {B, "Q"}}},
        {"Escape cancels on the pad view", 1, P, {clickRow(A), key(kGxKeyEscape)}, {}, 0, {{A, "Button 1"}}},
        // Keys.
        {"the bit's own key changes nothing", 1, K, {clickRow(A), key(kGxKeySpace)}, {}, 0, {{A, "Space"}}},
        {"a free key is stored", 1, K, {clickRow(Up), key(kGxKeyW)}, {{0, K, Up, kGxKeyW}}, 0, {{Up, "W"}}},
        {"a key of another row moves; its default is taken", 1, K, {clickRow(A), key(kGxKeyReturn)},
         {{0, K, A, kGxKeyReturn}, {0, K, Start, -999}}, 0, {{A, "Enter"}, {Start, kNone}}},
        {"a key of another row moves; it gets its free default", 1, K,
         {clickRow(Start), key(kGxKeyQ), clickRow(A), key(kGxKeyQ)},
         {{0, K, A, kGxKeyQ}, {0, K, Start, kGxKeyReturn}}, 0, {{A, "Q"}, {Start, "Enter"}}},
        {"the other player's key moves silently; its default is taken", 1, K, {clickRow(A), key(kGxKeyE)},
         {{0, K, A, kGxKeyE}, {1, K, Up, -999}}, 0, {{A, "E"}, {Up, text("gamepad_up_label")}}},
        {"the other player's key moves to its free default", 1, K,
         {bind(1, K, Up, kGxKeyQ), clickRow(A), key(kGxKeyQ)}, {{0, K, A, kGxKeyQ}, {1, K, Up, kGxKeyE}}, 0,
         {{A, "Q"}}},
        {"player 2 takes player 1's key", 2, K, {clickRow(Start), key(kGxKeyReturn)},
         {{1, K, Start, kGxKeyReturn}, {0, K, Start, -999}}, 0, {{Start, "Enter"}}},
        {"a key of a bit without a row moves silently", 1, K, {clickRow(A), key(kGxKeyC)},
         {{0, K, A, kGxKeyC}, {0, K, Coin, -999}}, 0, {{A, "C"}}},
        {"a bit without a row gets its free default", 1, K, {bind(0, K, Coin, kGxKeyX), clickRow(A), key(kGxKeyX)},
         {{0, K, A, kGxKeyX}, {0, K, Coin, kGxKeyC}}, 0, {{A, "X"}}},
        {"the lowest holder of a shared key moves", 1, K, {clickRow(B), key(kGxKeyA)},
         {{0, K, B, kGxKeyA}, {0, K, C, -999}}, 0, {{B, "A"}}},
        {"a key without a name is ignored", 1, K, {clickRow(A), key(kGxKeyEqual)}, {}, A, {{A, pressKey}}},
        {"a release is ignored", 1, K, {clickRow(A), {Step::Release, kGxKeyQ}}, {}, A, {{A, pressKey}}},
        {"a key on the pad view does nothing", 1, P, {clickRow(A), key(kGxKeyQ)}, {}, A, {{A, pressButton}}},
        {"a pad button on the keyboard view does nothing", 1, K, {clickRow(A), padButton(7)}, {}, A,
         {{A, pressKey}}},
        {"a key without a capture does nothing", 1, K, {key(kGxKeyQ)}, {}, 0, {{A, "Space"}}},
        // Pad buttons.
        {"a free pad button is stored", 1, P, {clickRow(Pause), padButton(7)}, {{0, P, Pause, 7}}, 0,
         {{Pause, "Button 7"}}},
        {"player 2's pad", 2, P, {clickRow(A), padButton(7, 1)}, {{1, P, A, 7}}, 0, {{A, "Button 7"}}},
        {"a pad button of another row moves; its default is taken", 1, P, {clickRow(A), padButton(2)},
         {{0, P, A, 2}, {0, P, B, -1}}, 0, {{A, "Button 2"}, {B, kNone}}},
        {"a pad button of another row moves to its free default", 1, P,
         {bind(0, P, B, 9), clickRow(A), padButton(9)}, {{0, P, A, 9}, {0, P, B, 2}}, 0,
         {{A, "Button 9"}, {B, "Button 2"}}},
        {"the other player's pad is never touched", 1, P, {bind(1, P, Start, 7), clickRow(A), padButton(7)},
         {{0, P, A, 7}, {1, P, Start, 7}}, 0, {{A, "Button 7"}, {Start, "Button 3"}}},
        {"stick, hat and release events are dropped", 1, P,
         {clickRow(A), {Step::Axis, 0}, {Step::Hat, 0}, {Step::PadRelease, 7}}, {}, A, {{A, pressButton}}},
        {"joystickID -1 takes any pad", 1, P, {clickRow(A), padButton(7, 1)}, {{0, P, A, 7}}, 0, {{A, "Button 7"}}},
        {"a chosen pad takes only its own buttons", 1, P, {clickRow(A), padButton(7, 0), padButton(8, 1)},
         {{0, P, A, 8}}, 0, {{A, "Button 8"}}, 1},
        {"a chosen pad that is not open blocks the capture", 1, P, {clickRow(A), padButton(7, 0), padButton(8, 5)},
         {}, A, {{A, pressButton}}, 5},
        // Reset.
        {"reset on the keyboard view, Pause row included", 1, K,
         {bind(0, K, Up, kGxKeyW), bind(0, K, A, kGxKeyReturn), bind(0, K, Start, kGxKeySpace),
          bind(0, K, Pause, kGxKeyQ), bind(0, K, B, kGxKeyZ), bind(1, K, B, kGxKeyRightShift), clickRow(B),
          {Step::Reset}},
         // Escape is never bound: Pause keeps its key; player 2's B gets its own default back.
         {{0, K, Pause, kGxKeyQ}, {1, K, B, kGxKeyN}}, 0,
         {{Up, text("gamepad_up_label")},
          {A, "Space"},
          {Start, "Enter"},
          {B, text("key_right_shift_label")},
          {Pause, "Q"}}},
        {"reset on the pad view, directions included", 1, P,
         {bind(0, P, Up, 7), bind(0, P, A, 9), bind(0, P, Pause, 4), bind(1, P, A, 8), clickRow(B), {Step::Reset}},
         {{1, P, A, 8}}, 0, {{Up, text("gamepad_up_label")}, {A, "Button 1"}, {Pause, "Button 0"}, {B, "Button 2"}}},
    };
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the defaults with an empty audio log, so counts and changes
        // belong to the case alone.
        resetBindings();
        audio.calls.clear();
        // Only the edited player's joystick id is written.
        settings->setIntegerForKey(c.managed == 2 ? "p2_joystickID" : "p1_joystickID", c.joystickId);
        for (const Step& s : c.steps)
            if (s.kind == Step::Bind) InputMapping::getInstance()->setBinding(s.a, s.b, s.c, s.d);
        ASSERT_NE(start(c.managed, c.view), nullptr);
        int resets = 0;
        // The other steps are played one per frame, in order; Bind steps are skipped here.
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Click: choose(s.a); break;
            case Step::Key: tap(s.a); break;
            case Step::Release: release(s.a); break;
            case Step::PadButton: sdl.queue.push_back(gametest::button(s.b, s.a, true)); break;
            case Step::PadRelease: sdl.queue.push_back(gametest::button(s.b, s.a, false)); break;
            case Step::Axis: sdl.queue.push_back(gametest::axis(s.b, 0, -32000)); break;
            case Step::Hat: sdl.queue.push_back(gametest::hat(s.b, 0, SDL_HAT_UP)); break;
            // Each reset plays one sound, which the count at the end must match exactly.
            case Step::Reset: click(scene->resetButton()), resets++; break;
            case Step::Bind: break;
            }
            frames(1);
        }
        // Two more frames so a pad event pushed by the last step is handled.
        frames(2);
        // Every pad event was taken, whether used or dropped.
        EXPECT_TRUE(sdl.queue.empty());
        expectStored(c.changed);
        const int player = c.managed == 2 ? 1 : 0;
        for (int32_t bit : kRowBits) {
            // The capturing row shows the prompt of its view; every other row shows the mapping's
            // current label.
            const std::string expected = bit == c.capturing
                                             ? (c.view == P ? pressButton : pressKey)
                                             : InputMapping::getInstance()->getBindingLabel(player, c.view, bit);
            EXPECT_EQ(shown(bit), expected) << "row " << bit;
        }
        for (const auto& label : c.labels) EXPECT_EQ(shown(label.first), label.second) << "row " << label.first;
        // The capture is open on the expected row, or on none when capturing is 0.
        EXPECT_EQ(scene->captureButton(), c.capturing ? scene->bindingButton(c.capturing) : nullptr);
        EXPECT_EQ(effects(), resets);
        // No step left the screen.
        EXPECT_EQ(runningScene()->getChildren()->objectAtIndex(0), scene);  // still here
    }
}

// The capture acts on one joystick event per tick and leaves every other event to the shell; the
// stick, hat and release events behind it, which it could never use, do not pile up.
TEST_F(KeyConfigurationTest, PadCaptureTakesOneJoystickEventPerTickAndNothingElse) {
    ASSERT_NE(start(1, 2), nullptr);
    choose(InputButton::A);
    SDL_Event window{};
    window.type = SDL_VIDEORESIZE;
    sdl.queue.push_back(window);
    // 205 events in all behind a window event: 200 stick moves, two presses with a hat and a
    // release between them.
    for (int i = 0; i < 200; i++) sdl.queue.push_back(gametest::axis(0, 1, i * 100));
    sdl.queue.push_back(gametest::button(0, 7, true));
    sdl.queue.push_back(gametest::hat(0, 0, SDL_HAT_UP));
    sdl.queue.push_back(gametest::button(0, 7, false));
    sdl.queue.push_back(gametest::button(0, 9, true));
    frames(1);
    // A stick event was taken; the two presses wait.
    ASSERT_EQ(sdl.queue.size(), 3u);
    EXPECT_EQ(sdl.queue[1].type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(sdl.queue[2].type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(scene->captureButton(), scene->bindingButton(InputButton::A));
    frames(1);
    // The second tick takes the press of button 7 and stores it on A.
    EXPECT_EQ(InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Pad).at(InputButton::A), 7);
    EXPECT_EQ(sdl.queue.size(), 2u);
    frames(1);
    // The second press came after the capture ended: it is taken and changes nothing.
    EXPECT_EQ(InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Pad).at(InputButton::A), 7);
    ASSERT_EQ(sdl.queue.size(), 1u);
    // Only the window event is left, untouched by the capture.
    EXPECT_EQ(sdl.queue.front().type, SDL_VIDEORESIZE);
}

// Labels made after a language change use the new language's menu font.
TEST_F(KeyConfigurationTest, CapturedLabelsUseTheCurrentMenuFont) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // Language 1 and language 3, so the font is checked after a real language change.
    for (int language : {1, 3}) {
        SCOPED_TRACE(language);
        settings->setIntegerForKey("language", language);
        StringsLoader::getInstance()->loadLanguage(language);
        ASSERT_NE(start(1, 1), nullptr);
        choose(InputButton::A);
        tap(kGxKeyQ);
        auto* label =
            dynamic_cast<g2d::GxLabelTTF*>(scene->bindingButton(InputButton::A)->getChildByTag(KeyConfiguration::kLabelTag));
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->getFontName(), SceneHelper::getMenuFontName());
    }
}

TEST_F(KeyConfigurationTest, TheSceneIsBuiltByItsOwnFunctionNotByTheFactory) {
    // Fills the scene factory so the lookup below meets the real table.
    AppDelegate::registerScenes();
    // The factory's ids are the scene helper's table; 13 is none of them.
    SceneHelper helper;
    vytest::StdoutCapture out;
    EXPECT_EQ(helper.createScene(static_cast<SceneId>(13)), nullptr);
    // An unknown id returns null and prints this line.
    EXPECT_EQ(out.take(), "Cannot create requested scene id=13\n");
    g2d::GxScene* built = SceneHelper::createOwnScene(&KeyConfiguration::createScene);
    ASSERT_NE(built, nullptr);
    // The built scene holds the screen as its only child.
    ASSERT_EQ(built->getChildren()->count(), 1u);
    EXPECT_NE(dynamic_cast<KeyConfiguration*>(built->getChildren()->objectAtIndex(0)), nullptr);
}

// Two processes on the same folders: a binding captured in the first is there in the second.
class KeyConfigurationRestart : public KeyConfigurationTest {
protected:
    // The flag set in the constructor is read in SetUp, so the first run keeps the stored bindings
    // instead of resetting them.
    KeyConfigurationRestart() { startsFromDefaults = false; }
};

// Disabled so it runs only when a child process names it.
TEST_F(KeyConfigurationRestart, DISABLED_FirstRunCapturesAKey) {
    ASSERT_NE(start(2, 1), nullptr);
    choose(InputButton::Start);
    tap(kGxKeyQ);
    ASSERT_EQ(shown(InputButton::Start), "Q");
}

// Reads the binding stored by the first child before opening the screen, then checks the label
// shows it.
TEST_F(KeyConfigurationRestart, DISABLED_SecondRunShowsIt) {
    EXPECT_EQ(InputMapping::getInstance()->bindings(1).at(InputDeviceKind::Keyboard).at(InputButton::Start), kGxKeyQ);
    ASSERT_NE(start(2, 1), nullptr);
    EXPECT_EQ(shown(InputButton::Start), "Q");
}

TEST(KeyConfigurationRestartCheck, ACapturedBindingSurvivesARestart) {
    // The children share a settings folder of their own, out of this process's store.
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    // A folder per process under the current one, for example ".../restart-4242", so the
    // children's settings stay apart from this process's store.
    const std::string folder = saved + "/restart-" + std::to_string(getpid());
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // The children run one after the other; the second starts only after the first has stored its
    // capture.
    const int first = vytest::runOwnTestInChild("KeyConfigurationRestart.DISABLED_FirstRunCapturesAKey");
    const int second = vytest::runOwnTestInChild("KeyConfigurationRestart.DISABLED_SecondRunShowsIt");
    // Restored before the expectations, so this process goes on with its own settings folder.
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    // An exit status of 0 means the child's named test passed.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

}  // namespace
