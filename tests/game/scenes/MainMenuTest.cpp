// The main menu in the scene harness: the logo of the chosen game, each item's next scene (the
// scenes not built yet are seen by the id requested), the first play of each game, the way back
// to the game select, and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GameSelect2.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/SocialMenu.h"
#include "game/services/InputMapping.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxUserDefault;

const int kMarkerBase = 5000;
// The social menu is replaced through its own create function, not a SceneId, so it gets its own
// tag, one below the base.
const int kSocialMarker = 4999;

// A scene that only says which id was asked for.
template <int Id>
g2d::GxScene* requested() {
    // Each Id makes its own instantiation, so every marker has a distinct function address that
    // can be stored as a plain scene creator.
    return gametest::sceneMarkedWith(Id);
}

// Leaving takes half a second.
const int kExitFrames = 35;

// Replaces the scenes the menu opens with markers in SetUp and removes them in TearDown before the
// harness tears down, so the menu's own logic runs but its targets are only recorded.
class MainMenuTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        // The stored language and the loaded strings must agree, or text(key) would not match the
        // labels the menu builds.
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        // The ids member is filled at construction, before SetUp runs, so this loop already sees
        // all three ids.
        for (SceneId id : ids) SceneHelper::setSceneCreator(id, creatorOf(id));
        SceneHelper::setSceneCreator(&SocialMenu::createScene, &requested<kSocialMarker>);
    }
    void TearDown() override {
        // Creators are cleared before the harness tears down, so no later test is handed a marker.
        for (SceneId id : ids) SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&SocialMenu::createScene, nullptr);
        SceneHarness::TearDown();
    }
    // Only Intro and Settings have their own case; every other id, which in ids means SelectMode,
    // falls to the SelectMode marker.
    static SceneHelper::SceneCreator creatorOf(SceneId id) {
        switch (id) {
        case SceneId::Intro:
            return &requested<kMarkerBase + int(SceneId::Intro)>;
        case SceneId::Settings:
            return &requested<kMarkerBase + int(SceneId::Settings)>;
        default:
            return &requested<kMarkerBase + int(SceneId::SelectMode)>;
        }
    }
    // The game tag is stored before the scene is built, so the menu made here reads it; one frame
    // lets the scene become the running one. On failure this returns nullptr after EXPECT_NE, so
    // callers wrap it in ASSERT_NE.
    MainMenu* start(int gameTag) {
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", gameTag);
        run(MainMenu::createScene());
        frames(1);
        menu = runningScene() ? dynamic_cast<MainMenu*>(runningScene()->getChildren()->objectAtIndex(0)) : nullptr;
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Clicks the item whose label shows the text, once the opening moves are over.
    void choose(const std::string& text) {
        // Clicks made before the opening moves finish would not reach the item, so the wait comes
        // first.
        frames(kExitFrames);
        click(findByText(text));
    }
    std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }
    bool requestedScene(SceneId id) { return findByTag(kMarkerBase + int(id)) != nullptr; }
    // Counts only the exact select-effect call, so tests clear audio.calls between steps to count
    // each choice alone.
    int effects() const { return int(std::count(audio.calls.begin(), audio.calls.end(), "effect select_effect.wav")); }
    bool musicStopped() const { return std::count(audio.calls.begin(), audio.calls.end(), "stop") > 0; }

    const std::vector<SceneId> ids = {SceneId::Intro, SceneId::Settings, SceneId::SelectMode};
    MainMenu* menu = nullptr;
};

// Each game tag 0 to 3 is checked against a sprite built from the expected image name, compared by
// texture. After kExitFrames the logo should be fully opaque.
TEST_F(MainMenuTest, ShowsTheLogoOfTheChosenGame) {
    const struct {
        int tag;
        const char* logo;
        const char* firstTimeKey;
    } cases[] = {{0, "vyrdan_vyfi", "vyfi_firstTime"},
                 {1, "vyrdan_vyfi2", "vyfi2_firstTime"},
                 {2, "vyrdan_vyjet", "vyjet_firstTime"},
                 {3, "vyrdan", "vyrdan_firstTime"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_NE(start(c.tag), nullptr);
        ASSERT_NE(menu->logo(), nullptr);
        SceneHelper helper;
        g2d::GxSprite* expected = helper.createImageSprite(c.logo);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(menu->logo()->getTexture(), expected->getTexture());
        EXPECT_STREQ(menu->firstTimeKey(), c.firstTimeKey);
        frames(kExitFrames);
        EXPECT_EQ(menu->logo()->getOpacity(), 255);
    }
}

// The "GAME CENTER " label, with its trailing space, is matched as plain text; only that item sets
// the game-center flag, and it opens the same social marker as the social item.
TEST_F(MainMenuTest, EachItemStoresItsChoiceAndOpensItsScene) {
    const struct {
        const char* label;  // text, or localised key
        bool localised;
        int choice;
        int marker;
        bool gameCenterFlag;
    } cases[] = {
        {"options_button", true, 3, kMarkerBase + int(SceneId::Settings), false},
        {"social_button", true, 2, kSocialMarker, false},
        {"GAME CENTER ", false, 10, kSocialMarker, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(start(1), nullptr);
        choose(c.localised ? text(c.label) : c.label);
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getIntegerForKey("mainMenuChoice", -1), c.choice);
        EXPECT_EQ(effects(), 1);
        audio.calls.clear();
        frames(kExitFrames);
        EXPECT_NE(findByTag(c.marker), nullptr);
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getBoolForKey("gamecenter_comming_from_main", false),
                  c.gameCenterFlag);
    }
}

// For each tag, the first play is checked, then a second play. Tag 3 goes to the mode selection
// even on its first play, and its board is never booted.
TEST_F(MainMenuTest, TheFirstPlayOfAGameShowsItsIntroAndLaterPlaysGoToTheModeSelection) {
    const struct {
        int tag;
        int volume;
        bool boots;
        int emulatedVolume;
        SceneId firstScene;
    } cases[] = {
        {1, 3, true, 150, SceneId::Intro},     {0, 6, true, 0, SceneId::Intro},
        {2, 4, true, 200, SceneId::Intro},     {3, 5, false, 15, SceneId::SelectMode},
    };
    // Indexed by game tag, so keys[c.tag] is the first-time key of the game being played.
    const char* keys[4] = {"vyfi_firstTime", "vyfi2_firstTime", "vyjet_firstTime", "vyrdan_firstTime"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("volume", c.volume);
        settings->setBoolForKey("isMusicPlaying", true);
        // Volume -1 and intro mode off are reset before each case, so the values checked
        // afterwards can only come from this play.
        Emulator::SetVolume(-1);
        Emulator::SetIntroMode(false);
        // Both plays compare against this one snapshot, so an unchanged difference after the
        // second play proves it booted nothing.
        const int boardsBefore = boardsMade;
        ASSERT_NE(start(c.tag), nullptr);
        choose(text("play_button"));
        frames(kExitFrames);
        EXPECT_TRUE(requestedScene(c.firstScene));
        EXPECT_FALSE(settings->getBoolForKey(keys[c.tag], true));
        EXPECT_TRUE(Emulator::IsIntroMode());
        EXPECT_EQ(Emulator::GetVolume(), c.emulatedVolume);
        EXPECT_TRUE(musicStopped());
        EXPECT_FALSE(settings->getBoolForKey("isMusicPlaying", true));
        EXPECT_EQ(boardsMade - boardsBefore, c.boots ? 1 : 0);
        if (c.boots) {
            EXPECT_EQ(lastBoardTag, c.tag);
        }
        // The next play goes straight to the mode selection, without a boot.
        audio.calls.clear();
        ASSERT_NE(start(c.tag), nullptr);
        choose(text("play_button"));
        frames(kExitFrames);
        EXPECT_TRUE(requestedScene(SceneId::SelectMode));
        EXPECT_FALSE(Emulator::IsIntroMode());
        EXPECT_EQ(boardsMade - boardsBefore, c.boots ? 1 : 0);
    }
}

// Starting the menu swaps the two come-from flags; the game select reached by going back then
// clears comeFromMainMenu again.
TEST_F(MainMenuTest, BackReturnsToTheGameSelectWhichFadesItsLogoIn) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setBoolForKey("comeFromGameSelect", true);
    settings->setBoolForKey("comeFromMainMenu", false);
    ASSERT_NE(start(2), nullptr);
    EXPECT_FALSE(settings->getBoolForKey("comeFromGameSelect", true));
    EXPECT_TRUE(settings->getBoolForKey("comeFromMainMenu", false));
    frames(kExitFrames);
    // Two quick presses of the back binding leave once.
    const int32_t back = InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause);
    tap(back);
    tap(back);
    frames(kExitFrames);
    EXPECT_EQ(effects(), 1);
    EXPECT_EQ(settings->getIntegerForKey("mainMenuChoice", -1), 0);
    auto* select = dynamic_cast<GameSelect2*>(runningScene()->getChildren()->objectAtIndex(0));
    ASSERT_NE(select, nullptr);
    // One frame after the game select appears, its logo is still fading in, so its opacity is
    // below 255.
    frames(1);
    ASSERT_NE(select->logo(), nullptr);
    EXPECT_LT(select->logo()->getOpacity(), 255);
    EXPECT_FALSE(settings->getBoolForKey("comeFromMainMenu", true));
    // The game select opened by this scene still shows the game chosen last.
    EXPECT_EQ(select->gameTagOfItem(select->selectedIndex()), 2);
}

TEST_F(MainMenuTest, QuitEndsTheProgramAtOnceWithTheSettingsWritten) {
    // The threadsafe style runs the death test in a fresh child process that re-runs the test up
    // to the click.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(start(0), nullptr);
    GxUserDefault::sharedUserDefault()->setIntegerForKey("writtenBeforeQuit", 9);
    AppDelegate app;
    frames(kExitFrames);
    g2d::GxNode* quit = findByText(text("quit_game_button"));
    ASSERT_NE(quit, nullptr);
    // The empty pattern accepts any output, so only exit code 0 is required. The check below runs
    // in the parent, so the child must have written settings.xml before it exited.
    EXPECT_EXIT(click(quit), testing::ExitedWithCode(0), "");
    vy::UserDefaults nextStart(vy::joinPath(vy::configFolder(), "settings.xml"));
    EXPECT_EQ(nextStart.getInteger("writtenBeforeQuit", 0), 9);
}

}  // namespace
