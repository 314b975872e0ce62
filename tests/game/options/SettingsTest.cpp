// The settings screen in the scene harness: its rows from the main menu and from a paused game
// and the way back to each, the sound level's steps through off and the engine volumes they set,
// the reset while a game is paused, the logo's fade, and input while leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/game/options/OptionsHarness.h"

namespace {

using optionstest::kExitFrames;
using optionstest::kSettleFrames;

// Fixture for the settings screen; its helpers store the keys the screen reads when it is built,
// open it, and filter the recorded audio calls.
class SettingsTest : public optionstest::OptionsTest {
protected:
    // Stores "comeFromEmuScene", "volume" and "UseHDMusic" before createScene, because the screen
    // reads them when it is built. After kSettleFrames the audio record is cleared, so a test
    // counts only the calls its own clicks cause. If opening fails, no frames run and null is
    // returned for the caller's ASSERT.
    Settings* start(bool fromGame, int volume = 3) {
        store()->setBoolForKey("comeFromEmuScene", fromGame);
        store()->setIntegerForKey("volume", volume);
        store()->setBoolForKey("UseHDMusic", true);
        Settings* screen = open<Settings>(Settings::createScene());
        EXPECT_NE(screen, nullptr);
        if (screen) frames(kSettleFrames);
        // Drops whatever opening and settling played, so effects() and volumeCalls() start from
        // zero.
        audio.calls.clear();
        return screen;
    }
    // The last music and effects volumes set, as recorded.
    std::vector<std::string> volumeCalls() const {
        // Keeps, in recorded order, each call containing "volume", so a step can be compared to
        // exactly the pair "music volume X", "effects volume X" while other audio calls are
        // ignored.
        std::vector<std::string> calls;
        for (const std::string& call : audio.calls)
            if (call.find("volume") != std::string::npos) calls.push_back(call);
        return calls;
    }
};

// From the main menu the menu holds 6 items, one of them the music row, and back requests
// MainMenu. From a paused game it holds 5 items with no music row, and back requests Emu and sets
// "comeFromSettings".
TEST_F(SettingsTest, TheMusicRowIsShownOnlyOutsideAGameAndBackLeadsWhereTheScreenWasOpenedFrom) {
    const struct {
        bool fromGame;
        unsigned items;
        SceneId back;
        bool comeFromSettings;
    } cases[] = {{false, 6, SceneId::MainMenu, false}, {true, 5, SceneId::Emu, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromGame ? "from a paused game" : "from the main menu");
        // Reset on each pass because the first case's leave rewrites these keys and the second
        // case must start from the same values.
        store()->setBoolForKey("comeFromSettings", false);
        store()->setBoolForKey("isFirstLaunch", true);
        Settings* screen = start(c.fromGame);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mainMenu()->getChildren()->count(), c.items);
        EXPECT_EQ(screen->musicRowShown(), !c.fromGame);
        // The music row's text is the caption joined to the "yes" label because start stored
        // "UseHDMusic" as true.
        const std::string music = text("sound_quality_button") + text("yes_label");
        EXPECT_EQ(findByText(music) != nullptr, !c.fromGame);
        EXPECT_EQ(screen->musicRow().left != nullptr, !c.fromGame);

        tap(backKey());
        // The leave is animated, so the scene request is checked only after kExitFrames.
        frames(kExitFrames);
        EXPECT_TRUE(requestedScene(c.back));
        // The defaults passed to the getters are the opposite of the expected values, so a key
        // that was never written fails the check.
        EXPECT_EQ(store()->getIntegerForKey("playMenuChoice", -1), 0);
        EXPECT_FALSE(store()->getBoolForKey("comeFromEmuScene", true));
        EXPECT_EQ(store()->getBoolForKey("comeFromSettings", false), c.comeFromSettings);
        // Only the way to the main menu marks the first launch as over.
        EXPECT_EQ(store()->getBoolForKey("isFirstLaunch", true), c.fromGame);
    }
}

// The level runs 1 to 5, and 6 shows OFF. Up from 5 gives 6, up from 6 wraps to 1, down from 1
// wraps to 6, and down from 6 gives 5. The engine gets a tenth of the level (1 → 0.1, 4 → 0.4, 5 →
// 0.5) and 0 for OFF.
TEST_F(SettingsTest, TheSoundLevelStepsThroughOffAndSetsTheEngineVolumes) {
    const struct {
        int from;
        bool up;
        int to;
        const char* shown;
        const char* engine;  // music and effects volume, as recorded
    } cases[] = {
        {5, true, 6, " OFF ", "0.000000"}, {6, true, 1, " 1 ", "0.100000"}, {1, false, 6, " OFF ", "0.000000"},
        {6, false, 5, " 5 ", "0.500000"},  {3, true, 4, " 4 ", "0.400000"},
        // A damaged level shows the caption alone until a step reaches a level.
        {0, true, 1, " 1 ", "0.100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
        // Cleared before opening so the level-0 check below sees only what opening recorded.
        audio.calls.clear();
        store()->setBoolForKey("comeFromEmuScene", false);
        store()->setIntegerForKey("volume", c.from);
        Settings* screen = open<Settings>(Settings::createScene());
        ASSERT_NE(screen, nullptr);
        // A stored 0 is checked before settling: the label is the bare caption and opening sets no
        // volume.
        if (c.from == 0) {
            EXPECT_EQ(labelText(screen->volumeRow().label), text("volume_button"));
            EXPECT_TRUE(volumeCalls().empty());
        }
        frames(kSettleFrames);
        // Cleared again so that only the click's calls remain.
        audio.calls.clear();
        click(c.up ? screen->volumeRow().right : screen->volumeRow().left);
        EXPECT_EQ(screen->volumeLevel(), c.to);
        EXPECT_EQ(labelText(screen->volumeRow().label), text("volume_button") + c.shown);
        EXPECT_EQ(store()->getIntegerForKey("volume", -1), c.to);
        // A single step records exactly two volume calls, music first and then effects, with the
        // same value.
        EXPECT_EQ(volumeCalls(), (std::vector<std::string>{std::string("music volume ") + c.engine,
                                                           std::string("effects volume ") + c.engine}));
        // The step also plays one sound effect.
        EXPECT_EQ(effects(), 1);
    }
}

// The slide is found by its text " 2 ". Clicking it steps the level from 2 to 3 and stores 3 at
// once.
TEST_F(SettingsTest, TheSlideStepsUpAndLeavingStoresTheLevelAgain) {
    Settings* screen = start(false, 2);
    ASSERT_NE(screen, nullptr);
    click(findByText(text("volume_button") + " 2 "));
    EXPECT_EQ(store()->getIntegerForKey("volume", -1), 3);
    // Something else writes the setting meanwhile; leaving writes the screen's level back.
    store()->setIntegerForKey("volume", 5);
    // Leaves through the game options item. After kExitFrames GameOptions2 is running and the
    // stored level is the screen's 3, not 5.
    click(findByText(text("game_options_button")));
    frames(kExitFrames);
    EXPECT_EQ(store()->getIntegerForKey("volume", -1), 3);
    EXPECT_NE(running<GameOptions2>(), nullptr);
}

// The music row's left arrow flips "UseHDMusic" from true to false and stores it at once. The
// row's item, found by its new "no" text, flips it back.
TEST_F(SettingsTest, TheAlternativeMusicToggleIsStoredAtOnce) {
    Settings* screen = start(false);
    ASSERT_NE(screen, nullptr);
    click(screen->musicRow().left);
    EXPECT_FALSE(store()->getBoolForKey("UseHDMusic", true));
    EXPECT_EQ(labelText(screen->musicRow().label), text("sound_quality_button") + text("no_label"));
    click(findByText(text("sound_quality_button") + text("no_label")));
    EXPECT_TRUE(store()->getBoolForKey("UseHDMusic", false));
}

// Before the reset the runner has scanlines 2, aspect 1 and filtering off. Button A is moved from
// its default place, and the stored keys hold non-default values, so each restored value is
// visible afterwards.
TEST_F(SettingsTest, ResetWhileAGameIsPausedAppliesAspectAndFilteringButLeavesTheRunningScanlines) {
    Emulator* runner = Emulator::getInstance();
    Emulator::SetScanlines(2);
    Emulator::SetAspectRatio(1);
    Emulator::SetFiltering(false);
    // Recorded now because the reset stores "scanlinesID" 0 yet must leave the running screen
    // program and pattern as they are.
    const int program = runner->getScreenProgramIndex();
    const int pattern = runner->getScanlinePattern();
    const LayoutRect standard = runner->getDefaultControlsLayout()->getItemRect("buttonA");
    // Shifted 40 in x from the default rect, so the reset's return to the default layout can be
    // compared to "standard".
    LayoutRect moved = standard;
    moved.x = int16_t(moved.x + 40);
    runner->getControlsLayout()->setItemRect("buttonA", moved);
    store()->setIntegerForKey("aspectRatioState", 3);
    store()->setBoolForKey("enableFiltering", false);
    store()->setIntegerForKey("scanlinesID", 2);
    store()->setIntegerForKey("autofireState", 0);
    store()->setBoolForKey("FastTouch", false);
    store()->setIntegerForKey("language", 1);

    Settings* screen = start(true, 5);
    ASSERT_NE(screen, nullptr);
    // Set false only after start stored true, to show that the reset does not touch it.
    store()->setBoolForKey("UseHDMusic", false);
    click(screen->resetTab());

    // EmulatorTestAccess reads the runner's aspect and filtering directly; the stored keys are
    // checked separately below.
    EXPECT_EQ(EmulatorTestAccess::aspectRatio(), 2);
    EXPECT_TRUE(EmulatorTestAccess::filtering());
    EXPECT_EQ(store()->getIntegerForKey("scanlinesID", -1), 0);
    EXPECT_EQ(runner->getScreenProgramIndex(), program);
    EXPECT_EQ(runner->getScanlinePattern(), pattern);
    EXPECT_EQ(store()->getIntegerForKey("aspectRatioState", -1), 2);
    EXPECT_TRUE(store()->getBoolForKey("enableFiltering", false));
    EXPECT_EQ(store()->getIntegerForKey("autofireState", -1), 1);
    EXPECT_TRUE(store()->getBoolForKey("FastTouch", false));
    EXPECT_EQ(runner->getControlsLayout()->getItemRect("buttonA"), standard);
    // The reset puts the level back to 3, both on the label and in the store, although the screen
    // opened at 5.
    EXPECT_EQ(labelText(screen->volumeRow().label), text("volume_button") + " 3 ");
    EXPECT_EQ(store()->getIntegerForKey("volume", -1), 3);
    // The music choice and the language are not settings the reset restores.
    EXPECT_FALSE(store()->getBoolForKey("UseHDMusic", true));
    EXPECT_EQ(store()->getIntegerForKey("language", -1), 1);
    // The screen stays open.
    frames(kExitFrames);
    // The same instance is still running, so the reset requested no scene change.
    EXPECT_EQ(running<Settings>(), screen);
}

// The logo starts fully opaque at 255. Twenty frames after the back tab it is below 200, while the
// game and video options items leave it at 255.
TEST_F(SettingsTest, OnlyTheBackTabFadesTheLogo) {
    const struct {
        const char* key;  // label of the item chosen; null for the back tab
        bool fades;
    } cases[] = {{nullptr, true}, {"game_options_button", false}, {"video_options_button", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "back");
        Settings* screen = start(false);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->logo(), nullptr);
        EXPECT_EQ(screen->logo()->getOpacity(), 255);
        if (c.key)
            click(findByText(text(c.key)));
        else
            click(findByText(text("back_button")));
        // The check accepts any opacity under 200, so it does not depend on the fade's exact
        // speed.
        frames(20);
        if (c.fades)
            EXPECT_LT(screen->logo()->getOpacity(), 200);
        else
            EXPECT_EQ(screen->logo()->getOpacity(), 255);
        // Lets each leave finish before the next case opens a new screen.
        frames(kExitFrames);
    }
}

// Back is pressed, then again 3 frames later, then video options and the volume arrow are clicked.
// Only one effect plays, only MainMenu is requested, and the volume stays 3.
TEST_F(SettingsTest, NothingElseCanBeChosenWhileTheScreenLeaves) {
    Settings* screen = start(false);
    ASSERT_NE(screen, nullptr);
    // Looked up before the leave starts, so the node can still be clicked while the menu animates
    // away.
    g2d::GxNode* videoOptions = findByText(text("video_options_button"));
    tap(backKey());
    frames(3);
    tap(backKey());
    click(videoOptions);
    click(screen->volumeRow().right);
    frames(kExitFrames);
    EXPECT_EQ(effects(), 1);
    EXPECT_TRUE(requestedScene(SceneId::MainMenu));
    EXPECT_EQ(store()->getIntegerForKey("playMenuChoice", -1), 0);
    EXPECT_EQ(store()->getIntegerForKey("volume", -1), 3);
}

}  // namespace
