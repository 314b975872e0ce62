// The stage select in the scene harness, with mission-unlock files written by the tests: locked
// and unlocked stages, the full-unlock achievement, the runner stage of each button, the locked
// panel of the third sequel, the way on after a finished mission, the start from the beginning,
// back, and the runner's events that arrive on another thread.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/MissionFlags.h"
#include "game/scenes/MissionSelectVyfiJet.h"
#include "game/services/Achievement.h"
#include "game/services/InputMapping.h"
#include "game/services/SaveFiles.h"
#include "platform/MainThreadQueue.h"
#include "tests/game/scenes/SetupSceneTest.h"

namespace {

const char* const kUnlockFiles[4] = {"vyfi_missionunlock", "vyfi2_missionunlock", "vyjet_missionunlock",
                                     "vyrdan_missionunlock"};
const int kStageCounts[4] = {7, 7, 12, 8};
// 0.525 s of leaving moves.
const int kBeforeLeaving = 30;
const int kAfterLeaving = 34;

class StageSelectTest : public gametest::SetupSceneTest {
protected:
    // The game's unlock file holds exactly these bits (an empty file for none).
    void writeUnlocks(int gameTag, const std::vector<int>& bits) {
        std::ofstream(getSaveFilePath(kUnlockFiles[gameTag]), std::ios::trunc).close();
        for (int bit : bits) ASSERT_TRUE(setSaveFileBit(bit, kUnlockFiles[gameTag]));
    }
    std::vector<int> allStages(int gameTag) {
        std::vector<int> bits;
        for (int n = 1; n <= kStageCounts[gameTag]; n++) bits.push_back(n);
        return bits;
    }
    MissionSelectVyfiJet* start(int gameTag) {
        settings()->setIntegerForKey("gameTag", gameTag);
        AppConfig::getInstance()->setGameId(gameTag == 3 ? 7 : 8 + gameTag);
        run(MissionSelectVyfiJet::createScene());
        frames(settleFrames);
        select = runningLayer<MissionSelectVyfiJet>();
        EXPECT_NE(select, nullptr);
        startLog.clear();
        return select;
    }
    bool showsPicture(g2d::GxMenuItemSprite* item, const char* picture) {
        SceneHelper lookups;
        g2d::GxSprite* expected = lookups.createMenuSprite(picture);
        auto* normal = dynamic_cast<g2d::GxSprite*>(item->getNormalImage());
        return expected && normal && normal->getTexture() == expected->getTexture();
    }
    MissionSelectVyfiJet* select = nullptr;
};

TEST_F(StageSelectTest, AnEmptyUnlockFileLeavesOnlyStageOnePlayable) {
    const char* firstLabels[4] = {"ARACHI", "SWAMP", "01", "01"};
    for (int tag = 0; tag < 4; tag++) {
        SCOPED_TRACE(tag);
        writeUnlocks(tag, {});
        ASSERT_NE(start(tag), nullptr);
        ASSERT_EQ(select->stageCount(), kStageCounts[tag]);
        EXPECT_FALSE(select->stage(1).isLocked());
        ASSERT_NE(select->stageLabel(1), nullptr);
        EXPECT_EQ(std::string(select->stageLabel(1)->getString()), firstLabels[tag]);
        EXPECT_TRUE(showsPicture(select->stageItem(1), "vignette_arbo"));
        for (int n = 2; n <= kStageCounts[tag]; n++) {
            EXPECT_TRUE(select->stage(n).isLocked()) << n;
            EXPECT_EQ(select->stageLabel(n), nullptr) << n;
            EXPECT_TRUE(showsPicture(select->stageItem(n), "vignette_arbo_lock")) << n;
        }
        EXPECT_EQ(std::string(select->bottomLabel()->getString()), text("description_text"));
    }
}

// A stored game outside the four (a hand-edited settings file) is read as the nearest game: its
// stages show and boot it, where the screen had no stage at all before.
TEST_F(StageSelectTest, AStoredGameOutsideTheFourShowsTheNearestGamesStages) {
    const struct {
        int stored, game;
        const char* boot;
    } cases[] = {
        {-1, 0, "boot vyfi"},
        {INT32_MIN, 0, "boot vyfi"},
        {4, 3, "boot vyrdan"},
        {INT32_MAX, 3, "boot vyrdan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeUnlocks(c.game, {});
        settings()->setIntegerForKey("gameTag", c.stored);
        run(MissionSelectVyfiJet::createScene());
        frames(settleFrames);
        select = runningLayer<MissionSelectVyfiJet>();
        ASSERT_NE(select, nullptr);
        ASSERT_EQ(select->stageCount(), kStageCounts[c.game]);
        startLog.clear();
        click(select->stageItem(1));
        ASSERT_FALSE(startLog.empty());
        EXPECT_EQ(startLog.back(), c.boot);
    }
}

TEST_F(StageSelectTest, EveryThirdSequelStageUnlockedUnlocksTheAchievementOnEntry) {
    // As the splash screen builds the list.
    for (int i = 0; i < kAchievementCount; i++)
        AchievementList().push_back(new Achievement(i, kAchievementGameCenterIds[i], kAchievementTitleKeys[i],
                                                    kAchievementPoints[i], kAchievementIcons[i]));
    std::vector<int> bits = allStages(2);
    bits.pop_back();
    writeUnlocks(2, bits);
    ASSERT_NE(start(2), nullptr);
    EXPECT_FALSE(AchievementList().at(14)->isUnlocked());
    EXPECT_FALSE(select->stage(11).isLocked());
    EXPECT_TRUE(select->stage(12).isLocked());
    writeUnlocks(2, allStages(2));
    ASSERT_NE(start(2), nullptr);
    EXPECT_TRUE(AchievementList().at(14)->isUnlocked());
    EXPECT_EQ(std::string(select->stageLabel(12)->getString()), "SP2");
    for (Achievement* a : AchievementList()) delete a;
    AchievementList().clear();
}

TEST_F(StageSelectTest, EachButtonBootsItsGameAtTheRunnerStageOfThatButton) {
    const struct {
        int tag, button;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 1, {"stage 2", "characters 11", "boot vyfi2"}},
        {1, 2, {"stage 1", "characters 11", "boot vyfi2"}},
        {0, 7, {"stage 7", "characters 6", "boot vyfi"}},
        {3, 1, {"stage 0", "characters 1", "boot vyrdan"}},
        {3, 5, {"stage 5", "characters 1", "boot vyrdan"}},
        {3, 6, {"stage 7", "characters 1", "boot vyrdan"}},
        {2, 12, {"stage 12", "characters 15", "boot vyjet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " button " + std::to_string(c.button));
        writeUnlocks(c.tag, allStages(c.tag));
        settings()->setBoolForKey("ComeFromMissionSelect", false);
        const int boardsBefore = boardsMade;
        ASSERT_NE(start(c.tag), nullptr);
        click(select->stageItem(c.button));
        EXPECT_EQ(startLog, c.calls);
        EXPECT_EQ(boardsMade - boardsBefore, 1);
        EXPECT_EQ(settings()->getIntegerForKey("missionTag", 0), c.button);
        EXPECT_TRUE(settings()->getBoolForKey("ComeFromMissionSelect", false));
        EXPECT_FALSE(settings()->getBoolForKey("comeFromProgressionScreen", true));
        EXPECT_FALSE(nextStageRequested);
        EXPECT_TRUE(musicStopped());
        frames(2);
        EXPECT_TRUE(requested(SceneId::Emu));
    }
}

TEST_F(StageSelectTest, ALockedStageOfTheFirstGamesIgnoresThePress) {
    writeUnlocks(0, {});
    ASSERT_NE(start(0), nullptr);
    click(select->stageItem(3));
    frames(10);
    EXPECT_EQ(select->lockedInfoLayer(), nullptr);
    EXPECT_TRUE(startLog.empty());
    EXPECT_EQ(boardsMade, 0);
}

TEST_F(StageSelectTest, ALockedThirdSequelStageShowsItsPanelWhichBlocksTheStagesUntilClosed) {
    writeUnlocks(2, {1, 5});
    ASSERT_NE(start(2), nullptr);
    click(select->stageItem(3));
    frames(40);
    EXPECT_EQ(settings()->getIntegerForKey("missionTag", 0), 3);
    ASSERT_NE(select->lockedInfoLayer(), nullptr);
    EXPECT_EQ(select->lockedInfoLayer()->getOpacity(), 230);
    ASSERT_NE(select->lockedInfoText(), nullptr);
    EXPECT_EQ(std::string(select->lockedInfoText()->getString()), text("vyjet_info_mission_3"));
    // The screen behind is dimmed to about a tenth.
    EXPECT_LT(pixel(gametest::SceneHarness::kWidth - 20, gametest::SceneHarness::kHeight / 2)[1], 40);

    click(select->stageItem(5));
    frames(5);
    EXPECT_TRUE(startLog.empty());
    EXPECT_EQ(boardsMade, 0);

    click(select->lockedInfoClose());
    frames(40);
    EXPECT_EQ(select->lockedInfoLayer(), nullptr);
    click(select->stageItem(5));
    EXPECT_EQ(startLog, (std::vector<std::string>{"stage 5", "characters 15", "boot vyjet"}));
}

// Closed as soon as it opens, the panel goes from where its opening had brought it: its text and
// its button do not fade back in while it goes.
TEST_F(StageSelectTest, ALockedPanelClosedAsItOpensDoesNotComeBack) {
    writeUnlocks(2, {1});
    ASSERT_NE(start(2), nullptr);
    click(select->stageItem(3));
    frames(5);
    ASSERT_NE(select->lockedInfoText(), nullptr);
    click(select->lockedInfoClose());
    // It is taken away after half a second.
    for (int frame = 1; frame <= 25; frame++) {
        frames(1);
        ASSERT_NE(select->lockedInfoLayer(), nullptr);
        if (frame < 10) continue;
        EXPECT_EQ(int(select->lockedInfoText()->getDisplayedOpacity()), 0) << "frame " << frame;
        EXPECT_EQ(int(select->lockedInfoClose()->getDisplayedOpacity()), 0) << "frame " << frame;
    }
    frames(10);
    EXPECT_EQ(select->lockedInfoLayer(), nullptr);
}

TEST_F(StageSelectTest, AfterAFinishedMissionAStageLetsTheRunningBoardGoOn) {
    writeUnlocks(2, allStages(2));
    returningFromMission = true;
    ASSERT_NE(start(2), nullptr);
    EXPECT_EQ(std::string(select->bottomLabel()->getString()), text("select_next_level_label"));
    // The strip is a plain picture: pressing it does nothing.
    EXPECT_EQ(dynamic_cast<g2d::GxMenuItem*>(select->bottomStrip()), nullptr);
    clickAt(gametest::SceneHarness::kWidth / 2.0f, gametest::SceneHarness::kHeight / 12.0f);
    frames(kAfterLeaving);
    EXPECT_TRUE(returningFromMission);
    EXPECT_TRUE(startLog.empty());

    click(select->stageItem(4));
    EXPECT_EQ(startLog, std::vector<std::string>{"stage 4"});
    EXPECT_EQ(boardsMade, 0);
    EXPECT_TRUE(nextStageRequested);
    EXPECT_FALSE(returningFromMission);
    EXPECT_TRUE(settings()->getBoolForKey("comeFromProgressionScreen", false));
    frames(2);
    EXPECT_TRUE(requested(SceneId::Emu));
}

TEST_F(StageSelectTest, BackReturnsToTheModeSelectionAndEndsTheMissionReturn) {
    const struct {
        bool byKey;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byKey);
        writeUnlocks(1, {});
        returningFromMission = true;
        ASSERT_NE(start(1), nullptr);
        if (c.byKey)
            tap(InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause));
        else
            click(select->backItem());
        EXPECT_FALSE(returningFromMission);
        frames(kBeforeLeaving);
        EXPECT_FALSE(requested(SceneId::SelectMode));
        frames(kAfterLeaving - kBeforeLeaving);
        EXPECT_TRUE(requested(SceneId::SelectMode));
        EXPECT_FALSE(nextStageRequested);
        EXPECT_EQ(boardsMade, 0);
    }
}

TEST_F(StageSelectTest, TheBottomStripStartsTheGameFromItsBeginning) {
    const struct {
        int tag;
        std::vector<std::string> calls;
    } cases[] = {
        {1, {"stage 2", "characters 11", "boot vyfi2"}},
        {2, {"characters 15", "stage 1", "boot vyjet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        writeUnlocks(c.tag, {});
        AppConfig::getInstance()->setPlayMode(1);
        settings()->setBoolForKey("isHighScoreEnabled", false);
        ASSERT_NE(start(c.tag), nullptr);
        click(select->bottomStrip());
        frames(kBeforeLeaving);
        EXPECT_TRUE(startLog.empty());
        frames(kAfterLeaving - kBeforeLeaving);
        EXPECT_EQ(startLog, c.calls);
        EXPECT_EQ(AppConfig::getInstance()->getPlayMode(), 0);
        EXPECT_TRUE(settings()->getBoolForKey("isHighScoreEnabled", false));
        frames(2);
        EXPECT_TRUE(requested(SceneId::Emu));
    }
}

// Leaving, every element of the screen goes with the rest before the next scene comes: once the
// leaving moves' half second is over only the menu background is seen, whichever way the screen
// is left, however soon after it opened (its stages and map fade in one after the other for up
// to 0.875 s) and with the locked stage's panel open.
TEST_F(StageSelectTest, LeavingLeavesOnlyTheMenuBackgroundOnScreen) {
    const struct {
        const char* name;
        int gameTag;
        int openFrames;  // from the screen's opening to the press
        bool back;
        bool lockedPanel;
    } cases[] = {
        {"from the beginning", 0, settleFrames, false, false},
        {"back", 2, 60, true, false},
        {"from the beginning at once", 0, 5, false, false},
        {"back while the map fades in", 2, settleFrames, true, false},
        {"back at once", 3, 5, true, false},
        {"back with the locked panel open", 2, 60, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeUnlocks(c.gameTag, {1});
        settings()->setIntegerForKey("gameTag", c.gameTag);
        AppConfig::getInstance()->setGameId(c.gameTag == 3 ? 7 : 8 + c.gameTag);
        run(MissionSelectVyfiJet::createScene());
        frames(c.openFrames);
        select = runningLayer<MissionSelectVyfiJet>();
        ASSERT_NE(select, nullptr);
        if (c.lockedPanel) {
            click(select->stageItem(3));
            frames(40);
            ASSERT_NE(select->lockedInfoLayer(), nullptr);
        }
        if (c.back)
            tap(InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause));
        else
            click(select->bottomStrip());
        expectOnlyBackdropUntilTheNextScene<MissionSelectVyfiJet>(select->menuBackground(), kAfterLeaving);
    }
}

// Once the screen is being left none of its controls answers: a stage, the bottom strip or back
// clicked where they were while the leaving moves run, or a stage held while the back key leaves,
// boots, plays and shows nothing, and the screen goes where it was leaving for.
TEST_F(StageSelectTest, OnceLeavingNoControlAnswers) {
    enum Way { Back, FromBeginning };
    enum Control { Stage, Strip, BackItem };
    const struct {
        const char* name;
        int gameTag;
        Way way;
        Control control;
        int framesLater;  // from the press that leaves to the click, or to the end of the held press
        bool held;        // pressed before the back key leaves
        std::vector<std::string> calls;
    } cases[] = {
        {"stage after back", 2, Back, Stage, 3, false, {}},
        {"stage late after back", 3, Back, Stage, 25, false, {}},
        {"stage after the bottom strip", 0, FromBeginning, Stage, 10, false, {"stage 2", "characters 6", "boot vyfi"}},
        {"bottom strip after back", 1, Back, Strip, 2, false, {}},
        {"back after the bottom strip", 1, FromBeginning, BackItem, 2, false,
         {"stage 2", "characters 11", "boot vyfi2"}},
        {"stage held while the back key leaves", 2, Back, Stage, 5, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeUnlocks(c.gameTag, allStages(c.gameTag));
        const int boardsBefore = boardsMade;
        ASSERT_NE(start(c.gameTag), nullptr);
        // Stage 2: the first game's stage 1 is where its start from the beginning boots.
        g2d::GxNode* control = c.control == Stage   ? static_cast<g2d::GxNode*>(select->stageItem(2))
                               : c.control == Strip ? select->bottomStrip()
                                                    : select->backItem();
        ASSERT_NE(control, nullptr);
        const std::array<float, 2> at = worldCentre(control);
        const int effectsBefore = effects();
        if (c.held) touchDown(at[0], at[1]);
        if (c.held)
            tap(InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause));
        else
            click(c.way == Back ? static_cast<g2d::GxNode*>(select->backItem()) : select->bottomStrip());
        frames(c.framesLater);
        if (c.held)
            touchUp(at[0], at[1]);
        else
            clickAt(at[0], at[1]);
        expectOnlyBackdropUntilTheNextScene<MissionSelectVyfiJet>(select->menuBackground(), kAfterLeaving,
                                                                  c.framesLater);
        frames(2);
        EXPECT_TRUE(requested(c.way == Back ? SceneId::SelectMode : SceneId::Emu));
        EXPECT_EQ(startLog, c.calls);
        EXPECT_EQ(boardsMade - boardsBefore, c.way == Back ? 0 : 1);
        // Leaving's own, and the start's.
        EXPECT_EQ(effects() - effectsBefore, c.way == Back ? 1 : 2);
    }
}

// The locked panel closed just before the back key: its going, half a second later, turns the
// stages' touch back on while the screen still leaves; a stage clicked then boots nothing.
TEST_F(StageSelectTest, ALockedPanelGoingWhileTheScreenLeavesGivesNoStageBack) {
    writeUnlocks(2, {1});
    ASSERT_NE(start(2), nullptr);
    click(select->stageItem(3));
    frames(40);
    ASSERT_NE(select->lockedInfoLayer(), nullptr);
    const std::array<float, 2> at = worldCentre(select->stageItem(1));
    click(select->lockedInfoClose());
    frames(1);
    tap(InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause));
    // The panel goes after its half second, the screen after 0.525 s: the click lands between.
    for (int frame = 0; select->lockedInfoLayer() && frame < kAfterLeaving; frame++) frames(1);
    ASSERT_EQ(select->lockedInfoLayer(), nullptr);
    ASSERT_FALSE(requested(SceneId::SelectMode));
    clickAt(at[0], at[1]);
    frames(kAfterLeaving - kBeforeLeaving);
    EXPECT_TRUE(requested(SceneId::SelectMode));
    EXPECT_TRUE(startLog.empty());
    EXPECT_EQ(boardsMade, 0);
}

// The runner may raise these on its emulation thread; the scene graph is the main thread's.
TEST_F(StageSelectTest, RunnerEventsFromAnotherThreadReturnToTheMainMenuOnTheMainThread) {
    const struct {
        bool setupFailed;
    } cases[] = {{true}, {false}};
    vy::setMainThread();
    vy::drainMainThreadQueue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setupFailed);
        settings()->setBoolForKey("isFirstLaunch", false);
        settings()->setBoolForKey("showAlertView", false);
        writeUnlocks(0, {});
        ASSERT_NE(start(0), nullptr);
        std::thread emulation([&] {
            // Twice: the return is queued once.
            for (int i = 0; i < 2; i++) c.setupFailed ? select->emuMPSetupFailed() : select->emuExit();
        });
        emulation.join();
        EXPECT_EQ(settings()->getBoolForKey("showAlertView", false), c.setupFailed);
        // Nothing happens before the main thread runs its queue (the harness's frames drain it,
        // as the window's ticks do); the return is queued once.
        EXPECT_EQ(runningLayer<MissionSelectVyfiJet>(), select);
        EXPECT_FALSE(requested(SceneId::MainMenu));
        EXPECT_EQ(vy::drainMainThreadQueue(), 1);
        frames(2);
        EXPECT_TRUE(requested(SceneId::MainMenu));
        EXPECT_TRUE(settings()->getBoolForKey("isFirstLaunch", false));
    }
}

}  // namespace
