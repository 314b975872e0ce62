// The mode selection in the scene harness: what a first entry and a return from the key
// configuration show and store, lives, slave and difficulty, the emulated volume, and the three
// modes (the runner commands read back in order, the next scene seen by the id requested).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/BoardFactory.h"
#include "game/scenes/GameStart.h"
#include "game/scenes/SelectMode.h"
#include "game/services/InputMapping.h"
#include "game/services/SaveFiles.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/game/scenes/SetupSceneTest.h"

namespace {

using g2d::GxUserDefault;

// A board whose init takes the difficulty as the real boards do: none in intro mode.
class DifficultyTakingBoard : public FakeBoard {
public:
    // The difficulty is read before FakeBoard::init and written back after it, so whatever the
    // base init leaves in the emulator's difficulty is overwritten; in intro mode -1 is written
    // instead, so a kept difficulty shows the board was booted outside intro mode.
    void init(const char* gameName, int sampleRate) override {
        const int difficulty = Emulator::IsIntroMode() ? -1 : Emulator::GetDifficulty();
        FakeBoard::init(gameName, sampleRate);
        Emulator::SetDifficulty(difficulty);
    }
};

// Board maker handed to setBoardMaker: it bumps the harness's count, records the tag and keeps the
// new board in lastBoard, which the intro-mode test deletes itself at the end of each case.
EmulatorBase* difficultyTakingBoard(int gameTag) {
    gametest::SceneHarness::boardsMade++;
    gametest::SceneHarness::lastBoardTag = gameTag;
    gametest::SceneHarness::lastBoard = new DifficultyTakingBoard();
    return gametest::SceneHarness::lastBoard;
}

class SelectModeTest : public gametest::SetupSceneTest {
protected:
    // The tag is stored before the scene is created so the scene can read it when it opens; one
    // frame lets it become the running scene before its layer is fetched. EXPECT_NE is used
    // because gtest's ASSERT_* only work in void functions, so callers ASSERT on the returned
    // pointer.
    SelectMode* start(int gameTag) {
        settings()->setIntegerForKey("gameTag", gameTag);
        run(SelectMode::createScene());
        frames(1);
        mode = runningLayer<SelectMode>();
        EXPECT_NE(mode, nullptr);
        return mode;
    }
    // Layer of the latest start, read by the test bodies; only the next start replaces it.
    SelectMode* mode = nullptr;
};

// SetUp leaves commingKeyConfiguration false, so this is a first entry: the stored two players and
// pads 0 and 1 are dropped even with two pads attached, and both controller items are hidden
// (opacity 0) and disabled.
TEST_F(SelectModeTest, AFirstEntryShowsOnePlayerOnKeyboardsWhateverWasStored) {
    settings()->setIntegerForKey("nb_simultaneous_players", 2);
    settings()->setIntegerForKey("p1_joystickID", 0);
    settings()->setIntegerForKey("p2_joystickID", 1);
    pads.pads = {{"Pad A", 2, 0, 8}, {"Pad B", 2, 0, 8}};
    ASSERT_NE(start(1), nullptr);
    frames(settleFrames);
    EXPECT_EQ(mode->players(), 1);
    EXPECT_EQ(settings()->getIntegerForKey("nb_simultaneous_players", 0), 1);
    EXPECT_EQ(settings()->getIntegerForKey("p1_joystickID", 0), -1);
    EXPECT_EQ(settings()->getIntegerForKey("p2_joystickID", 0), -1);
    EXPECT_TRUE(mode->takenGamepads().empty());
    EXPECT_EQ(std::string(mode->playersLabel()->getString()), text("singleplayer_label"));
    for (int p = 1; p <= 2; p++) {
        EXPECT_EQ(std::string(mode->controllerLabel(p)->getString()), text("keyboard_label"));
        EXPECT_EQ(mode->controllerItem(p)->getOpacity(), 0);
        EXPECT_FALSE(mode->controllerItem(p)->isEnabled());
    }
}

// The flag is consumed on entry (stored false), player 2 stays on the keyboard while player 1
// keeps pad 0, whose name appears in its label, and its item becomes fully opaque.
TEST_F(SelectModeTest, AnEntryFromTheKeyConfigurationKeepsPlayersAndControllers) {
    settings()->setBoolForKey("commingKeyConfiguration", true);
    settings()->setIntegerForKey("nb_simultaneous_players", 2);
    settings()->setIntegerForKey("p1_joystickID", 0);
    settings()->setIntegerForKey("p2_joystickID", -1);
    pads.pads = {{"Pad A", 2, 0, 8}};
    ASSERT_NE(start(2), nullptr);
    frames(settleFrames);
    EXPECT_FALSE(settings()->getBoolForKey("commingKeyConfiguration", true));
    EXPECT_EQ(mode->players(), 2);
    EXPECT_EQ(settings()->getIntegerForKey("nb_simultaneous_players", 0), 2);
    EXPECT_EQ(settings()->getIntegerForKey("p1_joystickID", -1), 0);
    EXPECT_EQ(settings()->getIntegerForKey("p1_currentController", 0), 2);
    EXPECT_EQ(settings()->getIntegerForKey("p2_joystickID", 0), -1);
    EXPECT_EQ(std::string(mode->controllerLabel(1)->getString()), "Pad A");
    EXPECT_EQ(std::string(mode->controllerLabel(2)->getString()), text("keyboard_label"));
    EXPECT_EQ(mode->controllerItem(1)->getOpacity(), 255);
    EXPECT_TRUE(mode->controllerItem(2)->isEnabled());
}

// A stored 4 is already corrected and written back after the single frame of start; starting from
// 5, three clicks toggle 3, 5, 3, and each click plays one select effect, hence 3.
TEST_F(SelectModeTest, LivesAreFiveOrThreeAndAnyOtherStoredValueBecomesFive) {
    settings()->setIntegerForKey("nbLives", 4);
    ASSERT_NE(start(0), nullptr);
    EXPECT_EQ(mode->lives(), 5);
    EXPECT_EQ(settings()->getIntegerForKey("nbLives", 0), 5);
    EXPECT_EQ(std::string(mode->livesLabel()->getString()), text("lives_label") + "5");
    frames(settleFrames);
    for (int expected : {3, 5, 3}) {
        click(mode->livesButton());
        EXPECT_EQ(settings()->getIntegerForKey("nbLives", 0), expected);
        EXPECT_EQ(std::string(mode->livesLabel()->getString()), text("lives_label") + std::to_string(expected));
    }
    EXPECT_EQ(effects(), 3);
}

// A hand-edited settings file: a difficulty or player count outside what the screen offers is read
// as the nearest offered value, so the board gets a difficulty whose high score has a table entry.
TEST_F(SelectModeTest, StoredDifficultyAndPlayerCountOutsideTheirRangeAreBroughtIntoIt) {
    // Difficulty is brought into 0..1 and players into 1..2, e.g. 999999 gives 1 (hard), -2 gives
    // 0 (medium), a stored 3 players gives 2.
    const struct {
        int storedDifficulty, difficulty;
        const char* label;
        int storedPlayers, players;
    } cases[] = {
        {999999, 1, "difficulty_hard", 2000000000, 2},
        {-2, 0, "difficulty_medium", -5, 1},
        {2, 1, "difficulty_hard", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedDifficulty);
        // The key name is spelled as the scene stores it; commingKeyConfiguration is set so the
        // stored player count is kept (and so brought into range) instead of reset to 1 as on a
        // first entry.
        settings()->setIntegerForKey("difficuly", c.storedDifficulty);
        settings()->setBoolForKey("commingKeyConfiguration", true);
        settings()->setIntegerForKey("nb_simultaneous_players", c.storedPlayers);
        ASSERT_NE(start(0), nullptr);
        frames(settleFrames);
        EXPECT_EQ(mode->difficulty(), c.difficulty);
        EXPECT_EQ(mode->players(), c.players);
        EXPECT_EQ(std::string(mode->difficultyLabel()->getString()), text(c.label));
        startLog.clear();
        click(mode->modeStrip(0));
        // 38 frames is past the 36 by which arcade has issued its commands; the first command
        // carries the corrected difficulty, which is also stored back.
        frames(38);
        ASSERT_FALSE(startLog.empty());
        EXPECT_EQ(startLog.front(), "difficulty " + std::to_string(c.difficulty));
        EXPECT_EQ(settings()->getIntegerForKey("difficuly", -1), c.difficulty);
        Emulator::Boot(nullptr, "");
    }
}

// A stored game outside the four (a hand-edited settings file) is read as the nearest game: its
// set-up is taken and arcade boots its set, where nothing was booted before.
TEST_F(SelectModeTest, AStoredGameOutsideTheFourStartsTheNearestGame) {
    // Stored tags below 0 start game id 8 (set vyfi, tag 0), tags above 3 start game id 7 (set
    // vyrdan, tag 3), as in the arcade table further down.
    const struct {
        int stored, gameId;
        const char* boot;
    } cases[] = {
        {-1, 8, "boot vyfi"},
        {INT32_MIN, 8, "boot vyfi"},
        {4, 7, "boot vyrdan"},
        {INT32_MAX, 7, "boot vyrdan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Reset to 0 before each case so a matching id shows the scene itself set it on opening.
        AppConfig::getInstance()->setGameId(0);
        ASSERT_NE(start(c.stored), nullptr);
        EXPECT_EQ(AppConfig::getInstance()->getGameId(), c.gameId);
        frames(settleFrames);
        startLog.clear();
        click(mode->modeStrip(0));
        frames(38);
        ASSERT_FALSE(startLog.empty());
        EXPECT_EQ(startLog.back(), c.boot);
        Emulator::Boot(nullptr, "");
    }
}

// Of the tags 0 to 3 only 1 and 2 get a slave button; without it the lives button sits alone at
// the centre of the layer.
TEST_F(SelectModeTest, OnlyTheSecondAndThirdSequelHaveTheSlaveButton) {
    const struct {
        int tag;
        bool slave;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        settings()->setBoolForKey("slaveMode", false);
        ASSERT_NE(start(c.tag), nullptr);
        const float centre = mode->width() / 2;
        if (!c.slave) {
            EXPECT_EQ(mode->slaveButton(), nullptr);
            EXPECT_FLOAT_EQ(mode->livesButton()->getPosition().x, centre);
            continue;
        }
        ASSERT_NE(mode->slaveButton(), nullptr);
        // Side by side about the centre.
        EXPECT_LT(mode->livesButton()->getPosition().x, centre);
        EXPECT_GT(mode->slaveButton()->getPosition().x, centre);
        frames(settleFrames);
        EXPECT_EQ(std::string(mode->slaveLabel()->getString()), text("slaveMode_label") + text("off_label"));
        click(mode->slaveButton());
        EXPECT_TRUE(settings()->getBoolForKey("slaveMode", false));
        EXPECT_EQ(std::string(mode->slaveLabel()->getString()), text("slaveMode_label") + text("on_label"));
        // The replacement label is attached to the button, not elsewhere on the layer.
        EXPECT_EQ(mode->slaveLabel()->getParent(), mode->slaveButton());
        // The new label replaced the old one.
        int labels = 0;
        for (uint32_t i = 0; i < mode->slaveButton()->getChildrenCount(); i++)
            if (dynamic_cast<g2d::GxLabelTTF*>(mode->slaveButton()->getChildren()->objectAtIndex(i))) labels++;
        EXPECT_EQ(labels, 1);
    }
}

// Tag 2's set is vyjet, so its high scores are read at index 0 (medium, 1234) and index 1 (hard,
// 98765); with two difficulties either arrow wraps from one to the other.
TEST_F(SelectModeTest, DifficultyWrapsBothWaysAndShowsItsHighScore) {
    ASSERT_TRUE(writeSaveFileInt(1234, 0, "vyjet_highscores"));
    ASSERT_TRUE(writeSaveFileInt(98765, 1, "vyjet_highscores"));
    ASSERT_NE(start(2), nullptr);
    frames(settleFrames);
    // An ASSERT in the lambda only returns from the lambda, so a missing label stops that check,
    // not the test.
    auto shows = [&](const char* difficultyKey, int score) {
        EXPECT_EQ(std::string(mode->difficultyLabel()->getString()), text(difficultyKey));
        ASSERT_NE(mode->highScoreLabel(), nullptr);
        EXPECT_EQ(std::string(mode->highScoreLabel()->getString()), text("highscore_label") + std::to_string(score));
    };
    shows("difficulty_medium", 1234);
    click(mode->difficultyArrow(1));
    EXPECT_EQ(mode->difficulty(), 1);
    shows("difficulty_hard", 98765);
    click(mode->difficultyArrow(1));
    EXPECT_EQ(mode->difficulty(), 0);
    shows("difficulty_medium", 1234);
    click(mode->difficultyArrow(0));
    EXPECT_EQ(mode->difficulty(), 1);
    shows("difficulty_hard", 98765);
    click(mode->difficultyArrow(0));
    EXPECT_EQ(mode->difficulty(), 0);
    // The strip itself steps forward.
    click(mode->difficultyStrip());
    shows("difficulty_hard", 98765);
}

// The emulated level depends on both game and setting: volume 4 gives 12 for tag 3 but 200 for
// tags 0 and 2, while volume 6 gives 0 for tags 1 and 3.
TEST_F(SelectModeTest, TheVolumeSettingGivesTheEmulatedLevelOfTheGame) {
    const struct {
        int tag, volume, level;
    } cases[] = {{3, 4, 12}, {0, 4, 200}, {2, 4, 200}, {1, 6, 0}, {3, 6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.volume));
        settings()->setIntegerForKey("volume", c.volume);
        // -1 before each start, so the expected level can only come from the scene opening.
        Emulator::SetVolume(-1);
        ASSERT_NE(start(c.tag), nullptr);
        EXPECT_EQ(Emulator::GetVolume(), c.level);
    }
}

// Tags 0 and 1 set the stage before the characters, tags 2 and 3 the characters before the stage;
// every game gets difficulty 1 from the right arrow pressed on a stored 0.
TEST_F(SelectModeTest, ArcadeBootsTheGameAtItsNormalStageAfterTheLeavingMoves) {
    const struct {
        int tag;
        std::vector<std::string> calls;
        int gameId;
    } cases[] = {
        {0, {"difficulty 1", "stage 2", "characters 6", "boot vyfi"}, 8},
        {1, {"difficulty 1", "stage 2", "characters 11", "boot vyfi2"}, 9},
        {2, {"difficulty 1", "characters 15", "stage 1", "boot vyjet"}, 10},
        {3, {"difficulty 1", "characters 1", "stage 0", "boot vyrdan"}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        settings()->setIntegerForKey("difficuly", 0);
        // High scores are off and play mode is 2 beforehand, so their values afterwards show
        // arcade set them.
        settings()->setBoolForKey("isHighScoreEnabled", false);
        AppConfig::getInstance()->setPlayMode(2);
        const int boardsBefore = boardsMade;
        ASSERT_NE(start(c.tag), nullptr);
        EXPECT_EQ(AppConfig::getInstance()->getGameId(), c.gameId);
        frames(settleFrames);
        click(mode->difficultyArrow(1));
        startLog.clear();
        click(mode->modeStrip(0));
        // Nothing starts before 0.55 s.
        frames(30);
        EXPECT_TRUE(startLog.empty());
        EXPECT_FALSE(requested(SceneId::Emu));
        frames(6);
        EXPECT_EQ(startLog, c.calls);
        // Exactly one board per case, made for the game's tag.
        EXPECT_EQ(boardsMade - boardsBefore, 1);
        EXPECT_EQ(lastBoardTag, c.tag);
        EXPECT_EQ(AppConfig::getInstance()->getPlayMode(), 0);
        EXPECT_EQ(settings()->getIntegerForKey("difficuly", 0), 1);
        EXPECT_TRUE(settings()->getBoolForKey("isHighScoreEnabled", false));
        // Arcade stores the music as not playing and sends the audio a stop.
        EXPECT_FALSE(settings()->getBoolForKey("isMusicPlaying", true));
        EXPECT_TRUE(musicStopped());
        frames(2);
        EXPECT_TRUE(requested(SceneId::Emu));
    }
}

// The main menu turns intro mode on at the first play of the first game and no intro turns it off
// again; the game started here must still keep its difficulty, the index of its high score.
TEST_F(SelectModeTest, ArcadeAfterTheFirstGamesFirstPlayBootsOutsideIntroModeWithItsDifficulty) {
    // Tag 3 and then tag 0; the board maker is set again for each case, and because
    // DifficultyTakingBoard keeps the difficulty only outside intro mode, a difficulty of 1 after
    // boot shows intro mode was off when the board was initialised.
    for (int tag : {3, 0}) {
        SCOPED_TRACE(tag);
        setBoardMaker(difficultyTakingBoard);
        settings()->setIntegerForKey("difficuly", 1);
        Emulator::SetIntroMode(true);
        ASSERT_NE(start(tag), nullptr);
        frames(settleFrames);
        click(mode->modeStrip(0));
        frames(38);
        ASSERT_EQ(startLog.back(), std::string("boot ") + GameStart::game(tag)->setName);
        EXPECT_FALSE(Emulator::IsIntroMode());
        EXPECT_EQ(Emulator::GetDifficulty(), 1);
        Emulator::Boot(nullptr, "");
        // The test frees the board itself and clears the pointer before the next case.
        delete lastBoard;
        lastBoard = nullptr;
    }
}

// Strips 1 and 2 set play modes 1 and 2, log only the difficulty, turn high scores off, make no
// board and request the stage select.
TEST_F(SelectModeTest, MissionAndTrainingGoToTheStageSelectWithoutABoot) {
    const struct {
        int strip, playMode;
    } cases[] = {{1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playMode);
        settings()->setIntegerForKey("difficuly", 1);
        settings()->setBoolForKey("isHighScoreEnabled", true);
        ASSERT_NE(start(1), nullptr);
        frames(settleFrames);
        startLog.clear();
        click(mode->modeStrip(c.strip));
        frames(38);
        EXPECT_EQ(startLog, std::vector<std::string>{"difficulty 1"});
        EXPECT_EQ(boardsMade, 0);
        EXPECT_EQ(AppConfig::getInstance()->getPlayMode(), c.playMode);
        EXPECT_EQ(settings()->getIntegerForKey("difficuly", 0), 1);
        EXPECT_FALSE(settings()->getBoolForKey("isHighScoreEnabled", true));
        EXPECT_TRUE(requested(SceneId::MissionSelect));
    }
}

// Leaving, every element of the screen goes with the rest (fading, or moving out of the window)
// before the next scene comes: once the leaving moves' half second is over only the background
// is seen, whichever way the screen is left, whatever it shows and however soon after it
// opened (its opening fades would otherwise bring their items back).
TEST_F(SelectModeTest, LeavingLeavesOnlyTheBackgroundOnScreen) {
    // Arcade, Mission and Training are 0, 1 and 2, the same numbers as the mode strips they are
    // passed to.
    enum Way { Arcade, Mission, Training, Back };
    const struct {
        const char* name;
        int gameTag;
        bool twoPlayers;
        int openFrames;  // from the screen's opening to the press
        Way way;
    } cases[] = {
        {"arcade", 2, false, settleFrames, Arcade},
        {"arcade, two players", 1, true, settleFrames, Arcade},
        {"mission", 3, false, settleFrames, Mission},
        {"training, two players", 0, true, settleFrames, Training},
        {"back", 1, false, settleFrames, Back},
        {"arcade at once", 2, false, 2, Arcade},
        {"back at once", 1, false, 2, Back},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start(c.gameTag), nullptr);
        // A case of 2 frames presses while the opening fades are still running.
        frames(c.openFrames);
        if (c.twoPlayers) click(mode->playersButton());
        auto* title = dynamic_cast<g2d::GxLabelTTF*>(findByText(text("difficulty_title")));
        ASSERT_NE(title, nullptr);
        click(c.way == Back ? findByText(text("back_button")) : mode->modeStrip(int(c.way)));
        // The difficulty fades with its title.
        const int fadeFrames = 10;
        for (int frame = 1; frame <= fadeFrames; frame++) {
            frames(1);
            if (c.openFrames == settleFrames) {
                EXPECT_EQ(int(mode->difficultyLabel()->getDisplayedOpacity()), int(title->getDisplayedOpacity()))
                    << "frame " << frame;
            }
        }
        // The node tagged 55 is the one left out as the backdrop; at most 36 frames after the
        // press, of which the ten fade frames have already passed.
        expectOnlyBackdropUntilTheNextScene<SelectMode>(findByTag(55), 36, fadeFrames);
        Emulator::Boot(nullptr, "");
    }
}

// Once the screen is being left none of its controls answers: a click where one was, early or
// late in the leaving moves, or a press held on one while the back key leaves, changes and stores
// nothing and brings nothing back on the emptied screen; what starts is what was shown.
TEST_F(SelectModeTest, OnceLeavingNoControlAnswers) {
    enum Control { RightArrow, LeftArrow, DifficultyStrip, Lives, Players, Slave, PadArrow, Back };
    const struct {
        const char* name;
        Control control;
        int framesLater;  // from the press that leaves to the click, or to the end of the held press
        bool held;        // pressed before the back key leaves
    } cases[] = {
        {"right arrow at once", RightArrow, 1, false},
        {"right arrow late", RightArrow, 20, false},
        {"left arrow", LeftArrow, 10, false},
        {"difficulty strip", DifficultyStrip, 2, false},
        {"lives", Lives, 5, false},
        {"players", Players, 5, false},
        {"slave", Slave, 5, false},
        {"controller arrow", PadArrow, 5, false},
        {"back", Back, 2, false},
        {"right arrow held", RightArrow, 5, true},
        {"lives held", Lives, 5, true},
    };
    // Player 0's keyboard key for Pause, which leaves the screen as the back button does.
    const int32_t backKey =
        InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller arrow is only offered with two players and pads attached, so this case
        // adds two pads and switches to two players first.
        const bool twoPlayers = c.control == PadArrow;
        pads.pads.clear();
        if (twoPlayers) pads.pads = {{"Pad A", 2, 0, 8}, {"Pad B", 2, 0, 8}};
        settings()->setIntegerForKey("difficuly", 0);
        settings()->setIntegerForKey("nbLives", 5);
        settings()->setBoolForKey("slaveMode", false);
        ASSERT_NE(start(1), nullptr);
        frames(settleFrames);
        if (twoPlayers) {
            click(mode->playersButton());
            frames(10);
        }
        g2d::GxNode* control = nullptr;
        switch (c.control) {
        case RightArrow: control = mode->difficultyArrow(1); break;
        case LeftArrow: control = mode->difficultyArrow(0); break;
        case DifficultyStrip: control = mode->difficultyStrip(); break;
        case Lives: control = mode->livesButton(); break;
        case Players: control = mode->playersButton(); break;
        case Slave: control = mode->slaveButton(); break;
        case PadArrow: control = mode->arrow(1); break;
        case Back: control = findByText(text("back_button")); break;
        }
        ASSERT_NE(control, nullptr);
        // The centre is taken before leaving, because the control may move out of the window while
        // the screen is left.
        const std::array<float, 2> at = worldCentre(control);
        startLog.clear();
        const int effectsBefore = effects();
        // Held: the press lands on the control, the back key leaves while it is down, and the
        // release comes framesLater on; the screen goes to the main menu.
        if (c.held) {
            touchDown(at[0], at[1]);
            tap(backKey);
            // Nor does it stay lit.
            EXPECT_FALSE(static_cast<g2d::GxMenuItem*>(control)->isSelected());
            frames(c.framesLater);
            touchUp(at[0], at[1]);
        } else {
            // Otherwise arcade is pressed and the control's old place is clicked framesLater.
            click(mode->modeStrip(0));
            frames(c.framesLater);
            clickAt(at[0], at[1]);
        }
        expectOnlyBackdropUntilTheNextScene<SelectMode>(findByTag(55), 36, c.framesLater);
        frames(2);
        // The held cases were left by the back key, the others by arcade.
        EXPECT_TRUE(requested(c.held ? SceneId::MainMenu : SceneId::Emu));
        if (!c.held) {
            // The front is read only when there is one, so an empty log fails the comparison
            // instead of reading past the end.
            EXPECT_EQ(startLog.empty() ? std::string() : startLog.front(), "difficulty 0");
        }
        EXPECT_EQ(settings()->getIntegerForKey("difficuly", -1), 0);
        EXPECT_EQ(settings()->getIntegerForKey("nbLives", 0), 5);
        EXPECT_FALSE(settings()->getBoolForKey("slaveMode", true));
        // Only the controller-arrow case switched to two players before leaving; the Players case
        // clicks after leaving and so must leave 1.
        EXPECT_EQ(settings()->getIntegerForKey("nb_simultaneous_players", 0), twoPlayers ? 2 : 1);
        EXPECT_EQ(settings()->getIntegerForKey("p1_joystickID", 0), -1);
        // The one of the scene that follows.
        EXPECT_EQ(effects() - effectsBefore, 1);
        Emulator::Boot(nullptr, "");
    }
}

// The back key requests the main menu only between the 28th and 34th frame after the tap, stores
// isFirstLaunch as false and makes no board.
TEST_F(SelectModeTest, BackAndItsKeyReturnToTheMainMenu) {
    ASSERT_NE(start(3), nullptr);
    frames(settleFrames);
    const int32_t back = InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause);
    tap(back);
    frames(28);
    EXPECT_FALSE(requested(SceneId::MainMenu));
    frames(6);
    EXPECT_TRUE(requested(SceneId::MainMenu));
    EXPECT_FALSE(settings()->getBoolForKey("isFirstLaunch", true));
    EXPECT_EQ(boardsMade, 0);
}

}  // namespace
