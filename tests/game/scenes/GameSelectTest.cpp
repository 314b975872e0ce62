// The game select in the scene harness: which game each turn of the ring centres and stores,
// turns refused while the ring moves, drags, a held stick, the logo when coming back from the
// main menu, the menu volume, quitting, and input arriving after the scene has let its nodes go.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GameSelect2.h"
#include "game/services/InputMapping.h"
#include "game/services/JoystickSystem.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxUserDefault;

const int kMainMenuMarker = 4343;

// The main menu, as far as the game select can tell: a scene with a marked node.
g2d::GxScene* mainMenu() {
    return gametest::sceneMarkedWith(kMainMenuMarker);
}

// Player 1's code for a button.
int32_t bound(int32_t kind, int32_t button) {
    return InputMapping::getInstance()->bindings(0).at(kind).at(button);
}

// A rotation lasts 0.3 s: 18 frames, and a frame for the callback.
const int kRotationFrames = 20;

class GameSelectTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &mainMenu);
        JoystickSystem::install(&sdl);
    }
    void TearDown() override {
        SceneHelper::setSceneCreator(SceneId::MainMenu, nullptr);
        SceneHarness::TearDown();
        JoystickSystem::install(nullptr);
    }
    GameSelect2* start(int gameTag = 3) {
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", gameTag);
        run(GameSelect2::createScene());
        frames(1);
        layer = runningScene() ? dynamic_cast<GameSelect2*>(runningScene()->getChildren()->objectAtIndex(0)) : nullptr;
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    void key(int32_t button) { tap(bound(InputDeviceKind::Keyboard, button)); }
    bool titleIs(const char* key) { return findByText(StringsLoader::getInstance()->getText(key)) != nullptr; }
    bool inMainMenu() { return findByTag(kMainMenuMarker) != nullptr; }
    int storedTag() { return GxUserDefault::sharedUserDefault()->getIntegerForKey("gameTag", -1); }

    gametest::FakeJoystickSystem sdl;
    GameSelect2* layer = nullptr;
};

TEST_F(GameSelectTest, EachTurnCentresTheNextGameAndChoosingStoresIt) {
    struct Case {
        const char* name;
        std::vector<int32_t> turns;  // Left or Right
        int image;                   // the number in the centred item's picture name
        const char* title;
        int stored;
    };
    const Case cases[] = {
        {"no turn: the game chosen last", {}, 4, "vyrdan_title", 3},
        {"left", {InputButton::Left}, 3, "vyfjet_title", 2},
        {"right", {InputButton::Right}, 1, "vyfi_title", 0},
        {"right twice", {InputButton::Right, InputButton::Right}, 2, "vyfi2_title", 1},
        {"left, then right", {InputButton::Left, InputButton::Right}, 4, "vyrdan_title", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start(3), nullptr);
        for (int32_t turn : c.turns) {
            key(turn);
            frames(kRotationFrames);
        }
        EXPECT_EQ(layer->gameTagOfItem(layer->selectedIndex()) + 1, c.image);
        EXPECT_TRUE(titleIs(c.title));
        EXPECT_FALSE(layer->isRotating());
        key(InputButton::Start);
        EXPECT_EQ(storedTag(), c.stored);
        frames(35);
        EXPECT_TRUE(inMainMenu());
        EXPECT_TRUE(GxUserDefault::sharedUserDefault()->getBoolForKey("comeFromGameSelect", false));
    }
}

// A hand-edited settings file: a stored game outside the four is read as the nearest one, so every
// card shows a game and the one chosen is a game that starts.
TEST_F(GameSelectTest, AStoredGameOutsideTheFourIsReadAsTheNearestGame) {
    const struct {
        int stored, game;
    } cases[] = {{-1, 0}, {-6, 0}, {INT32_MIN, 0}, {4, 3}, {INT32_MAX, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_NE(start(c.stored), nullptr);
        for (int i = 0; i < GameSelect2::kItems; i++) {
            EXPECT_GE(layer->gameTagOfItem(i), 0) << "item " << i;
            EXPECT_LE(layer->gameTagOfItem(i), 3) << "item " << i;
            EXPECT_NE(layer->item(i), nullptr) << "item " << i;
        }
        EXPECT_EQ(layer->gameTagOfItem(layer->selectedIndex()), c.game);
        key(InputButton::Start);
        EXPECT_EQ(storedTag(), c.game);
        frames(35);
        EXPECT_TRUE(inMainMenu());
    }
}

TEST_F(GameSelectTest, EightTurnsComeBackAndTurnsDuringARotationAreIgnored) {
    for (int32_t direction : {InputButton::Left, InputButton::Right}) {
        SCOPED_TRACE(direction);
        ASSERT_NE(start(3), nullptr);
        const int first = layer->selectedIndex();
        key(direction);
        frames(8);
        // Mid-rotation: refused.
        key(direction);
        key(direction == InputButton::Left ? InputButton::Right : InputButton::Left);
        frames(kRotationFrames);
        EXPECT_EQ(layer->selectedIndex(), (first + (direction == InputButton::Left ? 7 : 1)) % 8);
        for (int i = 1; i < 8; i++) {
            key(direction);
            frames(kRotationFrames);
        }
        EXPECT_EQ(layer->selectedIndex(), first);
        EXPECT_TRUE(titleIs("vyrdan_title"));
    }
}

TEST_F(GameSelectTest, OnlyAHorizontalDragOfMoreThanTwoPointsTurnsTheRing) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> path;
        int change;  // of the centred index
    };
    const Case cases[] = {
        {"two points right", {{400, 600}, {401, 600}, {402, 600}}, 0},
        {"long drag right", {{400, 600}, {450, 600}, {500, 600}}, -1},
        {"long drag left", {{500, 600}, {450, 600}, {400, 600}}, 1},
        {"long drag whose last move is vertical", {{400, 600}, {500, 600}, {500, 560}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start(3), nullptr);
        frames(35);  // touch is on once the items are shown
        ASSERT_TRUE(layer->isTouchEnabled());
        drag(c.path);
        frames(kRotationFrames);
        EXPECT_EQ(layer->selectedIndex(), (3 + c.change + 8) % 8);
        // The list is empty again: the next drag starts from nothing.
        EXPECT_EQ(layer->getTouches()->count(), 0u);
        EXPECT_EQ(layer->getDragDistance(), 0.0f);
        EXPECT_FALSE(inMainMenu());
    }
}

TEST_F(GameSelectTest, PadHatsSticksAndButtonsDriveTheRing) {
    sdl.pads = {{"pad", 2, 1, 12}};
    ASSERT_NE(start(3), nullptr);
    frames(1);  // the first poll comes with the second frame
    struct Case {
        int hat;
        int change;
    };
    const Case hats[] = {{SDL_HAT_RIGHT, 1},    {SDL_HAT_RIGHTUP, 1}, {SDL_HAT_RIGHTDOWN, 1}, {SDL_HAT_LEFT, -1},
                         {SDL_HAT_LEFTUP, -1},  {SDL_HAT_LEFTDOWN, -1}, {SDL_HAT_UP, 0},       {SDL_HAT_DOWN, 0}};
    for (const Case& c : hats) {
        SCOPED_TRACE(c.hat);
        const int before = layer->selectedIndex();
        sdl.queue.push_back(gametest::hat(0, 0, c.hat));
        frames(2);
        sdl.queue.push_back(gametest::hat(0, 0, SDL_HAT_CENTERED));
        frames(kRotationFrames);
        EXPECT_EQ(layer->selectedIndex(), (before + c.change + 8) % 8);
    }
    // A stick held right turns the ring again at each event once a rotation is over, and only
    // while the device reports events.
    int before = layer->selectedIndex();
    sdl.queue.push_back(gametest::axis(0, 0, 32000));
    frames(3 * kRotationFrames);
    EXPECT_EQ(layer->selectedIndex(), (before + 1) % 8);
    before = layer->selectedIndex();
    for (int i = 0; i < 3 * kRotationFrames; i++) {
        sdl.queue.push_back(gametest::axis(0, 1, i));  // the other axis jitters
        frames(1);
    }
    EXPECT_EQ(layer->selectedIndex(), (before + 3) % 8);
    // A small deflection does nothing.
    sdl.queue.push_back(gametest::axis(0, 0, 15000));
    before = layer->selectedIndex();
    frames(kRotationFrames);
    EXPECT_EQ(layer->selectedIndex(), before);
    // Start's pad button chooses.
    sdl.queue.push_back(gametest::button(0, bound(InputDeviceKind::Pad, InputButton::Start), true));
    frames(1);
    EXPECT_EQ(storedTag(), layer->gameTagOfItem(before));
    frames(35);
    EXPECT_TRUE(inMainMenu());
}

// Once a game is chosen the screen fades out, and nothing turns the ring while it does: a key, a
// pad's hat, a drag or a click where the right arrow was changes neither the game shown nor the
// one stored.
TEST_F(GameSelectTest, OnceChosenNothingTurnsTheRing) {
    enum Input { Key, Hat, Drag, Arrow };
    const struct {
        const char* name;
        Input input;
        int framesLater;  // from the choice
    } cases[] = {
        {"right key", Key, 2},
        {"pad hat", Hat, 5},
        {"drag", Drag, 10},
        {"right arrow", Arrow, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdl.pads = {{"pad", 2, 1, 12}};
        ASSERT_NE(start(3), nullptr);
        frames(35);  // the items are shown, touch is on
        ASSERT_NE(layer->rightArrow(), nullptr);
        const std::array<float, 2> at = worldCentre(layer->rightArrow());
        key(InputButton::Start);
        frames(c.framesLater);
        switch (c.input) {
        case Key: key(InputButton::Right); break;
        case Hat:
            sdl.queue.push_back(gametest::hat(0, 0, SDL_HAT_RIGHT));
            frames(2);
            sdl.queue.push_back(gametest::hat(0, 0, SDL_HAT_CENTERED));
            break;
        case Drag: drag({{500, 600}, {450, 600}, {400, 600}}); break;
        case Arrow: clickAt(at[0], at[1]); break;
        }
        frames(1);
        EXPECT_FALSE(layer->isRotating());
        EXPECT_EQ(layer->selectedIndex(), GameSelect2::kCentre);
        EXPECT_TRUE(titleIs("vyrdan_title"));
        frames(35);
        EXPECT_TRUE(inMainMenu());
        EXPECT_EQ(storedTag(), 3);
    }
}

TEST_F(GameSelectTest, ComingBackFromTheMainMenuFadesTheLogoInAndClearsTheFlag) {
    for (bool fromMainMenu : {false, true}) {
        SCOPED_TRACE(fromMainMenu);
        GxUserDefault::sharedUserDefault()->setBoolForKey("comeFromMainMenu", fromMainMenu);
        ASSERT_NE(start(3), nullptr);
        ASSERT_NE(layer->logo(), nullptr);
        EXPECT_EQ(layer->logo()->getOpacity() < 40, fromMainMenu);
        EXPECT_FALSE(GxUserDefault::sharedUserDefault()->getBoolForKey("comeFromMainMenu", true));
        frames(35);
        EXPECT_EQ(layer->logo()->getOpacity(), 255);
    }
}

TEST_F(GameSelectTest, TheStoredVolumeIsAppliedAsATenth) {
    const struct {
        int level;
        const char* volume;
    } cases[] = {{3, "0.300000"}, {5, "0.500000"}, {6, "0.000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("volume", c.level);
        audio.calls.clear();
        ASSERT_NE(start(3), nullptr);
        const std::vector<std::string>& calls = audio.calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("music volume ") + c.volume), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("effects volume ") + c.volume), calls.end());
    }
}

TEST_F(GameSelectTest, AHeldPadButtonReachesNothingOnceTheSceneLetsItsNodesGo) {
    sdl.pads = {{"pad", 2, 1, 12}};
    ASSERT_NE(start(3), nullptr);
    // Start held while the pad keeps reporting: every poll chooses again, up to and including the
    // frame in which the scene lets its nodes go.
    sdl.queue.push_back(gametest::button(0, bound(InputDeviceKind::Pad, InputButton::Start), true));
    for (int i = 0; i < 60 && !inMainMenu(); i++) {
        sdl.queue.push_back(gametest::axis(0, 1, i));
        frames(1);
    }
    EXPECT_TRUE(inMainMenu());
    EXPECT_EQ(storedTag(), 3);
}

TEST_F(GameSelectTest, QuitEndsTheProgramAtOnceWithTheSettingsWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(start(3), nullptr);
    frames(35);
    GxUserDefault::sharedUserDefault()->setIntegerForKey("writtenBeforeQuit", 7);
    g2d::GxNode* quit = findByText(StringsLoader::getInstance()->getText("quit_game_button"));
    ASSERT_NE(quit, nullptr);
    AppDelegate app;
    EXPECT_EXIT(click(quit), testing::ExitedWithCode(0), "");
    vy::UserDefaults nextStart(vy::joinPath(vy::configFolder(), "settings.xml"));
    EXPECT_EQ(nextStart.getInteger("writtenBeforeQuit", 0), 7);
}

}  // namespace
