// The game options in the scene harness: the language cycle and the texts it renews at once, the
// players' pads reset outside a game, autofire stored on leaving, the ways to the key
// configuration and back to the settings, and input while leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "tests/game/options/OptionsHarness.h"

namespace {

using optionstest::kExitFrames;
using optionstest::kSettleFrames;

class GameOptionsTest : public optionstest::OptionsTest {
protected:
    // Loads the language table and stores its id before opening, lets the opening movements
    // settle, then clears the recorded audio calls so effects() counts only sounds the test itself
    // causes; returns null, with a failed expectation and no settling, when the running scene's
    // first child is not a GameOptions2.
    GameOptions2* start(int language = 1) {
        StringsLoader::getInstance()->loadLanguage(language);
        // The loader stores what it loaded; the screen reads the setting as it stands.
        store()->setIntegerForKey("language", language);
        GameOptions2* screen = open<GameOptions2>(GameOptions2::createScene());
        EXPECT_NE(screen, nullptr);
        if (screen) frames(kSettleFrames);
        audio.calls.clear();
        return screen;
    }
    // Finds the text label the screen keeps on a button under the given tag.
    static g2d::GxLabelTTF* label(g2d::GxMenuItemSprite* button, int tag) {
        return GameOptions2::buttonLabel(button, tag);
    }
};

TEST_F(GameOptionsTest, TheLanguageButtonCyclesAndRelabelsAtOnceInTheNewLanguagesFont) {
    GameOptions2* screen = start(StringsLoader::English);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(labelText(screen->languageNameLabel()), text("english_label"));
    // The ids the button steps through from 1, ending back on 1; nine clicks, so nine select
    // sounds are expected at the end.
    const int cycle[] = {2, 5, 6, 10, 7, 3, 11, 8, 1};
    for (int language : cycle) {
        SCOPED_TRACE(language);
        click(screen->languageButton());
        EXPECT_EQ(store()->getIntegerForKey("language", -1), language);
        EXPECT_EQ(screen->language(), language);
        EXPECT_EQ(StringsLoader::getInstance()->getLanguage(), language);
        // Read after each click because the menu font follows the language just loaded.
        const std::string font = SceneHelper::getMenuFontName();
        g2d::GxLabelTTF* name = screen->languageNameLabel();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(labelText(name), text(GameOptions2::languageNameKey(language)));
        EXPECT_EQ(name->getOpacity(), 255);
        EXPECT_EQ(name->getFontName(), font);
        // Every button label must be renewed by the click itself, with autofire still showing yes
        // since it is never touched here.
        const struct {
            g2d::GxMenuItemSprite* button;
            int tag;
            std::string shown;
        } labels[] = {
            {screen->languageButton(), GameOptions2::LanguageLabel, text("language_button")},
            {screen->autofireButton(), GameOptions2::AutofireLabel, text("autofire_button") + text("yes_label")},
            {screen->controlsButton(1), GameOptions2::ControlsLabel, text("controls_p1_button")},
            {screen->controlsButton(2), GameOptions2::ControlsLabel, text("controls_p2_button")},
        };
        // Each label must exist, show the new text, be fully opaque and use the new font.
        for (const auto& l : labels) {
            g2d::GxLabelTTF* shown = label(l.button, l.tag);
            ASSERT_NE(shown, nullptr) << l.shown;
            EXPECT_EQ(labelText(shown), l.shown);
            EXPECT_EQ(shown->getOpacity(), 255);
            EXPECT_EQ(shown->getFontName(), font);
        }
        // The back button is looked up by its text in the new language.
        EXPECT_NE(findByText(text("back_button")), nullptr);
    }
    EXPECT_EQ(effects(), 9);
}

// Stored ids the cycle never reaches, including 0 and 12, show the English name and one click
// stores English.
TEST_F(GameOptionsTest, LanguagesTheButtonSkipsShowEnglishAndStepToIt) {
    for (int stored : {int(StringsLoader::Chinese), int(StringsLoader::Polish), 0, 12}) {
        SCOPED_TRACE(stored);
        // Loaded here rather than through start(), which would store the language over the id
        // under test.
        StringsLoader::getInstance()->loadLanguage(StringsLoader::English);
        // The name shown follows the stored id; the table stays English here.
        store()->setIntegerForKey("language", stored);
        // Opened without settling: the click comes straight after the first frame.
        GameOptions2* screen = open<GameOptions2>(GameOptions2::createScene());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(labelText(screen->languageNameLabel()), text("english_label"));
        click(screen->languageButton());
        EXPECT_EQ(store()->getIntegerForKey("language", -1), StringsLoader::English);
    }
}

// Coming from a game keeps the pads (3 and 0); otherwise both go back to -1; the select-mode flag
// is cleared either way.
TEST_F(GameOptionsTest, OutsideAGameThePlayersGoBackToTheKeyboard) {
    const struct {
        bool fromGame;
        int p1, p2;
    } cases[] = {{false, -1, -1}, {true, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromGame);
        // Written before start() because the screen reads these values as it opens.
        store()->setBoolForKey("comeFromEmuScene", c.fromGame);
        store()->setIntegerForKey("p1_joystickID", 3);
        store()->setIntegerForKey("p2_joystickID", 0);
        store()->setBoolForKey("commingFromSelectMode", true);
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(store()->getIntegerForKey("p1_joystickID", -5), c.p1);
        EXPECT_EQ(store()->getIntegerForKey("p2_joystickID", -5), c.p2);
        EXPECT_FALSE(store()->getBoolForKey("commingFromSelectMode", true));
    }
}

// Stored 1; three clicks give 0, 1, 0, and the label shows no after the first.
TEST_F(GameOptionsTest, AutofireIsStoredOnlyWhenTheScreenIsLeft) {
    store()->setIntegerForKey("autofireState", 1);
    GameOptions2* screen = start();
    ASSERT_NE(screen, nullptr);
    click(screen->autofireButton());
    EXPECT_EQ(labelText(label(screen->autofireButton(), GameOptions2::AutofireLabel)),
              text("autofire_button") + text("no_label"));
    click(screen->autofireButton());
    click(screen->autofireButton());
    EXPECT_EQ(screen->autofireState(), 0);
    // The store still holds the value read on opening.
    EXPECT_EQ(store()->getIntegerForKey("autofireState", -1), 1);
    // Player 1's keyboard binding for Pause; the change is written only once the exit frames have
    // run.
    tap(backKey());
    frames(kExitFrames);
    EXPECT_EQ(store()->getIntegerForKey("autofireState", -1), 0);
    // Leaving by back sets the menu choice to 0 and brings up the settings screen.
    EXPECT_EQ(store()->getIntegerForKey("playMenuChoice", -1), 0);
    EXPECT_NE(running<Settings>(), nullptr);
}

// Player 1 gives menu choice 20 and managed player 1; player 2 gives 30 and 2.
TEST_F(GameOptionsTest, TheControlsButtonsOpenTheKeyConfigurationOfTheirPlayer) {
    const struct {
        int player, choice, managed;
    } cases[] = {{1, 20, 1}, {2, 30, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        // Reset so the value read after leaving can only come from this click.
        store()->setIntegerForKey("playerKeyConfigurationManaged", 0);
        GameOptions2* screen = start();
        ASSERT_NE(screen, nullptr);
        click(screen->controlsButton(c.player));
        // The key configuration is chosen only at the end of the exit movement.
        EXPECT_EQ(store()->getIntegerForKey("playerKeyConfigurationManaged", -1), 0);
        frames(kExitFrames);
        EXPECT_EQ(store()->getIntegerForKey("playMenuChoice", -1), c.choice);
        EXPECT_EQ(store()->getIntegerForKey("playerKeyConfigurationManaged", -1), c.managed);
        EXPECT_TRUE(requestedScene(optionstest::kKeyConfigurationMarker));
        EXPECT_EQ(effects(), 1);
    }
}

// The second press falls three frames into the exit movement; one select sound and the settings
// screen show the screen was left only once.
TEST_F(GameOptionsTest, ASecondBackPressWhileLeavingLeavesOnce) {
    GameOptions2* screen = start();
    ASSERT_NE(screen, nullptr);
    tap(backKey());
    frames(3);
    tap(backKey());
    frames(kExitFrames);
    EXPECT_EQ(effects(), 1);
    EXPECT_NE(running<Settings>(), nullptr);
}

}  // namespace
