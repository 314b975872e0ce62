// The social menu in the scene harness: the game service's views through the social manager,
// the achievements view opened on arrival from the main menu's Game Center item, the intro replay
// and the first game's absent one, the credits panel (its text, its font, a missing file) and the
// way back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/SocialMenu.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/UserAlert.h"
#include "platform/Folders.h"
#include "tests/game/scenes/ResultsFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxUserDefault;
using Calls = std::vector<std::string>;

// The opening moves and the panel's fades take half a second.
const int kSettleFrames = 35;

class SocialMenuTest : public gametest::ResultsFixture {
protected:
    // The returned pointer is checked with EXPECT rather than ASSERT because gtest's ASSERT macros
    // only work in functions returning void; callers ASSERT on the result instead. Both settings
    // are written before the scene is created, and one frame runs before the running SocialMenu
    // layer is looked up.
    SocialMenu* start(int gameTag, bool fromGameCenter = false) {
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("gameTag", gameTag);
        settings->setBoolForKey("gamecenter_comming_from_main", fromGameCenter);
        run(SocialMenu::createScene());
        frames(1);
        menu = runningLayer<SocialMenu>();
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Both the stored language and the loaded strings change, so text() in the tests and the
    // scene's own lookups agree.
    void setLanguage(int language) {
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", language);
        StringsLoader::getInstance()->loadLanguage(language);
    }
    // The wait lets the panel's fades finish, so opacities are checked at their final values, for
    // example the dim at 230.
    void openCredits() {
        click(menu->creditsItem());
        frames(kSettleFrames);
    }
    // The expected text is the file's raw bytes from the build directory's test resources,
    // compared byte for byte with the label.
    static std::string credits() {
        const std::vector<uint8_t> bytes =
            vytest::readFile(std::string(VY_BINARY_DIR) + "/test-resources/credits/credits_mac.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    // Holds the layer found by the latest start(); tests compare runningLayer() with it to show
    // that no new scene replaced the menu.
    SocialMenu* menu = nullptr;
};

TEST_F(SocialMenuTest, AchievementsAndLeaderboardsOpenTheServiceViewsOfTheGame) {
    const struct {
        int tag;
        const char* leaderboard;
    } cases[] = {{1, "view MAC_VYFI2_MEDIUM"}, {3, "view MAC_VYRDAN_MEDIUM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_NE(start(c.tag), nullptr);
        frames(kSettleFrames);
        // Earlier calls are cleared so only the two clicks are counted: two service calls and one
        // select effect per click.
        service->calls.clear();
        audio.calls.clear();
        click(findByText(text("leaderboards_button")));
        click(findByText(text("achievements_button")));
        EXPECT_EQ(serviceCalls(), (Calls{c.leaderboard, "view achievements"}));
        EXPECT_EQ(audioCalls("effect select_effect.wav"), 2);
        // The player closes both views.
        GameCenter::sharedInstance()->leaderboardViewControllerDidFinish();
        GameCenter::sharedInstance()->achievementViewControllerDidFinish();
        // The views open over the menu, which stays.
        frames(kSettleFrames);
        EXPECT_EQ(runningLayer<SocialMenu>(), menu);
    }
}

TEST_F(SocialMenuTest, ArrivingFromTheGameCenterItemOpensTheAchievementsViewOnceAfterHalfASecond) {
    ASSERT_NE(start(0, true), nullptr);
    // start() has already cleared the arrival flag, so a later creation of the scene does not open
    // the view again.
    EXPECT_FALSE(GxUserDefault::sharedUserDefault()->getBoolForKey("gamecenter_comming_from_main", true));
    // No call after 25 frames and one after 35 puts the opening at about half a second; 60 more
    // frames prove it happens once.
    frames(25);
    EXPECT_EQ(serviceCalls(), Calls{});
    frames(10);
    EXPECT_EQ(serviceCalls(), Calls{"view achievements"});
    frames(60);
    EXPECT_EQ(serviceCalls(), Calls{"view achievements"});
    // The next visit arrives by the social item.
    ASSERT_NE(start(0), nullptr);
    frames(60);
    EXPECT_EQ(serviceCalls(), Calls{"view achievements"});
}

std::vector<std::string> s_socialAlerts;
// Joins the alert's two texts with "|" so one string comparison checks both.
void recordSocialAlert(const std::string& message, const std::string& informative) {
    s_socialAlerts.push_back(message + "|" + informative);
}

// Without the network the views cannot open: whichever way the player asked for one, the player
// is told why, once per request, and stays on the menu.
TEST_F(SocialMenuTest, AViewAskedForWithoutTheNetworkTellsThePlayerWhy) {
    enum Ask { Leaderboards, Achievements, GameCenterItem };
    const struct {
        const char* what;
        Ask ask;
    } cases[] = {
        {"leaderboards", Leaderboards},
        {"achievements", Achievements},
        {"the main menu's Game Center item", GameCenterItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The network is set unreachable before the scene starts, because the Game Center item
        // case asks during the opening.
        service->network = GameCenterBackend::NotReachable;
        s_socialAlerts.clear();
        // The recorder is installed only for this case and removed before the checks.
        setUserAlertFunction(recordSocialAlert);
        ASSERT_NE(start(1, c.ask == GameCenterItem), nullptr);
        frames(kSettleFrames);
        if (c.ask == Leaderboards) click(findByText(text("leaderboards_button")));
        if (c.ask == Achievements) click(findByText(text("achievements_button")));
        frames(2);
        setUserAlertFunction(nullptr);
        // Exactly one alert per request, and no view call reaches the service.
        EXPECT_EQ(s_socialAlerts,
                  std::vector<std::string>{"Game Center|GameCenter isn't reachable, please check your internet connection"});
        EXPECT_EQ(serviceCalls(), Calls{});
        EXPECT_EQ(runningLayer<SocialMenu>(), menu);
    }
}

TEST_F(SocialMenuTest, TheIntroReplaysASequelButNotTheFirstGame) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const struct {
        int tag;
        int volume;
        int emulatedVolume;  // -1: not set
    } cases[] = {{2, 4, 200}, {0, 6, 0}, {3, 4, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        settings->setIntegerForKey("volume", c.volume);
        settings->setBoolForKey("fromSocialMenu", false);
        settings->setBoolForKey("isMusicPlaying", true);
        // The emulator's volume and intro mode are reset so each case sees only what activation
        // sets; with no replay the volume stays at -1, matching that case's expected value.
        Emulator::SetVolume(-1);
        Emulator::SetIntroMode(false);
        const int boards = boardsMade;
        ASSERT_NE(start(c.tag), nullptr);
        frames(kSettleFrames);
        // The background's own width, the space the scene is laid out in.
        const float W = MenuBackdrop::unscaledSize(menu->introLabel()->getParent()).width;
        const bool replays = c.emulatedVolume >= 0;
        // The first game's bar stays outside the window, its label too.
        EXPECT_EQ(menu->introBar()->getPositionX() == 0, replays);
        EXPECT_EQ(menu->introLabel()->getPositionX() > W, !replays);
        audio.calls.clear();
        // The bar is activated directly rather than clicked, since for the game without a replay
        // it lies outside the window.
        menu->introBar()->activate();
        frames(1);
        EXPECT_EQ(requested(SceneId::Intro), replays);
        EXPECT_EQ(boardsMade - boards, replays ? 1 : 0);
        EXPECT_EQ(settings->getBoolForKey("fromSocialMenu", false), replays);
        EXPECT_EQ(Emulator::GetVolume(), c.emulatedVolume);
        EXPECT_EQ(Emulator::IsIntroMode(), replays);
        EXPECT_EQ(audioCalls("stop"), replays ? 1 : 0);
        EXPECT_EQ(settings->getBoolForKey("isMusicPlaying", true), !replays);
        if (replays) {
            EXPECT_EQ(lastBoardTag, c.tag);
        } else {
            EXPECT_NE(runningLayer<SocialMenu>(), nullptr);
        }
    }
}

TEST_F(SocialMenuTest, TheCreditsShowTheFileSmallerForWideGlyphs) {
    const struct {
        int language;
        float smaller;
    } cases[] = {{StringsLoader::English, 0},  {StringsLoader::Japanese, 3}, {StringsLoader::Chinese, 3},
                 {StringsLoader::Korean, 3},   {StringsLoader::Russian, 0},  {StringsLoader::French, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(c.language);
        ASSERT_NE(start(1), nullptr);
        frames(kSettleFrames);
        openCredits();
        EXPECT_TRUE(menu->creditsOpen());
        ASSERT_NE(menu->creditsText(), nullptr);
        EXPECT_EQ(menu->creditsText()->getString(), credits());
        EXPECT_STREQ(menu->creditsText()->getFontName(), "Thonburi-Bold");
        EXPECT_EQ(menu->creditsText()->getOpacity(), 255);
        EXPECT_NE(menu->creditsPlane(), nullptr);
        EXPECT_EQ(menu->creditsDim()->getOpacity(), 230);
        // The size the text fits the credits picture with in this language, then made smaller.
        SceneHelper helper;
        g2d::GxSprite* picture = helper.createImageSprite("Vyrdan_credit");
        ASSERT_NE(picture, nullptr);
        // The reference size comes from fitting the credits at size 19 to the credit picture with
        // the same 0.75 and 0.9 fractions; the menu's label must be that size minus the case's
        // value.
        g2d::GxLabelTTF* fitted = g2d::GxLabelTTF::create(credits().c_str(), "Thonburi-Bold", 19);
        helper.fitLabel(fitted, picture->getContentSize().width, picture->getContentSize().height, 0.75f, 0.9f);
        EXPECT_FLOAT_EQ(fitted->getFontSize() - menu->creditsText()->getFontSize(), c.smaller);
    }
}

TEST_F(SocialMenuTest, TheCreditsKeepTheirFirstFontButLookTheCloseLabelUpAnew) {
    ASSERT_NE(start(0), nullptr);
    frames(kSettleFrames);
    openCredits();
    ASSERT_NE(menu->closeLabel(), nullptr);
    const std::string firstFont = menu->closeLabel()->getFontName();
    // The Pause key closes the panel; the dim is removed once the fades end.
    tap(keyOf(InputButton::Pause));
    frames(kSettleFrames);
    EXPECT_EQ(menu->creditsDim(), nullptr);
    // A language whose menus use the other font.
    setLanguage(firstFont == "Thonburi-Bold" ? StringsLoader::English : StringsLoader::Japanese);
    ASSERT_NE(std::string(SceneHelper::getMenuFontName()), firstFont);
    openCredits();
    ASSERT_NE(menu->closeLabel(), nullptr);
    // The close label keeps the font it was created with, but its text is looked up again.
    EXPECT_EQ(menu->closeLabel()->getFontName(), firstFont);
    EXPECT_EQ(menu->closeLabel()->getString(), text("back_button"));
}

TEST_F(SocialMenuTest, AMissingOrEmptyCreditsFileLeavesThePanelWithoutTextOrPlane) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        // The test resources, but for the credits file.
        vytest::TempDir folder;
        const std::filesystem::path source = std::string(VY_BINARY_DIR) + "/test-resources";
        for (const auto& entry : std::filesystem::directory_iterator(source))
            if (entry.path().filename() != "credits")
                std::filesystem::create_symlink(entry.path(), folder.path() / entry.path().filename());
        if (present) {
            std::filesystem::create_directories(std::filesystem::path(folder.path()) / "credits");
            ASSERT_TRUE(vytest::writeFile(folder.path() + "/credits/credits_mac.txt", "", 0));
        }
        // The resource directory is redirected for this case and pointed back at the test
        // resources at the end of each pass.
        setenv("VY_RESOURCE_DIR", folder.path().c_str(), 1);
        ASSERT_NE(start(1), nullptr);
        frames(kSettleFrames);
        openCredits();
        EXPECT_TRUE(menu->creditsOpen());
        EXPECT_EQ(menu->creditsText(), nullptr);
        EXPECT_EQ(menu->creditsPlane(), nullptr);
        ASSERT_NE(menu->closeLabel(), nullptr);
        // With no text or plane, the close label is still fully opaque so the panel can be closed.
        EXPECT_EQ(menu->closeLabel()->getOpacity(), 255);
        tap(keyOf(InputButton::Pause));
        frames(kSettleFrames);
        EXPECT_FALSE(menu->creditsOpen());
        EXPECT_EQ(menu->creditsDim(), nullptr);
        setenv("VY_RESOURCE_DIR", source.c_str(), 1);
    }
}

TEST_F(SocialMenuTest, BackClosesTheCreditsFirstThenLeavesForTheMainMenuHalfASecondLater) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // Both the Pause and D buttons act as back.
    for (uint32_t button : {InputButton::Pause, InputButton::D}) {
        SCOPED_TRACE(button);
        settings->setIntegerForKey("playMenuChoice", 5);
        ASSERT_NE(start(2), nullptr);
        frames(kSettleFrames);
        openCredits();
        // The first back press only closes the credits: the menu stays running.
        tap(keyOf(button));
        EXPECT_FALSE(menu->creditsOpen());
        frames(kSettleFrames);
        EXPECT_EQ(runningLayer<SocialMenu>(), menu);
        EXPECT_EQ(menu->creditsDim(), nullptr);

        audio.calls.clear();
        const int before = requests(SceneId::MainMenu);
        // Two quick presses give one select effect and one main-menu request, so a repeated press
        // while leaving is ignored; playMenuChoice changes from 5 to 0.
        tap(keyOf(button));
        tap(keyOf(button));
        EXPECT_EQ(audioCalls("effect select_effect.wav"), 1);
        EXPECT_EQ(settings->getIntegerForKey("playMenuChoice", -1), 0);
        // The request comes between 25 and 35 frames, about half a second after the press.
        frames(25);
        EXPECT_EQ(runningLayer<SocialMenu>(), menu);
        frames(10);
        EXPECT_TRUE(requested(SceneId::MainMenu));
        EXPECT_EQ(requests(SceneId::MainMenu), before + 1);
    }
    // The back item leaves the same way.
    ASSERT_NE(start(0), nullptr);
    frames(kSettleFrames);
    click(findByText(text("back_button")));
    frames(kSettleFrames);
    EXPECT_TRUE(requested(SceneId::MainMenu));
}

}  // namespace
