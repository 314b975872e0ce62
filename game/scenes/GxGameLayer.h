// The node that shows the running game and feeds it the players' input: each drawn frame it
// uploads the newest published frame into a texture, draws it into the rectangle the aspect mode
// chooses (with the window background and frame in window mode) and lets the runner draw the
// on-screen controls; keys, gamepads and touches become the players' held-button words and pointer
// input. Beside it, the host operations the scenes and the shell use to show, suspend and resume
// the layer. Main thread only, except resumeMenuMusic, which hands itself to the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/GxGeometry.h"
#include "engine/input/GxKeyboardDelegate.h"
#include "engine/scene/GxLayer.h"
#include "game/services/SDLJoystickHandler.h"
#include "game/services/SceneHelper.h"

class Emulator;

namespace g2d {
class GxTexture2D;
}

// What the game picture's rectangle depends on.
struct ScreenGeometry {
    int windowWidth = 0, windowHeight = 0;  // pixels, for the display's orientation
    bool portraitDisplay = false;
    int aspectMode = 2;  // 1 board proportions, 2 full window, 3 framed window
    int boardWidth = 0, boardHeight = 0;
    bool turned = false;  // the sequels' frame is drawn a quarter turned
    bool landscapeLayout = false;
    float windowScale = 1.0f;
};

class GxGameLayer : public g2d::GxLayer, public g2d::GxKeyboardDelegate, public SDLJoystickHandler {
public:
    // The tag and z-order the layer has in the running scene.
    static constexpr int kTag = 99;
    static constexpr int kZOrder = 2;
    // The game is drawn this far inside the frame in window mode.
    static constexpr float kFrameInset = 12.0f;
    // Hidden frames after which the screen shows again.
    static constexpr int kHiddenFrames = 11;

    static GxGameLayer* create();
    ~GxGameLayer() override;

    bool init() override;
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;
    void draw() override;
    void gxTouchesBegan(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void gxTouchesMoved(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void gxTouchesEnded(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void gxTouchesCancelled(g2d::GxSet* touches, g2d::GxEvent* event) override;

    virtual bool isKeyboardEnabled();
    virtual void setKeyboardEnabled(bool enabled);
    void keyDown(int32_t keyCode) override;
    void keyUp(int32_t keyCode) override;
    virtual void handleKey(int keyCode, bool pressed);
    virtual void handleJoystick(int deviceIndex);
    void pollJoysticks(float delta);

    // The rectangle (pixels, origin bottom left) the picture goes in; the lines the choice prints.
    static g2d::GxRect computeScreenRect(const ScreenGeometry& geometry);
    // Where the game texture is drawn: the rectangle, or inside the frame in modes 1 and 3.
    static g2d::GxRect gameRect(const g2d::GxRect& screen, bool hasFrame, int aspectMode);
    // Texture coordinates of the corners bottom left, bottom right, top left, top right.
    static void textureCoordinates(bool turned, float maxS, float maxT, float out[8]);
    // The engine format and bytes per pixel of a board pixel type; false for an unsupported one.
    static bool pixelFormatOf(unsigned pixelType, int* engineFormat, int* bytesPerPixel);
    // The rectangle in use and the texture-pixel size (for tests and the benchmark).
    const g2d::GxRect& screenRect() const { return screenRect_; }
    g2d::GxTexture2D* gameTexture() const { return gameTexture_; }
    g2d::GxTexture2D* frameTexture() const { return frameTexture_; }
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }
    int uploadCount() const { return uploads_; }

    // Set by the first initialisation of any game layer, never cleared.
    static bool isGameLayerStarted();

private:
    GxGameLayer();
    void computeScreenRect();
    void createTextures();
    void releaseTextures();
    void uploadFrame();
    void drawGameQuad(g2d::GxTexture2D* texture, const g2d::GxRect& rect, const float* coords);
    int playerForPad(int deviceIndex);

    Emulator* runner_ = nullptr;
    std::vector<g2d::GxTexture2D*> owned_;
    std::vector<g2d::GxTexture2D*> cached_;
    g2d::GxTexture2D* gameTexture_ = nullptr;
    g2d::GxTexture2D* backgroundTexture_ = nullptr;
    g2d::GxTexture2D* frameTexture_ = nullptr;
    bool keyboardEnabled_ = false;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool filtering_ = true;
    int aspectMode_ = 2;
    g2d::GxRect screenRect_;
    bool rectDirty_ = true;
    float windowScale_ = 1.0f;
    bool backgroundLoaded_ = false;
    bool savedBlendEnabled_ = false;
    int savedBlendSource_ = 0, savedBlendDest_ = 0;
    int boardWidth_ = 0, boardHeight_ = 0;
    int textureWidth_ = 0, textureHeight_ = 0;
    unsigned uploadFormat_ = 0, uploadType_ = 0;
    bool turned_ = false;
    int uploads_ = 0;
    SceneHelper helper_;
};

// ---- Host operations (main thread unless said otherwise) ----

// Pauses the menu music and puts a game layer on the running scene unless it has one.
void showGameLayer();
// Hides the running scene's game layer and runs its exit steps, leaving it in place.
void suspendGameLayer();
// Enters the suspended game layer again, or shows a new one when there is none.
void resumeGameLayer();
// Resumes the menu music; from another thread the call is handed to the main thread.
void resumeMenuMusic(bool flag);
// The shell's answer to the application leaving (true) or coming back to (false) the foreground.
void setGamePaused(bool paused);
bool isAppInBackground();
// Installs resumeMenuMusic as the runner's menu-music call.
void installGameHost();
