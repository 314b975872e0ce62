// The harness every front-end scene test runs in: the real director on an offscreen GL window,
// stepped at 1/60 s of a fake clock per frame; keys injected into the director's keyboard
// dispatcher; clicks (a began and an ended touch) through the view adapter at a node's world
// centre; nodes found by tag or by their label's text; pixels read back; the stand-in resources;
// a fake board from the board factory; the menu audio recorded instead of played. When a test
// fails, the last frame is written as <suite>.<test>.png in the working folder (the test's
// binary folder under ctest).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/services/MenuMusic.h"
#include "tests/game/support/ResourceFolder.h"
#include "tests/support/OffscreenGL.h"

class EmulatorBase;

namespace g2d {
class GxEGLView;
class GxNode;
class GxScene;
}  // namespace g2d

namespace gametest {

// The menu audio calls, as text ("play menu.wav loop", "effect select_effect.wav", "pause", ...).
class RecordingAudio : public MenuAudio {
public:
    void playEffect(const char* f, bool loop) override;
    void setEffectsVolume(float v) override;
    void playBackgroundMusic(const char* f, bool loop) override;
    void stopBackgroundMusic(bool release) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float v) override;
    std::vector<std::string> calls;
};

// A scene holding one node with the tag: what a test builds in place of a scene whose request is
// all it checks.
g2d::GxScene* sceneMarkedWith(int tag);

class SceneHarness : public ::testing::Test {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;
    // The fake board the scenes made last through the factory (the harness deletes it at the
    // end of the test), how many they made, and for which game.
    static EmulatorBase* lastBoard;
    static int boardsMade;
    static int lastBoardTag;

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the scene (the director's first scene, or a replacement of the running one).
    void run(g2d::GxScene* scene);
    // Steps the director n frames of 1/60 s.
    void frames(int n = 1);
    // One frame after a long stall: timed actions that span it complete in one step.
    void stall(double seconds);
    void press(int keyCode);
    void release(int keyCode);
    void tap(int keyCode) { press(keyCode), release(keyCode); }
    // A touch that begins and ends at the node's world centre.
    void click(g2d::GxNode* node);
    // The node's world centre, x then y.
    static std::array<float, 2> worldCentre(g2d::GxNode* node);
    // A began and an ended touch at a point of the window (GL points, origin bottom left).
    void clickAt(float x, float y);
    // Its two halves, for a press held while something else happens.
    void touchDown(float x, float y);
    void touchUp(float x, float y);
    // One touch that begins at the first point, moves through the others and ends at the last.
    void drag(const std::vector<std::array<float, 2>>& points);
    // The first node, depth first from the running scene, with the tag / whose label shows the text.
    g2d::GxNode* findByTag(int tag);
    g2d::GxNode* findByText(const std::string& text);
    g2d::GxScene* runningScene();
    // RGBA of a pixel of the last frame, y from the bottom.
    std::array<uint8_t, 4> pixel(int x, int y) const;
    // The whole last frame, RGBA rows from the bottom up (kWidth x kHeight).
    std::vector<uint8_t> framePixels() const;
    void writeFrame(const std::string& path) const;

    RecordingAudio audio;

private:
    static vytest::OffscreenGL& gl();

    // Frames are stepped with the software rasteriser clipped to one pixel (the whole scene is
    // still visited and drawn, so every draw-time effect happens): filling 1280 x 800 pixels a
    // frame was most of the scene tests' time. Reading pixels draws the current scene again,
    // unclipped, without stepping time.
    void clippedLoop();
    void drawUnclipped() const;
    mutable bool lastFrameClipped_ = false;

    std::unique_ptr<ResourceFolder> resources_;
    g2d::GxEGLView* view_ = nullptr;
    void* timer_ = nullptr;
    void* glView_ = nullptr;
};

// The harness with the emulation runner made and the screen record at the harness's size, as
// the in-game scene, the game layer and the intro expect them.
class RunnerSceneHarness : public SceneHarness {
protected:
    void SetUp() override;
};

}  // namespace gametest
