// The in-game scene in the scene harness with the fake board: the start, the pause menu and its
// three entries, the achievement codes and scores, game over and the high-score file, events
// raised on another thread, and what a finished scene leaves behind.
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/input/GxKeyboardHandler.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/EmuScene.h"
#include "game/scenes/GameOverScene.h"
#include "game/scenes/GxGameLayer.h"
#include "game/services/Achievement.h"
#include "game/services/SaveFiles.h"
#include "game/services/SceneHelper.h"
#include "game/services/UserAlert.h"
#include "platform/Folders.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/game/support/SceneHarness.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxUserDefault;

// Each scene registered in SetUp gets the tag kMarkerBase plus its SceneId, for example
// kMarkerBase + int(SceneId::Settings) for the settings screen; the game-over scene gets its own
// separate tag.
const int kMarkerBase = 6000;
const int kGameOverMarker = 5999;

// One instantiation per tag turns each marker scene into a plain function without state, which is
// the form setSceneCreator is given here.
template <int Id>
g2d::GxScene* requestedScene() {
    return gametest::sceneMarkedWith(Id);
}

GxUserDefault* settings() { return GxUserDefault::sharedUserDefault(); }

// The alerts shown, as "message|informative".
std::vector<std::string> s_alerts;
void recordAlert(const std::string& message, const std::string& informative) {
    s_alerts.push_back(message + "|" + informative);
}

class EmuSceneTest : public gametest::RunnerSceneHarness {
protected:
    // Every setting and save file the scene reads or writes is reset here, so each test starts
    // from zero counters, no ships, no unlocks and empty mission and high-score files.
    void SetUp() override {
        RunnerSceneHarness::SetUp();
        if (HasFatalFailure()) return;
        SceneHelper::setSceneCreator(SceneId::Settings, &requestedScene<kMarkerBase + int(SceneId::Settings)>);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &requestedScene<kMarkerBase + int(SceneId::MainMenu)>);
        SceneHelper::setSceneCreator(SceneId::MissionSelect, &requestedScene<kMarkerBase + int(SceneId::MissionSelect)>);
        SceneHelper::setSceneCreator(&GameOverScene::createScene, &requestedScene<kGameOverMarker>);
        AppConfig::getInstance()->setGameId(8);
        AppConfig::getInstance()->setPlayMode(0);
        for (const char* key : {"comeFromSettings", "comeFromEmuScene", "isHighScoreEnabled", "isNewHighScore"})
            settings()->setBoolForKey(key, false);
        for (const char* key : {"nbBombsUsed", "nbDeath", "newHighScore", "p1_score", "p2_score"})
            settings()->setIntegerForKey(key, 0);
        // The ships are keyed vyjet_ship1 to vyjet_ship14; CountersAndShips sets them one by one
        // through codes 18 to 31.
        for (int ship = 1; ship <= 14; ship++)
            settings()->setBoolForKey(("vyjet_ship" + std::to_string(ship)).c_str(), false);
        settings()->setIntegerForKey("nb_simultaneous_players", 1);
        settings()->setIntegerForKey("gameTag", 0);
        resetAchievements();
        for (const char* file : {"vyfi_missionunlock", "vyjet_missionunlock", "vyfi_highscores", "vyfi2_highscores"})
            truncateSaveFile(file);
    }
    void TearDown() override {
        // Creators, the alert hook and the harness are removed in this order, and the emulator is
        // finally booted with no board.
        quiesceRunner();
        for (SceneId id : {SceneId::Settings, SceneId::MainMenu, SceneId::MissionSelect})
            SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&GameOverScene::createScene, nullptr);
        setUserAlertFunction(nullptr);
        SceneHarness::TearDown();
        Emulator::Boot(nullptr, "");
    }
    // The list is rebuilt with kAchievementCount new entries that share the same id and title, so
    // an unlock can only be told apart by its index. The entries are deleted first because the
    // list holds raw pointers.
    static void resetAchievements() {
        truncateSaveFile("achievements");
        std::vector<Achievement*>& list = AchievementList();
        for (Achievement* a : list) delete a;
        list.clear();
        for (int i = 0; i < kAchievementCount; i++) list.push_back(new Achievement(i, "id", "title", 10, "icon"));
    }
    // The indices of the unlocked entries, compared against the expected sets in the case tables.
    static std::set<int> unlocked() {
        std::set<int> out;
        for (Achievement* a : AchievementList())
            if (a->isUnlocked()) out.insert(a->getIndex());
        return out;
    }
    // The scene as a game starts it: the board booted, then the scene run.
    EmuScene* startGame() {
        // A new board for every game; the tests count level starts in its log, so a second boot
        // would show up there.
        board = keepBoard(new FakeBoard(60.0f, 320, 240));
        Emulator::Boot(board, "vyfi");
        return enter();
    }
    // The scene run as it is (with "comeFromSettings" it starts paused).
    EmuScene* enter() {
        // scene is reset before the search, so a pointer to the scene of an earlier run never
        // survives a failed lookup. The first EmuScene among the running scene's children is used.
        // The check uses EXPECT because a fatal assert is not possible in a function that returns
        // a value, so callers use ASSERT_NE on the result.
        run(EmuScene::createScene());
        frames(3);
        scene = nullptr;
        g2d::GxArray* children = runningScene() ? runningScene()->getChildren() : nullptr;
        for (uint32_t i = 0; children && i < children->count() && !scene; i++)
            scene = dynamic_cast<EmuScene*>(children->objectAtIndex(i));
        EXPECT_NE(scene, nullptr);
        return scene;
    }
    // A missing child makes the cast return null, which is how the paused start is shown to have
    // no game layer yet.
    GxGameLayer* gameLayer() { return dynamic_cast<GxGameLayer*>(runningScene()->getChildByTag(GxGameLayer::kTag)); }
    // Counts the board's log lines that begin with "startLevel"; a resume that started the level
    // again would raise the count above 1.
    int levelStarts() {
        int n = 0;
        for (const std::string& line : board->log())
            if (line.rfind("startLevel", 0) == 0) n++;
        return n;
    }
    bool sceneRequested(SceneId id) { return findByTag(kMarkerBase + int(id)) != nullptr; }
    // Walks the keyboard dispatcher's handlers and compares each one's delegate with the given
    // one.
    bool isKeyboardDelegate(g2d::GxKeyboardDelegate* delegate) {
        g2d::GxArray* handlers = g2d::GxDirector::sharedDirector()->getKeyboardDispatcher()->getDelegates();
        for (uint32_t i = 0; i < handlers->count(); i++)
            if (static_cast<g2d::GxKeyboardHandler*>(handlers->objectAtIndex(i))->getDelegate() == delegate) return true;
        return false;
    }
    // A paused scene with no game running, for the event tables.
    EmuScene* pausedScene(int gameTag, int playMode) {
        settings()->setIntegerForKey("gameTag", gameTag);
        AppConfig::getInstance()->setPlayMode(playMode);
        settings()->setBoolForKey("comeFromSettings", true);
        return enter();
    }

    FakeBoard* board = nullptr;
    EmuScene* scene = nullptr;
};

TEST_F(EmuSceneTest, StartRunsTheLevelOnceAndThePauseMenuComesAndGoes) {
    ASSERT_NE(startGame(), nullptr);
    ASSERT_NE(gameLayer(), nullptr);
    EXPECT_EQ(levelStarts(), 1);
    // While the game runs, the pause overlay is hidden.
    EXPECT_FALSE(scene->isVisible());
    EXPECT_FALSE(Emulator::getInstance()->isPaused());

    // The resume entry does nothing while the menu is not shown.
    scene->resumeGame();
    frames(2);
    EXPECT_FALSE(Emulator::getInstance()->isPaused());
    EXPECT_FALSE(scene->isVisible());

    tap(g2d::kGxKeyEscape);
    // Escape pauses the emulator and stops the layer at once; the menu appears only after a frame
    // or two.
    EXPECT_TRUE(Emulator::getInstance()->isPaused());
    EXPECT_FALSE(gameLayer()->isRunning());
    frames(2);
    EXPECT_TRUE(scene->isPauseMenuShown());
    EXPECT_TRUE(scene->isVisible());

    // Resume enters the same layer again; the runner goes on without a second start.
    GxGameLayer* layer = gameLayer();
    scene->resumeGame();
    EXPECT_FALSE(scene->isPauseMenuShown());
    frames(2);
    EXPECT_EQ(gameLayer(), layer);
    EXPECT_TRUE(layer->isRunning());
    EXPECT_FALSE(scene->isVisible());
    EXPECT_FALSE(Emulator::getInstance()->isPaused());
    EXPECT_EQ(levelStarts(), 1);
}

TEST_F(EmuSceneTest, OptionsAndBackStartPausedAndResumeWithoutASecondStart) {
    ASSERT_NE(startGame(), nullptr);
    tap(g2d::kGxKeyEscape);
    frames(2);
    ASSERT_TRUE(scene->isPauseMenuShown());
    ASSERT_NE(scene->pauseItem(1), nullptr);
    // Entry 1 is the options entry; it requests the settings scene and stores "comeFromEmuScene".
    scene->pauseItem(1)->activate();
    frames(2);
    EXPECT_TRUE(sceneRequested(SceneId::Settings));
    EXPECT_TRUE(settings()->getBoolForKey("comeFromEmuScene", false));

    // The settings screen comes back to a new in-game scene.
    settings()->setBoolForKey("comeFromSettings", true);
    ASSERT_NE(enter(), nullptr);
    // Entering the scene consumes "comeFromSettings": the key reads false even with a default of
    // true.
    EXPECT_FALSE(settings()->getBoolForKey("comeFromSettings", true));
    EXPECT_TRUE(scene->isPauseMenuShown());
    EXPECT_TRUE(scene->isVisible());
    EXPECT_EQ(gameLayer(), nullptr);
    EXPECT_TRUE(Emulator::getInstance()->isPaused());

    scene->resumeGame();
    frames(3);
    ASSERT_NE(gameLayer(), nullptr);
    EXPECT_FALSE(Emulator::getInstance()->isPaused());
    // The board from the first start is still booted, so its log still shows exactly one level
    // start after the resume.
    EXPECT_EQ(levelStarts(), 1);
}

TEST_F(EmuSceneTest, QuitGoesToTheMainMenu) {
    ASSERT_NE(startGame(), nullptr);
    tap(g2d::kGxKeyEscape);
    frames(2);
    ASSERT_NE(scene->pauseItem(2), nullptr);
    // Entry 2 quits to the main menu and also sets "isFirstLaunch".
    scene->pauseItem(2)->activate();
    frames(3);
    EXPECT_TRUE(sceneRequested(SceneId::MainMenu));
    EXPECT_TRUE(settings()->getBoolForKey("isFirstLaunch", false));
}

// A mission bit of -1 means no bit is expected, and a null file means the unlock files are not
// checked at all. Traced from the table: code 1 on game tag 0 unlocks achievement 0 and sets bit
// 2, but on game tag 2 it sets only bit 1; training (play mode 2) keeps the bit and unlocks
// nothing.
TEST_F(EmuSceneTest, AchievementCodes) {
    const struct {
        const char* what;
        int gameTag, playMode;
        int code;
        std::set<int> achievements;
        int missionBit;  // -1: none
        const char* file;
    } cases[] = {
        {"level code 0", 0, 0, 0, {}, 0, "vyfi_missionunlock"},
        {"level code 11", 2, 0, 11, {}, 11, "vyjet_missionunlock"},
        {"code 1 on a first sequel", 0, 0, 1, {0}, 2, "vyfi_missionunlock"},
        {"code 1 on the third sequel is a level bit", 2, 0, 1, {}, 1, "vyjet_missionunlock"},
        {"code 2 on the third sequel", 2, 0, 2, {0}, 2, "vyjet_missionunlock"},
        {"code 2 on the first sequel is a level bit", 0, 0, 2, {}, 2, "vyfi_missionunlock"},
        {"code 1 in training: bit only", 0, 2, 1, {}, 2, "vyfi_missionunlock"},
        {"code 12", 0, 0, 12, {}, -1, nullptr},
        {"code 15", 0, 0, 15, {11}, -1, nullptr},
        {"code 17", 0, 0, 17, {13}, -1, nullptr},
        {"code 17 in training", 0, 2, 17, {}, -1, nullptr},
        {"code 32 on the third sequel", 2, 0, 32, {10}, -1, nullptr},
        {"code 32 elsewhere", 0, 0, 32, {}, -1, nullptr},
        {"code 33 on the first sequel", 0, 0, 33, {8}, -1, nullptr},
        {"code 33 on the second sequel", 1, 0, 33, {9}, -1, nullptr},
        {"code 34 on the first game", 3, 0, 34, {7}, -1, nullptr},
        {"code 99", 0, 0, 99, {}, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetAchievements();
        // Both unlock files are emptied for each case, so the only bit found is the one this case
        // set.
        for (const char* file : {"vyfi_missionunlock", "vyjet_missionunlock"}) truncateSaveFile(file);
        ASSERT_NE(pausedScene(c.gameTag, c.playMode), nullptr);
        scene->emuAchievement(c.code);
        frames(2);
        EXPECT_EQ(unlocked(), c.achievements);
        if (c.file) {
            // All twelve bits are checked, so exactly the expected bit must be set and no other.
            for (int bit = 0; bit < 12; bit++) EXPECT_EQ(readSaveFileBit(bit, c.file), bit == c.missionBit) << bit;
        }
    }
}

TEST_F(EmuSceneTest, CountersAndShips) {
    ASSERT_NE(pausedScene(2, 0), nullptr);
    // Traced: from 498, code 13 counts up to 499 with no unlock; the next code 13 unlocks
    // achievement 2 instead of counting, so the stored count stays 499.
    settings()->setIntegerForKey("nbBombsUsed", 498);
    scene->emuAchievement(13);
    frames(2);
    EXPECT_EQ(settings()->getIntegerForKey("nbBombsUsed", 0), 499);
    EXPECT_TRUE(unlocked().empty());
    scene->emuAchievement(13);
    frames(2);
    EXPECT_EQ(unlocked(), std::set<int>{2});
    EXPECT_EQ(settings()->getIntegerForKey("nbBombsUsed", 0), 499);

    resetAchievements();
    // Likewise, at 149 deaths code 14 unlocks achievement 1 and leaves the count at 149.
    settings()->setIntegerForKey("nbDeath", 149);
    scene->emuAchievement(14);
    frames(2);
    EXPECT_EQ(unlocked(), std::set<int>{1});
    EXPECT_EQ(settings()->getIntegerForKey("nbDeath", 0), 149);

    resetAchievements();
    // Code c sets ship c - 17, so codes 18 to 31 cover ships 1 to 14; achievement 3 unlocks only
    // at code 31, when the last ship is set.
    for (int code = 18; code <= 31; code++) {
        scene->emuAchievement(code);
        frames(2);
        EXPECT_EQ(settings()->getBoolForKey(("vyjet_ship" + std::to_string(code - 17)).c_str(), false), true);
        EXPECT_EQ(unlocked().count(3), code == 31 ? 1u : 0u) << code;
    }
}

TEST_F(EmuSceneTest, TrainingKeepsCountersAndShipsButUnlocksNothing) {
    ASSERT_NE(pausedScene(2, 2), nullptr);
    // With 499 bombs and ships 1 to 13 already set, the same codes would unlock achievements 2, 1
    // and 3 outside training. Here the death count still goes from 0 to 1 and ship 14 is set, but
    // nothing unlocks.
    settings()->setIntegerForKey("nbBombsUsed", 499);
    for (int ship = 1; ship <= 13; ship++) settings()->setBoolForKey(("vyjet_ship" + std::to_string(ship)).c_str(), true);
    for (int code : {13, 14, 31}) {
        scene->emuAchievement(code);
        frames(2);
    }
    EXPECT_EQ(settings()->getIntegerForKey("nbDeath", 0), 1);
    EXPECT_TRUE(settings()->getBoolForKey("vyjet_ship14", false));
    EXPECT_TRUE(unlocked().empty());
}

TEST_F(EmuSceneTest, TwoCodesBeforeAFrameAreProcessedOnePerRunOldestFirstAndNoneIsLost) {
    ASSERT_NE(pausedScene(0, 0), nullptr);
    scene->emuAchievement(3);
    scene->emuAchievement(5);
    // Two frames handle only the older code, 3; code 5 stays queued.
    frames(2);
    EXPECT_TRUE(readSaveFileBit(3, "vyfi_missionunlock"));
    EXPECT_FALSE(readSaveFileBit(5, "vyfi_missionunlock"));
    // The second code gets its own run without waiting for another event.
    frames(4);
    EXPECT_TRUE(readSaveFileBit(5, "vyfi_missionunlock"));
    scene->emuAchievement(7);
    frames(2);
    EXPECT_TRUE(readSaveFileBit(7, "vyfi_missionunlock"));
}

// Each death of the third sequel raises the death code and then its ship's code in one frame; the
// codes still queued when the scene leaves, whichever way, are counted all the same.
TEST_F(EmuSceneTest, CodesStillQueuedWhenTheSceneLeavesAreAllHandled) {
    // The leave value doubles as the pause entry's index for options (1) and quit (2).
    const struct {
        const char* what;
        int leave;  // 0 game over, 1 options, 2 quit
        SceneId next;  // unused for a game over, whose scene is built by its own function
    } cases[] = {
        {"game over", 0, SceneId::MainMenu},
        {"options", 1, SceneId::Settings},
        {"quit", 2, SceneId::MainMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings()->setIntegerForKey("nbDeath", 0);
        for (int ship = 1; ship <= 3; ship++)
            settings()->setBoolForKey(("vyjet_ship" + std::to_string(ship)).c_str(), false);
        ASSERT_NE(pausedScene(2, 0), nullptr);
        // Each death queues code 14 and then ship code 18 + death, and only one frame follows, so
        // codes are still queued when the scene leaves; the checks expect 3 deaths and ships 1 to
        // 3 after it.
        for (int death = 0; death < 3; death++) {
            scene->emuAchievement(14);
            scene->emuAchievement(18 + death);
            frames(1);
        }
        if (c.leave == 0) {
            scene->emuGameOver();
        } else {
            ASSERT_NE(scene->pauseItem(c.leave), nullptr);
            scene->pauseItem(c.leave)->activate();
        }
        frames(3);
        if (c.leave == 0)
            EXPECT_NE(findByTag(kGameOverMarker), nullptr);
        else
            EXPECT_TRUE(sceneRequested(c.next));
        EXPECT_EQ(settings()->getIntegerForKey("nbDeath", 0), 3);
        for (int ship = 1; ship <= 3; ship++)
            EXPECT_TRUE(settings()->getBoolForKey(("vyjet_ship" + std::to_string(ship)).c_str(), false)) << ship;
    }
}

// The thresholds traced from the table: 9,999,999 unlocks nothing, 10,000,000 unlocks 4,
// 99,999,999 adds 5, and 100,000,000 adds 6. In training nothing unlocks, though every case still
// stores the score as "p1_score".
TEST_F(EmuSceneTest, ScoreThresholds) {
    const struct {
        int score;
        int playMode;
        std::set<int> achievements;
    } cases[] = {{9999999, 0, {}},
                 {10000000, 0, {4}},
                 {99999999, 0, {4, 5}},
                 {100000000, 0, {4, 5, 6}},
                 {100000000, 2, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        resetAchievements();
        ASSERT_NE(pausedScene(0, c.playMode), nullptr);
        scene->emuHighScore(c.score, 1);
        frames(2);
        EXPECT_EQ(unlocked(), c.achievements);
        EXPECT_EQ(settings()->getIntegerForKey("p1_score", 0), c.score);
    }
}

// Each case reads and writes entry 1 of the high-score file, the entry for difficulty 1.
TEST_F(EmuSceneTest, GameOverStoresABetterScoreAtTheDifficultysEntry) {
    const struct {
        const char* what;
        int players, p1, p2, stored;
        bool enabled;
        bool newHigh;
        int file;  // the entry afterwards
    } cases[] = {
        {"better score", 1, 5000, 0, 4000, true, true, 5000},
        {"equal score writes nothing", 1, 4000, 0, 4000, true, false, 4000},
        {"two players: the better one", 2, 1000, 7000, 4000, true, true, 7000},
        {"player two ignored alone", 1, 1000, 7000, 4000, true, false, 4000},
        {"high score off", 1, 9000, 0, 4000, false, false, 4000},
    };
    // The difficulty is set back to 0 at the end, so later tests read entry 0.
    Emulator::SetDifficulty(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        truncateSaveFile("vyfi_highscores");
        // The stored entry is what a score must beat; in the "equal score" case 4000 does not beat
        // 4000, so nothing is written.
        writeSaveFileInt(c.stored, 1, "vyfi_highscores");
        settings()->setBoolForKey("isNewHighScore", false);
        settings()->setIntegerForKey("nb_simultaneous_players", c.players);
        settings()->setBoolForKey("isHighScoreEnabled", c.enabled);
        ASSERT_NE(pausedScene(0, 0), nullptr);
        // The scores are set after entering the scene, and are what the game-over handler compares
        // against the stored entry. With two players the better score counts (7000 over 1000);
        // alone, player 2's 7000 is ignored.
        settings()->setIntegerForKey("p1_score", c.p1);
        settings()->setIntegerForKey("p2_score", c.p2);
        scene->emuGameOver();
        frames(3);
        EXPECT_NE(findByTag(kGameOverMarker), nullptr);
        EXPECT_EQ(settings()->getBoolForKey("isNewHighScore", false), c.newHigh);
        if (c.newHigh) {
            EXPECT_EQ(settings()->getIntegerForKey("newHighScore", 0), c.file);
        }
        EXPECT_EQ(readSaveFileInt(1, "vyfi_highscores"), c.file);
    }
    Emulator::SetDifficulty(0);
}

// A better score whose write fails is not announced: the results would show a record that the next
// start does not have. The save files name the file that could not be written.
TEST_F(EmuSceneTest, AHighScoreThatCannotBeStoredIsNotAnnounced) {
    Emulator::SetDifficulty(1);
    truncateSaveFile("vyfi_highscores");
    writeSaveFileInt(4000, 1, "vyfi_highscores");
    settings()->setBoolForKey("isNewHighScore", false);
    // A sentinel: if it is still 123 afterwards, no new high score was written to the settings.
    settings()->setIntegerForKey("newHighScore", 123);
    settings()->setBoolForKey("isHighScoreEnabled", true);
    ASSERT_NE(pausedScene(0, 0), nullptr);
    settings()->setIntegerForKey("p1_score", 5000);
    char* file = getDocumentsFilePath("vyfi_highscores");
    const std::string path = file;
    std::free(file);
    const std::string folder = path.substr(0, path.rfind('/'));
    // A read-only folder makes the write of the high-score file fail.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    std::string said;
    {
        // The game over runs on this thread, so the override must be active here; the captured
        // output is where the save files' message is looked for.
        vytest::NoFileAccessOverride asUser;  // the game over runs on this thread
        vytest::AllOutputCapture out;
        scene->emuGameOver();
        frames(3);
        said = out.take();
    }
    // Write access is restored before the checks, so a failing check does not leave the folder
    // read-only.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_NE(findByTag(kGameOverMarker), nullptr);
    EXPECT_FALSE(settings()->getBoolForKey("isNewHighScore", false));
    EXPECT_EQ(settings()->getIntegerForKey("newHighScore", 0), 123);
    EXPECT_EQ(readSaveFileInt(1, "vyfi_highscores"), 4000);
    // The message names the full path and the EACCES text.
    EXPECT_NE(said.find("can not open file " + path + " (" + std::strerror(EACCES) + ")"), std::string::npos) << said;
    Emulator::SetDifficulty(0);
}

TEST_F(EmuSceneTest, AGameEndingBeforeItsFirstScoreStoresNoEarlierScore) {
    // The only score present is the previous game's; a game over with no new score must not store
    // it as this game's record.
    settings()->setIntegerForKey("p1_score", 888888);  // the last game's
    settings()->setBoolForKey("isHighScoreEnabled", true);
    ASSERT_NE(startGame(), nullptr);
    scene->emuGameOver();
    frames(3);
    EXPECT_FALSE(settings()->getBoolForKey("isNewHighScore", false));
    // The file was emptied in SetUp, so the entry at the current difficulty must still read 0.
    EXPECT_EQ(readSaveFileInt(Emulator::GetDifficulty(), "vyfi_highscores"), 0);
}

TEST_F(EmuSceneTest, EventsFromAnotherThreadRunOnTheMainThreadAtTheNextFrame) {
    ASSERT_NE(pausedScene(0, 0), nullptr);
    // These calls only queue the events; nothing is written until the main thread runs frames.
    std::thread other([this] {
        scene->emuAchievement(4);
        scene->emuHighScore(12345, 2);
        scene->emuHighScore(20000000, 1);
    });
    other.join();
    // Nothing touched off the main thread, nor before a frame has passed.
    EXPECT_FALSE(readSaveFileBit(4, "vyfi_missionunlock"));
    EXPECT_EQ(settings()->getIntegerForKey("p1_score", 0), 0);
    frames(2);
    EXPECT_TRUE(readSaveFileBit(4, "vyfi_missionunlock"));
    // Player 1's 20,000,000 lands in "p1_score", and player 2's 12,345 does not. The unlock of
    // achievement 4 comes from the score passing 10,000,000, while code 4 on game tag 0 only sets
    // mission bit 4.
    EXPECT_EQ(settings()->getIntegerForKey("p1_score", 0), 20000000);
    EXPECT_EQ(unlocked(), std::set<int>{4});
}

TEST_F(EmuSceneTest, MissionEndFromTheEmulationThreadOpensTheStageSelect) {
    ASSERT_NE(pausedScene(2, 1), nullptr);
    // emuPause on the other thread consumes the flag right away, since it reads false before any
    // frame; the stage select is requested only once frames run.
    missionEndPending.store(true);
    std::thread other([this] { scene->emuPause(); });
    other.join();
    EXPECT_FALSE(missionEndPending.load());
    frames(3);
    EXPECT_TRUE(sceneRequested(SceneId::MissionSelect));
    // exchange both checks the flag and clears it, so later tests do not inherit a pending return
    // from the mission.
    EXPECT_TRUE(returningFromMission.exchange(false));
}

TEST_F(EmuSceneTest, AFinishedSceneIsNoDelegateAndNoHandler) {
    ASSERT_NE(startGame(), nullptr);
    // The extra reference keeps the old scene valid after it is replaced, so it can still be
    // queried; the reference is released at the end.
    scene->retain();
    EmuScene* old = scene;
    ASSERT_TRUE(isKeyboardDelegate(old));
    old->emuGameOver();
    frames(3);
    ASSERT_NE(findByTag(kGameOverMarker), nullptr);
    EXPECT_FALSE(old->isRunning());
    // The finished scene is no longer among the keyboard delegates, so the Escape below cannot
    // open its pause menu.
    EXPECT_FALSE(isKeyboardDelegate(old));
    // Keys after the switch reach nobody of the finished game.
    tap(g2d::kGxKeyEscape);
    frames(2);
    EXPECT_FALSE(old->isPauseMenuShown());
    old->release();
}

// A user's copy of a stand-in ROM set with one file left out or cut short: the board refuses to
// boot, and the scene must not start a game on it.
TEST_F(EmuSceneTest, ARefusedRomSetIsNamedInAMessageAndLeadsBackToTheMenu) {
    // A case with cutShort false leaves its file out; one with cutShort true replaces it with a
    // five-byte file.
    const struct {
        const char* what;
        int gameTag;
        const char* set;
        const char* file;
        bool cutShort;  // else left out
    } cases[] = {
        {"a sequel's set without a graphics file", 0, "vyfi", "vyfi_gfxdata2.bin", false},
        {"the first game's set with a short program", 3, "vyrdan", "vyrdan_subcpu.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::TempDir user;
        const std::string built = std::string(VY_BINARY_DIR "/resources/roms/") + c.set;
        const std::string copy = user.path() + "/roms/" + c.set;
        ASSERT_TRUE(vy::makeFolders(copy));
        DIR* dir = opendir(built.c_str());
        ASSERT_NE(dir, nullptr) << built;
        int files = 0;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // This skips "." and "..", any other name that begins with a dot, and the file the
            // case removes.
            if (name[0] == '.' || name == c.file) continue;
            ASSERT_EQ(symlink((built + "/" + name).c_str(), (copy + "/" + name).c_str()), 0) << name;
            files++;
        }
        closedir(dir);
        // More than three files guards against an empty or wrong source folder, which would make
        // the refusal trivial.
        ASSERT_GT(files, 3);
        if (c.cutShort) vytest::writeFile(copy + "/" + c.file, "short", 5);

        settings()->setIntegerForKey("gameTag", c.gameTag);
        settings()->setIntegerForKey("p1_score", 777);  // the last game's, kept
        settings()->setBoolForKey("isHighScoreEnabled", true);
        truncateSaveFile("vyfi_highscores");
        writeSaveFileInt(4000, 0, "vyfi_highscores");
        s_alerts.clear();
        setUserAlertFunction(recordAlert);

        const std::string harnessResources = std::getenv("VY_RESOURCE_DIR");
        // The resource folder points at the user's copy only while the board boots, then is
        // restored, so the scene keeps the harness's resources.
        setenv("VY_RESOURCE_DIR", user.path().c_str(), 1);
        // Game tag 3 uses the first game's board; the other case uses the sequels' board.
        EmulatorBase* refused = c.gameTag == 3 ? static_cast<EmulatorBase*>(keepBoard(new VyrdanEmulator()))
                                               : keepBoard(new KorunSPIEmulator());
        Emulator::Boot(refused, c.set);
        setenv("VY_RESOURCE_DIR", harnessResources.c_str(), 1);
        ASSERT_FALSE(refused->isReady());

        run(EmuScene::createScene());
        frames(3);
        // Exactly one alert, naming the file that was left out or cut short.
        ASSERT_EQ(s_alerts.size(), 1u);
        EXPECT_NE(s_alerts[0].find(c.file), std::string::npos) << s_alerts[0];
        EXPECT_TRUE(sceneRequested(SceneId::MainMenu));
        EXPECT_EQ(findByTag(GxGameLayer::kTag), nullptr);
        // No game layer is created and the emulator stays paused; the previous game's score, the
        // high-score entry and the new-record flag are all left as they were.
        EXPECT_TRUE(Emulator::getInstance()->isPaused());
        EXPECT_EQ(settings()->getIntegerForKey("p1_score", 0), 777);
        EXPECT_EQ(readSaveFileInt(0, "vyfi_highscores"), 4000);
        EXPECT_FALSE(settings()->getBoolForKey("isNewHighScore", false));
        // The refused board is cleared before the next case boots its own.
        Emulator::Boot(nullptr, "");
    }
}

}  // namespace
