// The controller choice of the mode selection with fake gamepads: the arrows' cycle through the
// keyboard and the free pads, the arrows of a player left without a free pad, pad names, the
// one-player mode and the way to the key configuration.
#include <gtest/gtest.h>

#include <string>

#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "game/scenes/SelectMode.h"
#include "tests/game/scenes/SetupSceneTest.h"

namespace {

class ControllerChoiceTest : public gametest::SetupSceneTest {
protected:
    // Two players, back from the key configuration with player 1 on the pad stored.
    SelectMode* startTwoPlayers(int player1Pad) {
        settings()->setBoolForKey("commingKeyConfiguration", true);
        settings()->setIntegerForKey("nb_simultaneous_players", 2);
        settings()->setIntegerForKey("p1_joystickID", player1Pad);
        settings()->setIntegerForKey("p2_joystickID", -1);
        settings()->setIntegerForKey("gameTag", 0);
        run(SelectMode::createScene());
        frames(settleFrames);
        mode = runningLayer<SelectMode>();
        EXPECT_NE(mode, nullptr);
        return mode;
    }
    int stored(int player) { return settings()->getIntegerForKey(("p" + std::to_string(player) + "_joystickID").c_str(), -9); }
    std::string shown(int player) { return mode->controllerLabel(player)->getString(); }
    // Player 1's left and right arrows are 0 and 1, player 2's 2 and 3.
    void press(int arrow) {
        click(mode->arrow(arrow));
        frames(10);
    }
    void expectArrows(int player, bool shownAndEnabled) {
        for (int side = 0; side < 2; side++) {
            g2d::GxMenuItemSprite* arrow = mode->arrow((player - 1) * 2 + side);
            EXPECT_EQ(arrow->getOpacity(), shownAndEnabled ? 255 : 0) << "arrow " << side;
            EXPECT_EQ(arrow->isEnabled(), shownAndEnabled) << "arrow " << side;
        }
    }
    SelectMode* mode = nullptr;
};

TEST_F(ControllerChoiceTest, ArrowsCycleThroughTheKeyboardAndTheFreePadsBothWays) {
    pads.pads = {{"Pad Zero", 2, 0, 8}, {"Pad One", 2, 0, 8}};
    ASSERT_NE(startTwoPlayers(0), nullptr);
    EXPECT_EQ(mode->joystickCount(), 2);
    EXPECT_EQ(shown(1), "Pad Zero");
    const struct {
        int arrow;
        int pad;
        const char* label;  // null: the keyboard's text
    } steps[] = {{3, 1, "Pad One"}, {3, -1, nullptr}, {2, 1, "Pad One"}, {2, -1, nullptr}};
    for (const auto& s : steps) {
        press(s.arrow);
        EXPECT_EQ(stored(2), s.pad);
        EXPECT_EQ(settings()->getIntegerForKey("p2_currentController", 0), s.pad >= 0 ? 2 : 1);
        EXPECT_EQ(shown(2), s.label ? std::string(s.label) : text("keyboard_label"));
        // Player 1 keeps pad 0 throughout.
        EXPECT_EQ(stored(1), 0);
    }
    EXPECT_EQ(effects(), 4);
}

TEST_F(ControllerChoiceTest, APlayerWithoutAFreePadHasNoArrowsUntilTheOtherGivesItBack) {
    pads.pads = {{"Only Pad", 2, 0, 8}};
    ASSERT_NE(startTwoPlayers(0), nullptr);
    // Held from the start: player 2's arrows never show.
    expectArrows(2, false);
    expectArrows(1, true);
    click(mode->arrow(3));
    frames(2);
    EXPECT_EQ(stored(2), -1);

    press(1);  // player 1 back to the keyboard
    EXPECT_EQ(stored(1), -1);
    expectArrows(2, true);
    press(1);  // and onto the pad again
    EXPECT_EQ(stored(1), 0);
    expectArrows(2, false);
    press(1);
    expectArrows(2, true);
    press(3);  // now player 2 takes it, and player 1 loses the arrows
    EXPECT_EQ(stored(2), 0);
    expectArrows(1, false);
}

TEST_F(ControllerChoiceTest, LongPadNamesAreCutAfterWholeCharacters) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    // Thirty-one characters, two-byte ones from the 18th on: a cut after 24 bytes would split one.
    const std::string accented = "Manette sans fil éééééééééééééé";
    const std::string accentedKept = "Manette sans fil ééééééé...";
    const struct {
        std::string name, shown;
    } cases[] = {
        {thirty, thirty.substr(0, 24) + "..."},
        {thirty.substr(0, 25), thirty.substr(0, 25)},
        {thirty.substr(0, 26), thirty.substr(0, 24) + "..."},
        {accented, accentedKept},
        {"Pad", "Pad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SelectMode::padLabelText(c.name), c.shown);
    }
    pads.pads = {{accented, 2, 0, 8}};
    ASSERT_NE(startTwoPlayers(0), nullptr);
    EXPECT_EQ(shown(1), accentedKept);
}

TEST_F(ControllerChoiceTest, OnePlayerHidesBothControllersAndLeavesWithKeyboards) {
    pads.pads = {{"Pad Zero", 2, 0, 8}, {"Pad One", 2, 0, 8}};
    ASSERT_NE(startTwoPlayers(0), nullptr);
    click(mode->playersButton());
    frames(10);
    EXPECT_EQ(mode->players(), 1);
    EXPECT_EQ(settings()->getIntegerForKey("nb_simultaneous_players", 0), 1);
    EXPECT_EQ(std::string(mode->playersLabel()->getString()), text("singleplayer_label"));
    for (int p = 1; p <= 2; p++) {
        EXPECT_EQ(mode->controllerItem(p)->getOpacity(), 0);
        EXPECT_FALSE(mode->controllerItem(p)->isEnabled());
        EXPECT_EQ(mode->controllerLabel(p)->getOpacity(), 0);
        expectArrows(p, false);
    }
    // The hidden arrows and items take no press.
    click(mode->arrow(3));
    click(mode->controllerItem(2));
    frames(40);
    EXPECT_FALSE(requested(gametest::kKeyConfigurationMarker));
    EXPECT_EQ(stored(1), 0);

    click(mode->modeStrip(1));
    EXPECT_EQ(stored(1), -1);
    EXPECT_EQ(stored(2), -1);
}

TEST_F(ControllerChoiceTest, PlayerTwosItemOpensTheKeyConfigurationForPlayerTwo) {
    ASSERT_NE(startTwoPlayers(-1), nullptr);
    // No pad: the arrows take no selector and stay hidden.
    EXPECT_EQ(mode->joystickCount(), 0);
    EXPECT_EQ(mode->arrow(2)->getOpacity(), 0);
    click(mode->controllerItem(2));
    EXPECT_EQ(settings()->getIntegerForKey("playerKeyConfigurationManaged", 0), 2);
    EXPECT_TRUE(settings()->getBoolForKey("commingFromSelectMode", false));
    frames(30);
    EXPECT_FALSE(requested(gametest::kKeyConfigurationMarker));
    frames(6);
    EXPECT_EQ(effects(), 1);
    frames(2);
    EXPECT_TRUE(requested(gametest::kKeyConfigurationMarker));
    // Two players keep their controllers on the way out.
    EXPECT_EQ(settings()->getIntegerForKey("nb_simultaneous_players", 0), 2);
}

}  // namespace
