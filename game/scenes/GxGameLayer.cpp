/*
 * Shows the runner's board as a layer. On entry it builds the runner's shaders, a padded game
 * texture and the optional background and frame pictures. Each draw uploads a frame when the
 * runner flags a new one and draws it in a rectangle fitted to the window by the aspect mode.
 * Keyboard, gamepad and touch input become button bits or touch calls for the runner. File-scope
 * flags record whether a layer has started and whether the app is in the background. The host
 * functions at the end add, suspend and resume the layer in the running scene, finding it by tag.
 */
#include "game/scenes/GxGameLayer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/config/InputButton.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxSet.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/input/GxTouch.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "game/services/DisplayManager.h"
#include "game/services/InputMapping.h"
#include "game/services/MenuMusic.h"
#include "platform/MainThreadQueue.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

using namespace g2d;

namespace {

// Set by a successful init. Draw does nothing until it is set, and the resume in onEnter and the
// pause in onExit also wait for it.
std::atomic<bool> s_gameLayerStarted{false};
// Written by setGamePaused; while it is true, draw returns at once, so no frame is uploaded or
// drawn.
std::atomic<bool> s_appInBackground{false};
// The layer whose entry built the runner's shaders last: only it lets them go when destroyed, so a
// replaced layer that dies after its successor entered does not take the successor's programs.
const void* s_shaderOwner = nullptr;

GxUserDefault* gameLayerSettings() { return GxUserDefault::sharedUserDefault(); }

// Settings key of a player: player 2 with "joystickID" gives "p2_joystickID".
std::string playerKey(int player, const char* suffix) { return "p" + std::to_string(player) + "_" + suffix; }

// Texture side for a board side: kept when it is already a power of two, otherwise rounded by the
// runner's helper. The texture is padded and only its board-sized corner is filled.
int nextPowerOfTwoOrSame(int n) { return Emulator::isPowerOfTwo(n) ? n : Emulator::nextPowerOfTwo(n); }

// The keyboard bits in the order a key is matched against a player's bindings; the two unnamed
// bits have no binding and read as key code 0.
const uint32_t kKeyOrder[] = {InputButton::Up, InputButton::Down, InputButton::Left,  InputButton::Right,
                              InputButton::A,  InputButton::B,    InputButton::C,     InputButton::D,
                              0x10000u,        0x20000u,          InputButton::Hd,    InputButton::Pause,
                              InputButton::Start};

// Hat value -> direction bits.
uint32_t hatBits(int value) {
    // Hat values act as direction flags (1 up, 2 right, 4 down, 8 left), and diagonals are their
    // sums, e.g. 9 is up plus left. Any other value, including 0, gives no bits.
    switch (value) {
    case 1: return InputButton::Up;
    case 2: return InputButton::Right;
    case 3: return InputButton::Up | InputButton::Right;
    case 4: return InputButton::Down;
    case 6: return InputButton::Down | InputButton::Right;
    case 8: return InputButton::Left;
    case 9: return InputButton::Up | InputButton::Left;
    case 12: return InputButton::Down | InputButton::Left;
    default: return 0;
    }
}

// The layer is found by tag in the running scene, so the host functions act on whichever layer
// showGameLayer added. Returns null when there is no scene or no such child.
GxNode* gameLayerOfRunningScene() {
    GxScene* scene = GxDirector::sharedDirector()->getRunningScene();
    return scene ? scene->getChildByTag(GxGameLayer::kTag) : nullptr;
}

}  // namespace

// ---- Construction ----

GxGameLayer::GxGameLayer() {
    // The runner singleton is taken once here; every later use goes through runner_ and is skipped
    // when it is null. When unset, filtering defaults to on and the aspect mode to 2, the
    // full-screen mode.
    runner_ = Emulator::getInstance();
    filtering_ = gameLayerSettings()->getBoolForKey("enableFiltering", true);
    aspectMode_ = gameLayerSettings()->getIntegerForKey("aspectRatioState", 2);
    windowScale_ = 1.0f;
}

// A failed init deletes the layer and returns null; a successful one is autoreleased before it is
// returned.
GxGameLayer* GxGameLayer::create() {
    GxGameLayer* layer = new GxGameLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Textures are always released. Shaders are released only when this layer built them last (see
// s_shaderOwner).
GxGameLayer::~GxGameLayer() {
    releaseTextures();
    if (runner_ && s_shaderOwner == this) {
        runner_->releaseShaders();
        s_shaderOwner = nullptr;
    }
}

bool GxGameLayer::isGameLayerStarted() { return s_gameLayerStarted.load(); }

// The board size is read once here, and the texture sides are padded from it. The screen rectangle
// is computed before the runner restarts. An unpaused runner first gets prepareStart; a paused one
// is only resumed.
bool GxGameLayer::init() {
    if (!GxLayer::init()) return false;
    gameTexture_ = backgroundTexture_ = frameTexture_ = nullptr;
    EmulatorBase* board = runner_ ? runner_->getBoard() : nullptr;
    boardWidth_ = board ? board->getWidth() : 0;
    boardHeight_ = board ? board->getHeight() : 0;
    textureWidth_ = nextPowerOfTwoOrSame(boardWidth_);
    textureHeight_ = nextPowerOfTwoOrSame(boardHeight_);
    filtering_ = gameLayerSettings()->getBoolForKey("enableFiltering", true);
    computeScreenRect();
    setTouchEnabled(true);
    if (runner_ && board) {
        if (!runner_->isPaused()) runner_->prepareStart();
        runner_->resume();
    }
    s_gameLayerStarted.store(true);
    return true;
}

// Only logs the step; all frame work happens in draw.
void GxGameLayer::update(float delta) { g2d::debugLog("GxGameLayer::update fDelta=%f\n", delta); }

// ---- Screen rectangle ----

GxRect GxGameLayer::computeScreenRect(const ScreenGeometry& g) {
    // The board is fitted to the window keeping its proportions, with its sides swapped when
    // turned. A landscape display fits by height, a portrait one by width. Example: window
    // 1024x768 and board 240x320 turned give pw 320 and ph 240, so fh is 768, fw is 320*768/240 =
    // 1024, and the origin is (0, 0). The aspect mode may then replace this rectangle; modes other
    // than 1 to 3 keep it.
    const int ww = g.windowWidth, wh = g.windowHeight;
    const int w2 = g.boardWidth, h2 = g.boardHeight;
    const float pw = float(g.turned ? h2 : w2), ph = float(g.turned ? w2 : h2);
    GxRect rect(0, 0, 0, 0);
    // A zero or negative side in the window or board yields an empty rectangle instead of dividing
    // by zero.
    if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return rect;
    float fw, fh;
    if (!g.portraitDisplay) {
        fh = float(wh);
        fw = pw * float(wh) / ph;
    } else {
        fw = float(ww);
        fh = ph * float(ww) / pw;
    }
    rect = GxRect((float(ww) - fw) / 2, (float(wh) - fh) / 2, fw, fh);
    switch (g.aspectMode) {
    case 1: {
        // Mode 1 compares the window's proportions with the unturned board's by cross-multiplying
        // in 64 bits, then fills one window side. With the window and board above, across is
        // 1024*320 = 327680 and down is 768*240 = 184320. Across is larger, so width is 184320/320
        // = 576, centred at x 224 over the full height. Equal proportions keep the fitted
        // rectangle.
        const int64_t across = int64_t(ww) * h2, down = int64_t(wh) * w2;
        if (across < down) {
            const int height = int(across / w2);
            rect = GxRect(0, float(wh - height) / 2, float(ww), float(height));
        } else if (across > down) {
            const int width = int(down / h2);
            rect = GxRect(float(ww - width) / 2, 0, float(width), float(wh));
        }
        g2d::debugLog("SCREEN_4_3 aspect corrected to %fx%f (%f, %f)\n", rect.origin.x, rect.origin.y,
                    rect.size.width, rect.size.height);
        break;
    }
    case 2:
        // Mode 2 stretches to the whole window only when the app layout and the display agree in
        // orientation; otherwise the fitted rectangle stays.
        if ((g.landscapeLayout && !g.portraitDisplay) || (!g.landscapeLayout && g.portraitDisplay)) {
            rect = GxRect(0, 0, float(ww), float(wh));
            g2d::debugLog("SCREEN_FULLSCREEN aspect corrected to %fx%f (%f, %f)\n", rect.origin.x, rect.origin.y,
                        rect.size.width, rect.size.height);
        }
        break;
    case 3: {
        // Mode 3 fits the fitted size into the window, truncates the derived side to whole pixels
        // and scales both sides by windowScale. Example: window 1280x720 with a fitted 960x720
        // gives 720*960 < 1280*720, so height 720 and width 960, centred at x 160 when the scale
        // is 1.
        float width = fw, height = fh;
        if (float(wh) * fw > float(ww) * fh) {
            height = float(int(float(ww) * fh / fw)) * g.windowScale;
            width = float(ww) * g.windowScale;
        } else if (float(wh) * fw < float(ww) * fh) {
            height = float(wh) * g.windowScale;
            width = float(int(float(wh) * fw / fh)) * g.windowScale;
        }
        rect = GxRect((float(ww) - width) / 2, (float(wh) - height) / 2, width, height);
        g2d::debugLog("SCREEN_WINDOW aspect corrected to %fx%f (%f, %f)\n", rect.origin.x, rect.origin.y,
                    rect.size.width, rect.size.height);
        break;
    }
    default:
        break;
    }
    return rect;
}

// Gathers window size, display orientation, settings and board size into a ScreenGeometry. It
// computes the rectangle only while rectDirty_ is set, then hands its size and origin to the
// runner as whole pixels.
void GxGameLayer::computeScreenRect() {
    if (!rectDirty_) return;
    g2d::debugLog("video settings changed");
    DisplayManager* display = DisplayManager::getInstance();
    const GxSize window = display->getWindowSize(display->display());
    windowWidth_ = int(window.width);
    windowHeight_ = int(window.height);
    ScreenGeometry g;
    g.windowWidth = windowWidth_;
    g.windowHeight = windowHeight_;
    g.portraitDisplay = display->isPortraitDisplay(display->display()) != 0;
    g.aspectMode = aspectMode_;
    g.boardWidth = boardWidth_;
    g.boardHeight = boardHeight_;
    // The first game's frame is upright; the sequels' is drawn a quarter turned.
    turned_ = AppConfig::getInstance()->getGameId() != 7;
    g.turned = turned_;
    g.landscapeLayout = AppConfig::getInstance()->isLandscapeLayout() != 0;
    g.windowScale = windowScale_;
    screenRect_ = computeScreenRect(g);
    if (runner_) {
        runner_->setScreenWidth(int(screenRect_.size.width));
        runner_->setScreenHeight(int(screenRect_.size.height));
        runner_->setScreenX(int(screenRect_.origin.x));
        runner_->setScreenY(int(screenRect_.origin.y));
    }
    rectDirty_ = false;
}

// The game is inset by kFrameInset on every side only in framed modes 1 and 3, and only when a
// frame texture loaded, so the picture sits inside the frame drawn over screenRect_.
GxRect GxGameLayer::gameRect(const GxRect& screen, bool hasFrame, int aspectMode) {
    if (!hasFrame || (aspectMode != 1 && aspectMode != 3)) return screen;
    return GxRect(screen.origin.x + kFrameInset, screen.origin.y + kFrameInset, screen.size.width - 2 * kFrameInset,
                  screen.size.height - 2 * kFrameInset);
}

// S and T are the texture's largest used coordinates. Upright maps the top corners to texture row
// 0, so the first buffer row appears at the top; the quarter table rotates the same corners by a
// quarter turn.
void GxGameLayer::textureCoordinates(bool turned, float S, float T, float out[8]) {
    // Corners bottom left, bottom right, top left, top right.
    const float upright[8] = {0, T, S, T, 0, 0, S, 0};
    // The frame's rows run from the left edge to the right, each row from the top down.
    const float quarter[8] = {S, 0, S, T, 0, 0, 0, T};
    const float* from = turned ? quarter : upright;
    for (int i = 0; i < 8; i++) out[i] = from[i];
}

// ---- Textures ----

bool GxGameLayer::pixelFormatOf(unsigned pixelType, int* engineFormat, int* bytesPerPixel) {
    // Maps the board's GL pixel type to the engine format and the bytes per pixel used to size the
    // blank texture. Any other type returns false, which createTextures treats as fatal.
    switch (pixelType) {
    case GL_UNSIGNED_SHORT_5_6_5:
        *engineFormat = kGxTexture2DPixelFormat_RGB565;
        *bytesPerPixel = 2;
        return true;
    case GL_UNSIGNED_BYTE:
        *engineFormat = kGxTexture2DPixelFormat_RGBA8888;
        *bytesPerPixel = 4;
        return true;
    default:
        return false;
    }
}

// owned_ holds textures this layer allocated, and they are released. cached_ holds textures from
// the shared cache, and they are removed from it instead. All three pointers are then nulled, so a
// second call finds nothing to free.
void GxGameLayer::releaseTextures() {
    for (GxTexture2D* texture : owned_) texture->release();
    owned_.clear();
    for (GxTexture2D* texture : cached_) GxTextureCache::sharedTextureCache()->removeTexture(texture);
    cached_.clear();
    gameTexture_ = backgroundTexture_ = frameTexture_ = nullptr;
}

void GxGameLayer::createTextures() {
    // All three textures are allocated and recorded as owned first. The background and frame
    // entries are later taken out of owned_ when they are dropped or replaced, so each texture is
    // freed by one path.
    gameTexture_ = new GxTexture2D();
    backgroundTexture_ = new GxTexture2D();
    frameTexture_ = new GxTexture2D();
    owned_ = {gameTexture_, backgroundTexture_, frameTexture_};

    EmulatorBase* board = runner_ ? runner_->getBoard() : nullptr;
    int format = 0, bytes = 0;
    // Without a board, the texture defaults to 16-bit 5-6-5 pixels and the RGB upload format.
    const unsigned type = board ? board->getPixelType() : GL_UNSIGNED_SHORT_5_6_5;
    if (!pixelFormatOf(type, &format, &bytes)) {
        // A board of another pixel type is a programming error, not guest input.
        vy::log::warning("%s", "Unsupported Texture Type, exiting");
        std::fflush(stdout);
        std::exit(-1);
    }
    uploadFormat_ = board ? board->getPixelFormat() : GL_RGB;
    uploadType_ = type;
    // The texture is created at its padded size and zero-filled, while its content size is the
    // board size. If the padded size is 256x512 at 2 bytes, the buffer holds 262144 zero bytes.
    std::vector<uint8_t> zeros(size_t(textureWidth_) * size_t(textureHeight_) * size_t(bytes), 0);
    gameTexture_->initWithData(zeros.data(), GxTexturePixelFormat(format), unsigned(textureWidth_),
                               unsigned(textureHeight_), GxSize(float(boardWidth_), float(boardHeight_)));
    // The filtering setting picks smooth or nearest sampling, for the game picture only.
    if (filtering_)
        gameTexture_->setAntiAliasTexParameters();
    else
        gameTexture_->setAliasTexParameters();

    // The background is optional. When it loads, draw shows it every frame; when it is missing,
    // its texture is released and draw skips it.
    if (GxImage* image = helper_.loadBackgroundImage("bg_modefenetre")) {
        backgroundTexture_->initWithImage(image);
        backgroundLoaded_ = true;
        image->release();
    } else {
        owned_.erase(std::find(owned_.begin(), owned_.end(), backgroundTexture_));
        backgroundTexture_->release();
        backgroundTexture_ = nullptr;
    }

    // The frame always comes from the shared cache. The allocated placeholder is released, and the
    // cached texture is tracked in cached_ for removal. A failed load leaves frameTexture_ null,
    // which turns off both the frame and the inset.
    owned_.erase(std::find(owned_.begin(), owned_.end(), frameTexture_));
    frameTexture_->release();
    frameTexture_ = GxTextureCache::sharedTextureCache()->addImage("bg_cadre_fenetre.png");
    if (frameTexture_) cached_.push_back(frameTexture_);
}

// Copies the runner's screen buffer into the board-sized corner of the game texture between the
// runner's lock and unlock calls. uploads_ counts the copies made.
void GxGameLayer::uploadFrame() {
    if (!runner_) return;
    unsigned short* pixels = runner_->lockScreenBuffer();
    if (pixels) {
        glStateBindTexture2D(gameTexture_->getName());
        // Rows are read with 2-byte alignment, which suits 16-bit pixels at any board width. The
        // default of 4 is restored afterwards for later uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, boardWidth_, boardHeight_, uploadFormat_, uploadType_, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) vy::log::warning("UpdateGameTexture::GL error %d\n", int(error));
        uploads_++;
    }
    // Unlocked also when there were no pixels: the lock was taken either way.
    runner_->unlockScreenBuffer();
    // Clears the buffers before the background, frame and game quad are drawn in the same draw
    // call.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// ---- Drawing ----

void GxGameLayer::draw() {
    // Nothing is drawn while the app is in the background, while drawing is suspended by onExit,
    // before any layer has started, or while the runner has no board.
    if (isAppInBackground() || Emulator::isDrawingSuspended() || !s_gameLayerStarted.load()) return;
    if (!runner_ || !runner_->getBoard()) return;
    // While the runner waits for start, each draw retries prepareStart. Until it succeeds, the
    // multiplayer idle step runs instead of a frame; success resumes the runner.
    if (Emulator::IsWaitingForStart()) {
        if (!runner_->prepareStart()) {
            Emulator::MPIdle();
            return;
        }
        runner_->resume();
    }
    if (gameTexture_) {
        // A frame is uploaded only when the runner flags a new one, and the flag is cleared so it
        // is not uploaded twice. Otherwise the last texture is drawn again.
        if (Emulator::hasNewFrame()) {
            uploadFrame();
            Emulator::setNewFrame(false);
        }
        const bool framedMode = aspectMode_ == 1 || aspectMode_ == 3;
        // Background and frame are drawn with blend one, zero, so they replace what is beneath.
        // The frame is drawn only in framed modes 1 and 3.
        if (backgroundTexture_ && (backgroundLoaded_ || framedMode)) {
            glStateBlendFunc(GL_ONE, GL_ZERO);
            backgroundTexture_->drawInRect(GxRect(0, 0, float(windowWidth_), float(windowHeight_)));
        }
        if (frameTexture_ && framedMode) {
            glStateBlendFunc(GL_ONE, GL_ZERO);
            frameTexture_->drawInRect(screenRect_);
        }
        float coords[8];
        textureCoordinates(turned_, gameTexture_->getMaxS(), gameTexture_->getMaxT(), coords);
        // A hidden screen stays hidden for kHiddenFrames draws. The draw that reaches the count
        // resets the counter and shows the game again in that same draw.
        if (runner_->isScreenHidden()) {
            runner_->countHiddenFrame();
            if (runner_->getHiddenFrameCount() >= kHiddenFrames) {
                runner_->resetHiddenFrameCount();
                runner_->setScreenHidden(false);
            }
        }
        if (!runner_->isScreenHidden())
            drawGameQuad(gameTexture_, gameRect(screenRect_, frameTexture_ != nullptr, aspectMode_), coords);
    }
    // The HUD is drawn last, over the game, and it is drawn even when there is no game texture.
    runner_->useHudProgram();
    runner_->drawHud();
}

// Vertices run bottom left, bottom right, top left, top right, matching textureCoordinates for a
// four-vertex triangle strip. The texture's own program, if it has one, is used first for its
// built-in uniforms; then the runner's screen program is selected for the draw.
void GxGameLayer::drawGameQuad(GxTexture2D* texture, const GxRect& r, const float* coords) {
    const GLfloat vertices[8] = {r.origin.x,
                                 r.origin.y,
                                 r.origin.x + r.size.width,
                                 r.origin.y,
                                 r.origin.x,
                                 r.origin.y + r.size.height,
                                 r.origin.x + r.size.width,
                                 r.origin.y + r.size.height};
    glStateEnableVertexAttribs(kGxVertexAttribFlag_Position | kGxVertexAttribFlag_TexCoords);
    if (GxGLProgram* own = texture->getShaderProgram()) {
        own->use();
        own->setUniformsForBuiltins();
    }
    runner_->useScreenProgram();
    glStateBindTexture2D(texture->getName());
    glVertexAttribPointer(kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// ---- Entry and exit ----

void GxGameLayer::onEnter() {
    // Each entry rebuilds the runner's shaders and this layer's textures from scratch. It also
    // makes this layer the shader owner, so a replaced layer destroyed later leaves these shaders
    // alone.
    g2d::debugLog("GxGameLayer::onEnter");
    GxLayer::onEnter();
    Emulator::setDrawingSuspended(false);
    setTouchEnabled(true);
    openJoysticks();
    schedule(schedule_selector(GxGameLayer::pollJoysticks), 0.0001f);
    setKeyboardEnabled(true);
    if (runner_) {
        runner_->releaseShaders();
        runner_->initShaders();
        s_shaderOwner = this;
    }
    releaseTextures();
    createTextures();
    // The engine's blend state at entry is recorded in members and in settings, for onExit to
    // restore.
    GLboolean enabled = glIsEnabled(GL_BLEND);
    GLint source = GL_ONE, dest = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &source);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dest);
    savedBlendEnabled_ = enabled == GL_TRUE;
    savedBlendSource_ = source;
    savedBlendDest_ = dest;
    gameLayerSettings()->setBoolForKey("blendEnabled", savedBlendEnabled_);
    gameLayerSettings()->setIntegerForKey("blendSource", savedBlendSource_);
    gameLayerSettings()->setIntegerForKey("blendDest", savedBlendDest_);
    // A started layer with a board resumes the runner, undoing the pause applied in onExit.
    if (s_gameLayerStarted.load() && runner_ && runner_->getBoard()) runner_->resume();
}

void GxGameLayer::onExit() {
    g2d::debugLog("GxGameLayer::onExit");
    // Drawing is suspended first, then input is closed and unregistered. A saved enabled blend
    // with a non-default pair is restored; every other case, including blending that was off, gets
    // one, zero.
    Emulator::setDrawingSuspended(true);
    closeJoysticks();
    unschedule(schedule_selector(GxGameLayer::pollJoysticks));
    setKeyboardEnabled(false);
    setTouchEnabled(false);
    // Through the state cache, so that its record stays true for the next engine draw.
    if (savedBlendEnabled_ && !(savedBlendSource_ == GL_ONE && savedBlendDest_ == GL_ZERO))
        glStateBlendFunc(GLenum(savedBlendSource_), GLenum(savedBlendDest_));
    else
        glStateBlendFunc(GL_ONE, GL_ZERO);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Only a started layer pauses the runner; the engine's own exit runs last.
    if (s_gameLayerStarted.load() && runner_) runner_->pause();
    GxLayer::onExit();
}

// ---- Keyboard ----

bool GxGameLayer::isKeyboardEnabled() { return keyboardEnabled_; }

// The flag is always updated, but the layer joins or leaves the dispatcher only while it is
// running; a repeated value does nothing.
void GxGameLayer::setKeyboardEnabled(bool enabled) {
    if (enabled == keyboardEnabled_) return;
    keyboardEnabled_ = enabled;
    if (!isRunning()) return;
    GxKeyboardDispatcher* dispatcher = GxDirector::sharedDirector()->getKeyboardDispatcher();
    if (!dispatcher) return;
    if (enabled)
        dispatcher->addDelegate(this);
    else
        dispatcher->removeDelegate(this);
}

void GxGameLayer::keyDown(int32_t keyCode) { handleKey(keyCode, true); }

void GxGameLayer::keyUp(int32_t keyCode) { handleKey(keyCode, false); }

// Players are scanned from 1 to the clamped count. For each player, kKeyOrder is walked and the
// first bit whose keyboard binding equals the key code wins; an unbound bit reads as 0, so key
// code 0 matches the first unbound bit. The first player with a non-pause match takes the key and
// the scan ends, while a Pause match moves on to the next player.
void GxGameLayer::handleKey(int keyCode, bool pressed) {
    if (!runner_) return;
    const int players = clampPlayerCount(gameLayerSettings()->getIntegerForKey("nb_simultaneous_players", 1));
    for (int player = 1; player <= players; player++) {
        // A copy: a handler below may rebind keys.
        const BindingTable table = InputMapping::getInstance()->bindings(player - 1);
        auto keys = table.find(InputDeviceKind::Keyboard);
        uint32_t bit = 0;
        for (uint32_t candidate : kKeyOrder) {
            int32_t code = 0;
            if (keys != table.end()) {
                auto bound = keys->second.find(int32_t(candidate));
                if (bound != keys->second.end()) code = bound->second;
            }
            if (code == keyCode) {
                bit = candidate;
                break;
            }
        }
        if (!bit) continue;
        // Pause acts on press only and goes to the runner's user pause, not to player buttons.
        if (bit == InputButton::Pause) {
            if (pressed) runner_->userPause();
            continue;
        }
        // Unless the runner is paused, the player's current controller is stored as 1 here and as
        // 2 in handleJoystick.
        if (!runner_->isPaused()) gameLayerSettings()->setIntegerForKey(playerKey(player, "currentController").c_str(), 1);
        if (pressed)
            runner_->pressButtons(bit, player - 1);
        else
            runner_->releaseButtons(bit, player - 1);
        return;
    }
}

// ---- Gamepads ----

void GxGameLayer::pollJoysticks(float) {
    // Scheduled in onEnter with a 0.0001 s interval; each polled event makes its device's whole
    // state be read again.
    for (const auto& entry : pollEvents()) handleJoystick(entry.first);
}

// With one player, every pad drives player 1. Otherwise a pad must match a player's stored
// joystickID; 0 means no player, and handleJoystick then ignores the pad.
int GxGameLayer::playerForPad(int deviceIndex) {
    const int players = clampPlayerCount(gameLayerSettings()->getIntegerForKey("nb_simultaneous_players", 1));
    if (players == 1) return 1;
    for (int player = 1; player <= players; player++)
        if (gameLayerSettings()->getIntegerForKey(playerKey(player, "joystickID").c_str(), -1) == deviceIndex)
            return player;
    return 0;
}

void GxGameLayer::handleJoystick(int deviceIndex) {
    if (!runner_ || !isJoystickOpen(deviceIndex)) return;
    auto found = devices().find(deviceIndex);
    if (found == devices().end() || !found->second) return;
    const JoystickDevice* device = found->second;
    const JoystickDevice& pad = *device;
    const int player = playerForPad(deviceIndex);
    if (player < 1) return;

    // The pad's state is rebuilt into one bit set each time: hats first, then the first two axes,
    // then bound buttons.
    uint32_t bits = 0;
    for (int32_t hat : pad.hats) bits |= hatBits(hat);
    for (size_t axis = 0; axis < pad.axes.size() && axis < 2; axis++) {
        // Axes are scaled by 0.1 and must pass 1000 either way, so a raw value beyond 10000
        // counts. Axis 0 at 12000 gives 1200 and presses Right; at -5000 it gives -500 and presses
        // nothing.
        const double v = pad.axes[axis] * 0.1;
        if (axis == 0) {
            if (v > 1000) bits |= InputButton::Right;
            if (v < -1000) bits |= InputButton::Left;
        } else {
            if (v > 1000) bits |= InputButton::Down;
            if (v < -1000) bits |= InputButton::Up;
        }
    }
    const BindingTable table = InputMapping::getInstance()->bindings(player - 1);
    auto padTable = table.find(InputDeviceKind::Pad);
    if (padTable != table.end()) {
        auto codeOf = [&](uint32_t bit) {
            auto it = padTable->second.find(int32_t(bit));
            return it == padTable->second.end() ? kPadNone : it->second;
        };
        const int32_t pauseCode = codeOf(InputButton::Pause), coinCode = codeOf(InputButton::Coin);
        // Bound codes outside the reported button count or the buttons array are skipped. A
        // pressed Pause binding triggers the user pause, the Coin binding never adds a bit, and
        // any other pressed binding adds its bit.
        for (const auto& binding : padTable->second) {
            const int32_t code = binding.second;
            if (code < 0 || code >= pad.buttonCount || size_t(code) >= pad.buttons.size()) continue;
            if (!pad.buttons[size_t(code)]) continue;
            if (code == pauseCode) {
                runner_->userPause();
                // The pause may take this layer off the stage at once (the in-game scene's pause
                // menu), which closes the pads and frees this one: nothing more to read or press.
                if (!isRunning() || devices().count(deviceIndex) == 0 || devices().at(deviceIndex) != device) return;
            } else if (code != coinCode) {
                bits |= uint32_t(binding.first);
            }
        }
    }
    // Bits not held are released and held ones pressed, so the player's buttons equal the pad's
    // state. A pad with nothing held clears all of the player's buttons.
    if (bits) {
        if (!runner_->isPaused()) gameLayerSettings()->setIntegerForKey(playerKey(player, "currentController").c_str(), 2);
        runner_->releaseButtons(~bits, player - 1);
        runner_->pressButtons(bits, player - 1);
    } else {
        runner_->clearButtons(player - 1);
    }
}

// ---- Touches ----

namespace {
// Packs the view position truncated to integers, x in the low 32 bits and y in the high 32.
// Example: (12.7, 300.2) gives 12 | (300 << 32).
uint64_t packTouchPosition(GxTouch* touch) {
    const GxPoint at = touch->getLocationInView();
    return uint64_t(uint32_t(int32_t(at.x))) | (uint64_t(uint32_t(int32_t(at.y))) << 32);
}
}  // namespace

void GxGameLayer::gxTouchesBegan(GxSet* touches, GxEvent*) {
    if (!runner_ || !touches) return;
    for (GxObject* object : *touches)
        if (auto* touch = dynamic_cast<GxTouch*>(object)) runner_->touchBegan(touch, packTouchPosition(touch));
}

void GxGameLayer::gxTouchesMoved(GxSet* touches, GxEvent*) {
    if (!runner_ || !touches) return;
    for (GxObject* object : *touches)
        if (auto* touch = dynamic_cast<GxTouch*>(object)) runner_->touchMoved(touch, packTouchPosition(touch));
}

void GxGameLayer::gxTouchesEnded(GxSet* touches, GxEvent*) {
    if (!runner_ || !touches) return;
    for (GxObject* object : *touches)
        if (auto* touch = dynamic_cast<GxTouch*>(object)) runner_->touchEnded(touch);
}

// Any cancel clears all of the runner's touches, not only the cancelled ones.
void GxGameLayer::gxTouchesCancelled(GxSet*, GxEvent*) {
    if (runner_) runner_->clearTouches();
}

// ---- Host operations ----

void showGameLayer() {
    // Menu music is paused even when no layer gets added. A scene that already holds the tagged
    // layer gets no second one.
    pauseMusic();
    GxScene* scene = GxDirector::sharedDirector()->getRunningScene();
    if (!scene || scene->getChildByTag(GxGameLayer::kTag)) return;
    GxGameLayer* layer = GxGameLayer::create();
    if (!layer) return;
    layer->setTag(GxGameLayer::kTag);
    scene->addChild(layer, GxGameLayer::kZOrder);
}

// Runs the layer's exit steps by hand while leaving it in the scene, which stops its input and
// drawing and pauses the runner. A missing or stopped layer is left alone.
void suspendGameLayer() {
    GxNode* layer = gameLayerOfRunningScene();
    if (!layer || !layer->isRunning()) return;
    layer->setVisible(false);
    layer->onExitTransitionDidStart();
    layer->onExit();
}

// Reverses suspendGameLayer: a stopped layer gets its entry steps by hand, a missing one is
// created through showGameLayer, and a running one is left as it is.
void resumeGameLayer() {
    GxNode* layer = gameLayerOfRunningScene();
    if (!layer) {
        showGameLayer();
        return;
    }
    if (layer->isRunning()) return;
    layer->onEnter();
    layer->onEnterTransitionDidFinish();
    layer->setVisible(true);
}

namespace {
// Matches the runner's callback signature; both flags are ignored.
void resumeMenuMusicOnMainThread(bool, bool) { resumeMusic(); }
}  // namespace

// Resumes the music at once on the main thread; from any other thread the call is queued to it.
void resumeMenuMusic(bool) {
    if (vy::isMainThread())
        resumeMusic();
    else
        vy::runOnMainThread([] { resumeMusic(); });
}

// Pausing sets the background flag, asks the runner for a user pause and stops the director's
// animation. Unpausing clears the flag and restarts animation without any call to the runner.
void setGamePaused(bool paused) {
    s_appInBackground.store(paused);
    if (paused) Emulator::getInstance()->userPause();
    if (paused)
        GxDirector::sharedDirector()->stopAnimation();
    else
        GxDirector::sharedDirector()->startAnimation();
}

bool isAppInBackground() { return s_appInBackground.load(); }

// The runner hands its own calls to the main thread before they reach this function.
void installGameHost() { Emulator::setResumeMenuMusicFunction(&resumeMenuMusicOnMainThread); }
