// The game layer in the scene harness: the screen rectangle as a table, the board's picture read
// back from the window (upright and turned), no drawing while exited or suspended, one upload per
// draw, the engine's state cache after the layer draws, and keys and pads as tables.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/InputButton.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/GxGameLayer.h"
#include "game/services/InputMapping.h"
#include "game/services/JoystickSystem.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxRect;
using g2d::GxUserDefault;

const uint16_t kRed565 = 0xF800;
const uint16_t kGreen565 = 0x07E0;

// A board whose every frame is red with a green 8 x 8 block at the frame's top-right corner.
class PatternBoard : public FakeBoard {
public:
    PatternBoard(int width, int height, float rate = 60.0f) : FakeBoard(rate, width, height) {}
    void render(uint16_t* pixels, int rowLength) override {
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < rowLength; x++)
                pixels[y * rowLength + x] = (y < 8 && x >= width_ - 8) ? kGreen565 : kRed565;
        renders++;
    }
};

// Stands in for the in-game scene: a start runs the level; a pause can suspend the game layer at
// once, as the scene's pause menu does.
struct LevelStarter : EmulatorHandler {
    const char* getHandlerName() override { return "LevelStarter"; }
    void emuStart() override { Emulator::RunLevel(); }
    void emuPause() override {
        pauses++;
        if (suspends) suspendGameLayer();
    }
    int pauses = 0;
    bool suspends = false;
};

bool isRed(const std::array<uint8_t, 4>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool isGreen(const std::array<uint8_t, 4>& p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }

class GameLayerTest : public gametest::RunnerSceneHarness {
protected:
    void SetUp() override {
        RunnerSceneHarness::SetUp();
        if (HasFatalFailure()) return;
        JoystickSystem::install(&pads);
        Emulator::SetHandler(&starter);
    }
    void TearDown() override {
        Emulator::RemoveHandler(&starter);
        quiesceRunner();
        Emulator::Boot(nullptr, "");
        Emulator::setNewFrame(false);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("nb_simultaneous_players", 1);
        settings->setIntegerForKey("p1_joystickID", -1);
        settings->setIntegerForKey("p2_joystickID", -1);
        for (int player = 0; player < 2; player++) {
            InputMapping::getInstance()->resetToDefaults(player, InputDeviceKind::Keyboard);
            InputMapping::getInstance()->resetToDefaults(player, InputDeviceKind::Pad);
        }
        ScreenInfo::getInstance()->setLandscapeSize(kWidth, kHeight);
        SceneHarness::TearDown();
        JoystickSystem::install(nullptr);
    }

    // Boots the board, runs an empty scene and puts the game layer on it; the first draw starts.
    GxGameLayer* start(EmulatorBase* board, int gameId, int aspectMode, const char* set = "fake") {
        AppConfig::getInstance()->setGameId(gameId);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("aspectRatioState", aspectMode);
        Emulator::Boot(board, set);
        Emulator::Reset();
        // A frame flagged by an earlier board of the same test is not this board's: uploaded, it
        // would count as this board's first frame while its own is not rendered yet.
        Emulator::setNewFrame(false);
        run(g2d::GxScene::create());
        frames(1);
        showGameLayer();
        layer = dynamic_cast<GxGameLayer*>(findByTag(GxGameLayer::kTag));
        EXPECT_NE(layer, nullptr);
        frames(1);
        return layer;
    }
    // Steps frames until the layer has uploaded a frame (bounded generously for a busy machine).
    bool waitForUpload() {
        for (int i = 0; i < 2000 && layer->uploadCount() == 0; i++) {
            frames(1);
            if (layer->uploadCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        frames(1);
        return layer->uploadCount() > 0;
    }
    std::array<uint8_t, 4> at(float x, float y) { return pixel(int(x), int(y)); }

    gametest::FakeJoystickSystem pads;
    LevelStarter starter;
    GxGameLayer* layer = nullptr;
};

// ---- Screen rectangle ----

TEST(GameLayerGeometry, ScreenRectangleByWindowModeBoardAndOrientation) {
    const struct {
        const char* what;
        ScreenGeometry g;
        GxRect expected;
    } cases[] = {
        {"sequels, board proportions", {1440, 900, false, 1, 320, 240, true, false}, {120, 0, 1200, 900}},
        {"first game, board proportions", {1440, 900, false, 1, 224, 256, false, false}, {326.5f, 0, 787, 900}},
        {"full window, landscape layout on landscape display",
         {1440, 900, false, 2, 320, 240, true, true},
         {0, 0, 1440, 900}},
        {"full window, portrait layout on portrait display", {900, 1440, true, 2, 320, 240, true, false}, {0, 0, 900, 1440}},
        {"full window, landscape layout on portrait display: fitted",
         {900, 1440, true, 2, 320, 240, true, true},
         {0, 120, 900, 1200}},
        {"full window, portrait layout on landscape display: fitted",
         {1440, 900, false, 2, 320, 240, true, false},
         {382.5f, 0, 675, 900}},
        {"framed window, sequels", {1440, 900, false, 3, 320, 240, true, false}, {382.5f, 0, 675, 900}},
        {"framed window, first game on a narrow window",
         {600, 900, false, 3, 224, 256, false, false},
         {0, 107.5f, 600, 685}},
        {"framed window, first game at half scale",
         {1440, 900, false, 3, 224, 256, false, false, 0.5f},
         {523.25f, 225, 393.5f, 450}},
        {"unknown mode keeps the fitted rectangle", {1440, 900, false, 7, 224, 256, false, false}, {326.25f, 0, 787.5f, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GxRect r = GxGameLayer::computeScreenRect(c.g);
        EXPECT_FLOAT_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height);
    }
}

TEST(GameLayerGeometry, GameInsideTheFrameOnlyInFramedModes) {
    const GxRect screen(100, 50, 600, 400);
    const struct {
        bool frame;
        int mode;
        GxRect expected;
    } cases[] = {{true, 3, {112, 62, 576, 376}},
                 {true, 1, {112, 62, 576, 376}},
                 {true, 2, {100, 50, 600, 400}},
                 {false, 3, {100, 50, 600, 400}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const GxRect r = GxGameLayer::gameRect(screen, c.frame, c.mode);
        EXPECT_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_EQ(r.size.width, c.expected.size.width);
        EXPECT_EQ(r.size.height, c.expected.size.height);
    }
}

TEST(GameLayerGeometry, OnlyTheTwoBoardPixelTypesAreSupported) {
    int format = -1, bytes = 0;
    EXPECT_TRUE(GxGameLayer::pixelFormatOf(0x8363, &format, &bytes));
    EXPECT_EQ(format, g2d::kGxTexture2DPixelFormat_RGB565);
    EXPECT_EQ(bytes, 2);
    EXPECT_TRUE(GxGameLayer::pixelFormatOf(0x1401, &format, &bytes));
    EXPECT_EQ(format, g2d::kGxTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(bytes, 4);
    EXPECT_FALSE(GxGameLayer::pixelFormatOf(0x1403, &format, &bytes));
}

TEST_F(GameLayerTest, RunnerReceivesTheTruncatedRectangle) {
    ScreenInfo::getInstance()->setLandscapeSize(1440, 900);
    ASSERT_NE(start(keepBoard(new PatternBoard(224, 256)), 7, 1), nullptr);
    EXPECT_FLOAT_EQ(layer->screenRect().origin.x, 326.5f);
    EXPECT_EQ(EmulatorTestAccess::screenX(), 326);
    EXPECT_EQ(EmulatorTestAccess::screenY(), 0);
    EXPECT_EQ(EmulatorTestAccess::screenWidth(), 787);
    EXPECT_EQ(EmulatorTestAccess::screenHeight(), 900);
}

// ---- Pictures ----

TEST_F(GameLayerTest, BoardPictureLandsInTheRectangleUprightOrTurned) {
    const struct {
        const char* what;
        int width, height, gameId;
        bool markAtTopRight;  // else bottom left
    } cases[] = {{"first game upright", 224, 256, 7, true}, {"sequels a quarter turned", 320, 240, 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(start(keepBoard(new PatternBoard(c.width, c.height)), c.gameId, 2), nullptr);
        ASSERT_TRUE(waitForUpload());
        const GxRect r = layer->screenRect();
        ASSERT_GT(r.size.width, 100);
        EXPECT_EQ(layer->textureWidth(), c.width == 224 ? 256 : 512);
        EXPECT_TRUE(isRed(at(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2)));
        const float inX = 3, inY = 3;  // a few pixels inside the corner
        const float left = r.origin.x + inX, right = r.origin.x + r.size.width - inX;
        const float bottom = r.origin.y + inY, top = r.origin.y + r.size.height - inY;
        EXPECT_EQ(isGreen(at(right, top)), c.markAtTopRight);
        EXPECT_EQ(isGreen(at(left, bottom)), !c.markAtTopRight);
        EXPECT_TRUE(isRed(at(left, top)));
        EXPECT_TRUE(isRed(at(right, bottom)));
        // Nothing of the picture outside the rectangle.
        if (r.origin.x >= 4) {
            EXPECT_FALSE(isRed(at(r.origin.x - 3, r.origin.y + r.size.height / 2)));
        }
        quiesceRunner();
    }
}

TEST_F(GameLayerTest, NothingDrawnWhileExitedOrSuspendedEvenWithNewFrames) {
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    ASSERT_TRUE(waitForUpload());
    const GxRect r = layer->screenRect();
    const float cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    ASSERT_TRUE(isRed(at(cx, cy)));

    suspendGameLayer();
    EXPECT_TRUE(Emulator::getInstance()->isPaused());
    const int uploads = layer->uploadCount();
    Emulator::setNewFrame(true);
    frames(2);
    EXPECT_FALSE(isRed(at(cx, cy)));
    EXPECT_EQ(layer->uploadCount(), uploads);

    // The runner's own pause suspends drawing while the layer stays on stage.
    resumeGameLayer();
    frames(1);
    Emulator::setDrawingSuspended(true);
    Emulator::setNewFrame(true);
    const int before = layer->uploadCount();
    frames(2);
    EXPECT_FALSE(isRed(at(cx, cy)));
    EXPECT_EQ(layer->uploadCount(), before);

    // Removed from the scene: frames published later are not drawn either.
    Emulator::setDrawingSuspended(false);
    runningScene()->removeChild(layer, true);
    layer = nullptr;
    Emulator::setNewFrame(true);
    frames(2);
    EXPECT_FALSE(isRed(at(cx, cy)));
}

TEST_F(GameLayerTest, ReplacedLayerDestroyedLaterLeavesTheNewOnesPicture) {
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    GxGameLayer* old = layer;
    old->retain();
    runningScene()->removeChild(old, true);
    showGameLayer();
    layer = dynamic_cast<GxGameLayer*>(findByTag(GxGameLayer::kTag));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer, old);
    old->release();  // the replaced layer goes only now
    ASSERT_TRUE(waitForUpload());
    const GxRect r = layer->screenRect();
    EXPECT_TRUE(isRed(at(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2)));
}

TEST_F(GameLayerTest, AtMostOneUploadPerDraw) {
    // A board far faster than the screen publishes several frames between two draws.
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240, 2000.0f)), 8, 2), nullptr);
    ASSERT_TRUE(waitForUpload());
    const int uploads = layer->uploadCount();
    const int draws = 30;
    for (int i = 0; i < draws; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        frames(1);
    }
    EXPECT_LE(layer->uploadCount() - uploads, draws);
}

TEST_F(GameLayerTest, EngineSpriteDrawsCorrectlyAfterTheLayer) {
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    // A blue square sprite above the game layer, inside the picture.
    std::vector<uint8_t> blue(16 * 16 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i] = 0, blue[i + 1] = 0, blue[i + 2] = 255, blue[i + 3] = 255;
    auto* texture = new g2d::GxTexture2D();
    texture->initWithData(blue.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, 16, 16, g2d::GxSize(16, 16));
    g2d::GxSprite* sprite = g2d::GxSprite::createWithTexture(texture);
    texture->release();
    const GxRect r = layer->screenRect();
    const float cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    sprite->setScale(4);
    sprite->setPosition(g2d::GxPoint(cx, cy));
    runningScene()->addChild(sprite, 3);
    ASSERT_TRUE(waitForUpload());
    frames(2);
    const auto p = at(cx, cy);
    EXPECT_TRUE(p[2] > 200 && p[0] < 60 && p[1] < 60) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    EXPECT_TRUE(isRed(at(r.origin.x + r.size.width - 10, r.origin.y + 10)));
}

// ---- Keys ----

TEST_F(GameLayerTest, PlayerOneKeysPressAndReleaseTheirBits) {
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    quiesceRunner();  // held words are cleared by a pause; keep the runner still
    const struct {
        int key;
        uint32_t bit;
    } cases[] = {{g2d::kGxKeyUpArrow, InputButton::Up},
                 {g2d::kGxKeyDownArrow, InputButton::Down},
                 {g2d::kGxKeyLeftArrow, InputButton::Left},
                 {g2d::kGxKeyRightArrow, InputButton::Right},
                 {g2d::kGxKeySpace, InputButton::A},
                 {g2d::kGxKeyRightShift, InputButton::B},
                 {g2d::kGxKeyReturn, InputButton::Start},
                 {g2d::kGxKeyA, InputButton::C},  // C and D share it; the boards take neither
                 {g2d::kGxKeyC, 0}};               // the coin's key: the layer reads no coin binding
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        press(c.key);
        EXPECT_EQ(EmulatorTestAccess::held(0), c.bit);
        EXPECT_EQ(EmulatorTestAccess::held(1), 0u);
        release(c.key);
        EXPECT_EQ(EmulatorTestAccess::held(0), 0u);
    }
}

TEST_F(GameLayerTest, KeyOfPlayerOnesPauseAndPlayerTwosAPausesAndPressesA) {
    GxUserDefault::sharedUserDefault()->setIntegerForKey("nb_simultaneous_players", 2);
    InputMapping::getInstance()->setBinding(0, InputDeviceKind::Keyboard, InputButton::Pause, g2d::kGxKeyQ);
    InputMapping::getInstance()->setBinding(1, InputDeviceKind::Keyboard, InputButton::A, g2d::kGxKeyQ);
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    ASSERT_FALSE(Emulator::getInstance()->isPaused());
    press(g2d::kGxKeyQ);
    EXPECT_TRUE(Emulator::getInstance()->isPaused());
    EXPECT_EQ(starter.pauses, 1);
    EXPECT_EQ(EmulatorTestAccess::held(0), 0u);
    EXPECT_EQ(EmulatorTestAccess::held(1), uint32_t(InputButton::A));
}

// ---- Pads ----

TEST_F(GameLayerTest, PadHatsAxesAndButtonsSetTheirBits) {
    pads.pads = {{"pad", 2, 1, 8}};
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    quiesceRunner();
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
        uint32_t expected;
    } cases[] = {
        {"hat 9", {gametest::hat(0, 0, 9)}, InputButton::Up | InputButton::Left},
        {"hat 6", {gametest::hat(0, 0, 6)}, InputButton::Down | InputButton::Right},
        {"hat centred", {gametest::hat(0, 0, 0)}, 0},
        {"axis 0 at +10000", {gametest::axis(0, 0, 10000)}, 0},
        {"axis 0 at -10000", {gametest::axis(0, 0, -10000)}, 0},
        {"axis 0 past +10000", {gametest::axis(0, 0, 10010)}, InputButton::Right},
        {"axis 1 past -10000", {gametest::axis(0, 0, 0), gametest::axis(0, 1, -10010)}, InputButton::Up},
        {"axis 2 ignored", {gametest::axis(0, 1, 0), gametest::axis(0, 2, 30000)}, 0},
        {"button 1 is A", {gametest::button(0, 1, true)}, InputButton::A},
        {"button 1 up", {gametest::button(0, 1, false)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const SDL_Event& e : c.events) pads.queue.push_back(e);
        frames(1);
        EXPECT_EQ(EmulatorTestAccess::held(0), c.expected);
    }
}

TEST_F(GameLayerTest, PadWithNoInputClearsKeyboardBitsToo) {
    pads.pads = {{"pad", 2, 1, 8}};
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    quiesceRunner();
    press(g2d::kGxKeySpace);
    ASSERT_EQ(EmulatorTestAccess::held(0), uint32_t(InputButton::A));
    pads.queue.push_back(gametest::hat(0, 0, 0));
    frames(1);
    EXPECT_EQ(EmulatorTestAccess::held(0), 0u);
}

TEST_F(GameLayerTest, WithTwoPlayersAPadDrivesThePlayerNamingIt) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setIntegerForKey("nb_simultaneous_players", 2);
    settings->setIntegerForKey("p1_joystickID", 1);
    settings->setIntegerForKey("p2_joystickID", 0);
    pads.pads = {{"pad0", 2, 1, 8}, {"pad1", 2, 1, 8}, {"pad2", 2, 1, 8}};
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    quiesceRunner();
    pads.queue.push_back(gametest::hat(0, 0, 1));
    frames(1);
    EXPECT_EQ(EmulatorTestAccess::held(0), 0u);
    EXPECT_EQ(EmulatorTestAccess::held(1), uint32_t(InputButton::Up));
    pads.queue.push_back(gametest::hat(1, 0, 8));
    frames(1);
    EXPECT_EQ(EmulatorTestAccess::held(0), uint32_t(InputButton::Left));
    // A pad nobody names is ignored.
    pads.queue.push_back(gametest::hat(2, 0, 4));
    frames(1);
    EXPECT_EQ(EmulatorTestAccess::held(0), uint32_t(InputButton::Left));
    EXPECT_EQ(EmulatorTestAccess::held(1), uint32_t(InputButton::Up));
}

// A pad's Pause takes the layer off the stage, which closes the pads; the bindings after Pause
// (Hd, on the same button here) must not read the closed pad (ASan), nor press anything.
TEST_F(GameLayerTest, APadPauseThatSuspendsTheLayerReadsNoClosedPad) {
    InputMapping::getInstance()->setBinding(0, InputDeviceKind::Pad, InputButton::Pause, 0);
    InputMapping::getInstance()->setBinding(0, InputDeviceKind::Pad, InputButton::Hd, 0);
    pads.pads = {{"pad", 2, 1, 8}};
    starter.suspends = true;
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    ASSERT_FALSE(Emulator::getInstance()->isPaused());
    pads.queue.push_back(gametest::button(0, 0, true));
    frames(1);
    EXPECT_TRUE(Emulator::getInstance()->isPaused());
    EXPECT_EQ(starter.pauses, 1);
    EXPECT_FALSE(layer->isRunning());
    EXPECT_EQ(pads.opened, pads.closed);
    EXPECT_EQ(EmulatorTestAccess::held(0), 0u);
}

TEST_F(GameLayerTest, CurrentControllerFollowsTheDeviceLastUsedWhileRunning) {
    pads.pads = {{"pad", 2, 1, 8}};
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setIntegerForKey("p1_currentController", 0);
    ASSERT_NE(start(keepBoard(new PatternBoard(320, 240)), 8, 2), nullptr);
    ASSERT_FALSE(Emulator::getInstance()->isPaused());
    press(g2d::kGxKeySpace);
    EXPECT_EQ(settings->getIntegerForKey("p1_currentController", 0), 1);
    pads.queue.push_back(gametest::button(0, 1, true));
    frames(1);
    EXPECT_EQ(settings->getIntegerForKey("p1_currentController", 0), 2);
    press(g2d::kGxKeyUpArrow);
    EXPECT_EQ(settings->getIntegerForKey("p1_currentController", 0), 1);
    // While paused the setting is left alone.
    quiesceRunner();
    pads.queue.push_back(gametest::button(0, 2, true));
    frames(1);
    EXPECT_EQ(settings->getIntegerForKey("p1_currentController", 0), 1);
}

// ---- The stand-in ROM sets through the runner ----

// The bounding box of the pixels a test picks in the game rectangle of the last frame.
struct PixelBox {
    int count = 0;
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};

template <typename Pick>
PixelBox boxOf(const std::vector<uint8_t>& rgba, const GxRect& r, Pick pick) {
    PixelBox box;
    const int x0 = std::max(0, int(r.origin.x)), x1 = std::min(gametest::SceneHarness::kWidth, int(r.origin.x + r.size.width));
    const int y0 = std::max(0, int(r.origin.y)), y1 = std::min(gametest::SceneHarness::kHeight, int(r.origin.y + r.size.height));
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t* p = &rgba[(size_t(y) * gametest::SceneHarness::kWidth + x) * 4];
            if (!pick(p)) continue;
            box.count++;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, y), box.top = std::max(box.top, y);
        }
    return box;
}

bool isShipYellow(const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 80; }
bool isBackdropBlue(const uint8_t* p) { return p[2] > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 40; }

class StandInSetTest : public GameLayerTest {
protected:
    void SetUp() override {
        GameLayerTest::SetUp();
        if (HasFatalFailure()) return;
        // The board finds its ROM files below the resource folder: a folder that holds the
        // harness's resources (the screen programs among them) and the built stand-in sets.
        harnessResources_ = std::getenv("VY_RESOURCE_DIR");
        DIR* dir = opendir(harnessResources_.c_str());
        ASSERT_NE(dir, nullptr) << harnessResources_;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "roms") continue;
            ASSERT_EQ(symlink((harnessResources_ + "/" + name).c_str(), folder_.file(name).c_str()), 0) << name;
        }
        closedir(dir);
        ASSERT_EQ(symlink(VY_BINARY_DIR "/resources/roms", folder_.file("roms").c_str()), 0);
        setenv("VY_RESOURCE_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override {
        if (!harnessResources_.empty()) setenv("VY_RESOURCE_DIR", harnessResources_.c_str(), 1);
        GameLayerTest::TearDown();
    }
    vytest::TempDir folder_;
    std::string harnessResources_;
};

TEST_F(StandInSetTest, FirstFramesShowTheDemoAndAnArrowMovesItsShip) {
    const struct {
        const char* set;
        int gameId;
    } cases[] = {{"vyrdan", 7}, {"vyfi", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EmulatorBase* board = c.gameId == 7 ? static_cast<EmulatorBase*>(keepBoard(new VyrdanEmulator()))
                                            : keepBoard(new KorunSPIEmulator());
        ASSERT_NE(start(board, c.gameId, 2, c.set), nullptr);
        ASSERT_TRUE(board->isReady()) << board->getBootFailure();
        ASSERT_TRUE(waitForUpload());
        const GxRect r = layer->screenRect();
        const float area = r.size.width * r.size.height;
        ASSERT_GT(area, 100000);

        // The demo's blue backdrop fills most of the picture and its yellow ship is on it, once
        // the program has drawn them (the runner keeps its own pace: frames are stepped until
        // then, bounded for a busy machine).
        // A frame of another stage of the demo (a busy machine may catch one) can hold other
        // yellow: the wait is for the backdrop with a ship-sized yellow shape on it.
        std::vector<uint8_t> frame = framePixels();
        auto demoShown = [&] {
            const PixelBox ship = boxOf(frame, r, isShipYellow);
            return boxOf(frame, r, isBackdropBlue).count > int(area * 0.6f) && ship.count > 100 &&
                   ship.right - ship.left < r.size.width / 8 && ship.top - ship.bottom < r.size.height / 8;
        };
        for (int i = 0; i < 3000 && !demoShown(); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frames(1);
            frame = framePixels();
        }
        ASSERT_TRUE(demoShown());
        const PixelBox before = boxOf(frame, r, isShipYellow);

        // Right held: the ship moves right on the screen, not up or down. The runner keeps its
        // own pace, so the frames are stepped until it has moved (bounded for a busy machine).
        press(g2d::kGxKeyRightArrow);
        PixelBox after = before;
        auto moved = [&] {
            return after.left >= before.left + 12 && std::abs(after.top - before.top) <= 3 &&
                   std::abs(after.bottom - before.bottom) <= 3;
        };
        for (int i = 0; i < 3000 && !moved(); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frames(1);
            after = boxOf(framePixels(), r, isShipYellow);
        }
        release(g2d::kGxKeyRightArrow);
        EXPECT_GE(after.left, before.left + 12);
        EXPECT_NEAR(after.top, before.top, 3);
        EXPECT_NEAR(after.bottom, before.bottom, 3);
        quiesceRunner();
        Emulator::Boot(nullptr, "");
    }
}

}  // namespace
