// The achievements screen in the scene harness: paging through the new achievements and the
// arrows' states, the new high score's page and its report to the game service, the score text,
// when the rating prompt is asked for, and what leaving clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "game/scenes/AchievementsScreen.h"
#include "tests/game/scenes/ResultsFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxUserDefault;

// Counts the screen's rating prompt requests through the hook installed in SetUp.
int g_ratingPrompts = 0;
void countRatingPrompt() { g_ratingPrompts++; }

// The page changes take an eighth of a second.
const int kPageFrames = 12;

class AchievementsScreenTest : public gametest::ResultsFixture {
protected:
    // Resets the counter, installs the hook and selects game tag 0 before each test.
    void SetUp() override {
        ResultsFixture::SetUp();
        if (HasFatalFailure()) return;
        g_ratingPrompts = 0;
        AchievementsScreen::setRatingPromptRequest(&countRatingPrompt);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 0);
    }
    void TearDown() override {
        // Removes the hook so that no later test calls the counter.
        AchievementsScreen::setRatingPromptRequest(nullptr);
        ResultsFixture::TearDown();
    }
    // Relocks all achievements and then unlocks the first N, so exactly N are new. The high score
    // flag and the score are stored before the scene is built, and kPageFrames lets the opening
    // page change finish before the layer is fetched.
    AchievementsScreen* start(int newAchievements, bool highScore, int score = 0) {
        relockAchievements();
        for (int i = 0; i < newAchievements; i++) unlockAchievement(i);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setBoolForKey("isNewHighScore", highScore);
        settings->setIntegerForKey("newHighScore", score);
        run(AchievementsScreen::createScene());
        frames(kPageFrames);
        screen = runningLayer<AchievementsScreen>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // An arrow counts as shown at opacity 255 and as acting while it has a target; the check fails
    // the test if the two disagree.
    static bool active(g2d::GxMenuItemSprite* arrow) {
        const bool shown = arrow->getOpacity() == 255, acting = arrow->getTarget() != nullptr;
        EXPECT_EQ(shown, acting) << "an arrow is shown exactly while it acts";
        return shown && acting;
    }
    // The rows in use in the current view; a row in use shows a title and its points.
    int rowsShown() {
        int shown = 0;
        // A row with a title but no points, or the reverse, fails the check at that row.
        for (int row = 0; row < AchievementsScreen::kRows; row++) {
            const std::string title = screen->rowTitle(row)->getString();
            const std::string points = screen->rowPoints(row)->getString();
            EXPECT_EQ(title.empty(), points.empty()) << row;
            if (!title.empty()) shown++;
        }
        return shown;
    }
    // Returns "(none)" when there is no label, so a comparison fails readably instead of reading
    // through null.
    std::string score() { return screen->scoreLabel() ? screen->scoreLabel()->getString() : "(none)"; }

    AchievementsScreen* screen = nullptr;
};

// Seven new achievements give views of 3, 3 and 1, and four give 3 and 1. The left arrow acts past
// the first view and the right arrow before the last.
TEST_F(AchievementsScreenTest, NewAchievementsArePagedThreeAtATime) {
    const struct {
        int count;
        std::vector<int> views;
    } cases[] = {{7, {3, 3, 1}}, {3, {3}}, {4, {3, 1}}, {1, {1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ASSERT_NE(start(c.count, false), nullptr);
        EXPECT_EQ(screen->newAchievementCount(), c.count);
        // With a single view last is 0, so neither arrow may act.
        const int last = int(c.views.size()) - 1;
        // Forward through every view with the right arrow, then back with the left one.
        for (int v = 0; v <= last; v++) {
            SCOPED_TRACE(v);
            EXPECT_EQ(screen->viewIndex(), v);
            EXPECT_EQ(rowsShown(), c.views[v]);
            EXPECT_EQ(active(screen->leftArrow()), v > 0);
            EXPECT_EQ(active(screen->rightArrow()), v < last);
            if (v < last) {
                click(screen->rightArrow());
                frames(kPageFrames);
            }
        }
        for (int v = last; v > 0; v--) {
            click(screen->leftArrow());
            frames(kPageFrames);
        }
        EXPECT_EQ(screen->viewIndex(), 0);
        EXPECT_EQ(rowsShown(), c.views[0]);
        EXPECT_FALSE(active(screen->leftArrow()));
        EXPECT_EQ(active(screen->rightArrow()), last > 0);
    }
    // The rows show the achievements in list order with their points.
    ASSERT_NE(start(7, false), nullptr);
    click(screen->rightArrow());
    frames(kPageFrames);
    click(screen->rightArrow());
    frames(kPageFrames);
    EXPECT_EQ(std::string(screen->rowTitle(0)->getString()), AchievementList()[6]->getTitle());
    EXPECT_EQ(std::string(screen->rowPoints(0)->getString()),
              std::to_string(AchievementList()[6]->getPoints()) + " pts");
}

// Each case pairs a game tag and a difficulty with a service category. With no new achievement the
// score page is the only one left, and the service gets exactly one call, "score <category> 4321".
TEST_F(AchievementsScreenTest, ANewHighScoreAloneIsOnePageReportedToTheService) {
    const struct {
        int tag;
        int difficulty;
        const char* category;
    } cases[] = {{1, 1, "MAC_VYFI2_HARD"}, {3, 0, "MAC_VYRDAN_MEDIUM"}, {2, 2, "MAC_VYJET_MEDIUM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", c.tag);
        Emulator::SetDifficulty(c.difficulty);
        service->calls.clear();
        ASSERT_NE(start(0, true, 4321), nullptr);
        EXPECT_EQ(screen->pagesLeft(), 1);
        // The leaving corner is on screen, flush with the left edge, without a page change.
        EXPECT_FLOAT_EQ(screen->miniSlide()->getPositionX(), 0);
        EXPECT_EQ(score(), "SCORE: 4321");
        EXPECT_EQ(screen->scoreLabel()->getOpacity(), 255);
        EXPECT_EQ(serviceCalls(), std::vector<std::string>{std::string("score ") + c.category + " 4321"});
    }
}

// Writes a strings file whose "score2" format is the case's text and loads it. Only the first X is
// replaced by 90210, and a format with no X is shown as it is.
TEST_F(AchievementsScreenTest, TheScoreReplacesTheFirstXOnly) {
    const std::string file = "translations/yq_strings_scoretext.xml";
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {{"SCORE: X", "SCORE: 90210"}, {"X AND X", "90210 AND X"}, {"NO MARK", "NO MARK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n") +
                                 "<string name=\"score2\">" + c.format + "</string>\n</resources>\n";
        const std::string path = std::string(VY_BINARY_DIR) + "/test-resources/" + file;
        // Written under the binary directory's test resources, where the loader is then asked for
        // the file by name.
        ASSERT_TRUE(vytest::writeFile(path, body.data(), body.size()));
        ASSERT_TRUE(StringsLoader::getInstance()->loadFile("strings_scoretext.xml"));
        ASSERT_NE(start(0, true, 90210), nullptr);
        EXPECT_EQ(score(), c.shown);
    }
    // Reloads English so that later tests see the usual strings.
    StringsLoader::getInstance()->loadLanguage(StringsLoader::English);
}

// The save file is chosen by tag % 4. For tag 0, flags 2, 5 and 7 prompt, even several of them
// only once, while flags 0, 1, 8 and 9 do not. Tag 4 reads the same file as tag 0, yet flags 2 and
// 3 give no prompt.
TEST_F(AchievementsScreenTest, AsksForTheRatingPromptWhenALaterMissionIsUnlocked) {
    const struct {
        int tag;
        std::vector<int> unlocked;
        int prompts;
    } cases[] = {
        {0, {}, 0},        {0, {1}, 0},  {0, {0, 1}, 0}, {0, {2}, 1},     {0, {7}, 1}, {0, {2, 5, 7}, 1},
        {0, {8, 9}, 0},    {2, {12}, 1}, {2, {13}, 0},   {3, {8}, 1},     {1, {3}, 1}, {4, {2, 3}, 0},
    };
    const char* files[] = {"vyfi_missionunlock", "vyfi2_missionunlock", "vyjet_missionunlock", "vyrdan_missionunlock"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << c.unlocked.size() << " flags");
        // Deletes all four save files so each case starts with no flags set.
        for (const char* f : files) std::remove(getSaveFilePath(f).c_str());
        for (int flag : c.unlocked) ASSERT_TRUE(setSaveFileBit(flag, files[c.tag % 4]));
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", c.tag);
        g_ratingPrompts = 0;
        ASSERT_NE(start(0, true, 100), nullptr);
        EXPECT_EQ(g_ratingPrompts, c.prompts);
    }
    // Only a new high score asks.
    setSaveFileBit(5, files[0]);
    GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 0);
    g_ratingPrompts = 0;
    // Two new achievements and no high score, with a flag that prompts for tag 0 already set.
    ASSERT_NE(start(2, false), nullptr);
    EXPECT_EQ(g_ratingPrompts, 0);
}

// Runs once with keys and once with clicks. Four new achievements plus a high score leave two
// pages. Back moves to the score page, and a further press leaves, clearing what was new.
TEST_F(AchievementsScreenTest, BackShowsTheHighScoreThenLeavesClearingWhatWasNew) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey);
        ASSERT_NE(start(4, true, 777), nullptr);
        EXPECT_EQ(screen->pagesLeft(), 2);
        EXPECT_EQ(screen->scoreLabel()->getOpacity(), 0);
        EXPECT_LT(screen->miniSlide()->getPositionX(), 0);
        if (byKey)
            tap(keyOf(InputButton::Pause));
        else
            click(screen->fullSlide());
        // Waits for two page changes and two frames more before checking the score page.
        frames(2 * kPageFrames + 2);
        EXPECT_EQ(screen->pagesLeft(), 1);
        EXPECT_EQ(screen->scoreLabel()->getOpacity(), 255);
        EXPECT_EQ(screen->rowTitle(0)->getOpacity(), 0);
        EXPECT_EQ(screen->rightArrow()->getOpacity(), 0);
        EXPECT_FLOAT_EQ(screen->miniSlide()->getPositionX(), 0);
        // The full slide acts no more: a click there leaves nothing.
        click(screen->fullSlide());
        EXPECT_EQ(screen->pagesLeft(), 1);

        audio.calls.clear();
        // Set false first, so reading true afterwards shows that leaving set it.
        settings->setBoolForKey("isFirstLaunch", false);
        const int before = requests(SceneId::MainMenu);
        if (byKey) {
            tap(keyOf(InputButton::D));
            // Two presses, yet the checks below expect one select effect and one MainMenu request.
            tap(keyOf(InputButton::D));
        } else {
            click(screen->miniSlide());
        }
        EXPECT_FALSE(settings->getBoolForKey("isNewHighScore", true));
        EXPECT_FALSE(hasNewAchievements());
        EXPECT_EQ(audioCalls("effect select_effect.wav"), 1);
        frames(kPageFrames + 2);
        EXPECT_TRUE(requested(SceneId::MainMenu));
        EXPECT_EQ(requests(SceneId::MainMenu), before + 1);
        EXPECT_TRUE(settings->getBoolForKey("isFirstLaunch", false));
    }
}

}  // namespace
