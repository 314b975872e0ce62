#include "app/GameWindow.h"

#include <SDL/SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "platform/MainThreadQueue.h"
#include "engine/base/GxUserDefault.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxTexture2D.h"

namespace {

g2d::GxUserDefault* settings() { return g2d::GxUserDefault::sharedUserDefault(); }

// The games by "gameTag", with what the arcade start hands the runner for each.
struct Game {
    const char* romSet;
    int gameId;
    int stage;
    int characters;
    bool sequelBoard;
    bool charactersFirst;  // the character count is set before the stage
};
const Game kGames[] = {
    {"vyfi", 8, 2, 6, true, false},
    {"vyfi2", 9, 2, 11, true, false},
    {"vyjet", 10, 1, 15, true, true},
    {"vyrdan", 7, 0, 1, false, true},
};

// Player 1's buttons in the order a key is matched against them, with their settings and default
// keys. The two bits that have no binding read as key code 0, as a missing binding does.
struct Binding {
    uint32_t bit;
    const char* setting;
    int defaultCode;
};
const Binding kBindings[13] = {
    {0x1, "p1_pad_up_keyboard", 126},     {0x2, "p1_pad_down_keyboard", 125},
    {0x4, "p1_pad_left_keyboard", 123},   {0x8, "p1_pad_right_keyboard", 124},
    {0x100, "p1_btn_a_keyboard", 49},     {0x200, "p1_btn_b_keyboard", 60},
    {0x400, "p1_btn_c_keyboard", 0},      {0x800, "p1_btn_d_keyboard", 0},
    {0x10000, nullptr, 0},                {0x20000, nullptr, 0},
    {0x8000, "p1_btn_hd_keyboard", 35},   {0x4000, "p1_btn_pause_keyboard", 53},
    {0x1000, "p1_btn_start_keyboard", 36},
};
constexpr uint32_t kPauseBit = 0x4000;
constexpr int kEscapeCode = 53;
constexpr int kPCode = 35;

// Answers the runner's events as the in-game scene does: the start runs the level; a game over
// starts the game again on a newly booted board, as the arcade start would (there is no
// game-over scene yet). Events raised on the emulation thread are handed to the main thread.
class ArcadeHandler : public EmulatorHandler {
public:
    GameWindow* window = nullptr;  // main thread only
    const char* getHandlerName() override { return "GameWindow"; }
    void emuStart() override { Emulator::RunLevel(); }
    void emuEndIntro(bool) override {}
    void emuEndHowToPlay(bool) override {}
    void emuExit() override {}
    void emuGameOver() override {
        vy::runOnMainThread([this] {
            std::puts("game over: starting again");
            if (window) window->restartGame();
        });
    }
    void emuPause() override { std::puts("paused: press P or Escape to go on"); }
    void emuConnect(const char*, int) override {}
    void emuOnMP() override {}
    void emuMPSetupFailed() override {}
    void emuAchievement(int) override {}
};
ArcadeHandler s_handler;

}  // namespace

int GameWindow::macKeyCode(int sdlKey) {
    struct Pair {
        int sdl, mac;
    };
    static const Pair kKeys[] = {
        {SDLK_a, 0},       {SDLK_s, 1},        {SDLK_d, 2},          {SDLK_f, 3},        {SDLK_h, 4},
        {SDLK_g, 5},       {SDLK_z, 6},        {SDLK_x, 7},          {SDLK_c, 8},        {SDLK_v, 9},
        {SDLK_b, 11},      {SDLK_q, 12},       {SDLK_w, 13},         {SDLK_e, 14},       {SDLK_r, 15},
        {SDLK_y, 16},      {SDLK_t, 17},       {SDLK_1, 18},         {SDLK_2, 19},       {SDLK_3, 20},
        {SDLK_4, 21},      {SDLK_6, 22},       {SDLK_5, 23},         {SDLK_9, 25},       {SDLK_7, 26},
        {SDLK_8, 28},      {SDLK_0, 29},       {SDLK_o, 31},         {SDLK_u, 32},       {SDLK_i, 34},
        {SDLK_p, 35},      {SDLK_RETURN, 36},  {SDLK_l, 37},         {SDLK_j, 38},       {SDLK_k, 40},
        {SDLK_n, 45},      {SDLK_m, 46},       {SDLK_TAB, 48},       {SDLK_SPACE, 49},   {SDLK_BACKSPACE, 51},
        {SDLK_ESCAPE, 53}, {SDLK_LSUPER, 55},  {SDLK_LSHIFT, 56},    {SDLK_CAPSLOCK, 57}, {SDLK_LALT, 58},
        {SDLK_LCTRL, 59},  {SDLK_RSHIFT, 60},  {SDLK_RALT, 61},      {SDLK_RCTRL, 62},   {SDLK_KP_PERIOD, 65},
        {SDLK_KP_MULTIPLY, 67}, {SDLK_KP_PLUS, 69}, {SDLK_KP_DIVIDE, 75}, {SDLK_KP_ENTER, 76},
        {SDLK_KP_MINUS, 78}, {SDLK_KP0, 82},   {SDLK_KP1, 83},       {SDLK_KP2, 84},     {SDLK_KP3, 85},
        {SDLK_KP4, 86},    {SDLK_KP5, 87},     {SDLK_KP6, 88},       {SDLK_KP7, 89},     {SDLK_KP8, 91},
        {SDLK_KP9, 92},    {SDLK_F5, 96},      {SDLK_F6, 97},        {SDLK_F7, 98},      {SDLK_F3, 99},
        {SDLK_F8, 100},    {SDLK_F9, 101},     {SDLK_F11, 103},      {SDLK_F13, 105},    {SDLK_F14, 107},
        {SDLK_F10, 109},   {SDLK_F12, 111},    {SDLK_F15, 113},      {SDLK_HOME, 115},   {SDLK_F4, 118},
        {SDLK_END, 119},   {SDLK_F2, 120},     {SDLK_F1, 122},       {SDLK_LEFT, 123},   {SDLK_RIGHT, 124},
        {SDLK_DOWN, 125},  {SDLK_UP, 126},
    };
    for (const Pair& k : kKeys)
        if (k.sdl == sdlKey) return k.mac;
    return -1;
}

GameWindow::GameWindow() {
    if (const char* n = std::getenv("VY_APP_EXIT_AFTER_FRAMES")) hooks_.exitAfterFrames = std::atoi(n);
    if (const char* p = std::getenv("VY_APP_SCREENSHOT")) hooks_.screenshotPath = p;
    if (const char* list = std::getenv("VY_APP_EVENTS")) {
        std::string text = list;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(',', at);
            if (end == std::string::npos) end = text.size();
            const std::string item = text.substr(at, end - at);
            at = end + 1;
            char kind[16] = {};
            ScriptedEvent e{0, 0, 0, 0};
            if (std::sscanf(item.c_str(), "%d:%15[a-z-]:%d", &e.tick, kind, &e.key) < 2) continue;
            const std::string k = kind;
            if (k == "quit") e.type = SDL_QUIT;
            else if (k == "down" || k == "ctrl-down") e.type = SDL_KEYDOWN;
            else if (k == "up") e.type = SDL_KEYUP;
            else continue;
            if (k == "ctrl-down") e.mod = KMOD_LCTRL;
            hooks_.events.push_back(e);
        }
    }
}

void GameWindow::pushScriptedEvents(int tick) {
    for (const ScriptedEvent& s : hooks_.events) {
        if (s.tick != tick) continue;
        SDL_Event event{};
        event.type = (Uint8)s.type;
        if (s.type != SDL_QUIT) {
            event.key.type = (Uint8)s.type;
            event.key.state = s.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = (SDLKey)s.key;
            event.key.keysym.mod = (SDLMod)s.mod;
        }
        SDL_PushEvent(&event);
    }
}

GameWindow::~GameWindow() { close(); }

bool GameWindow::open() {
    vy::setMainThread();
    int w = settings()->getIntegerForKey("resolutionWidth", -1);
    int h = settings()->getIntegerForKey("resolutionHeight", -1);
    if (w > 0 && h > 0) {
        windowWidth_ = w;
        windowHeight_ = h;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("Cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_WM_SetCaption("Vyrdan Annals", "Vyrdan Annals");
    if (!SDL_SetVideoMode(windowWidth_, windowHeight_, 0, SDL_OPENGL)) {
        std::printf("Cannot open a %dx%d GL window: %s\n", windowWidth_, windowHeight_, SDL_GetError());
        SDL_Quit();
        return false;
    }
    opened_ = true;

    // What the launch sets up before the runner exists; the runner reads the screen size from it.
    AppConfig::getInstance()->setEdition(7);
    AppConfig::getInstance()->setLandscapeLayout(0);
    AppConfig::getInstance()->setLandscapeScreen(windowWidth_ >= windowHeight_ ? 1 : 0);
    ScreenInfo::getInstance()->init(windowWidth_, windowHeight_, windowHeight_, windowWidth_);
    g2d::glStateInvalidate();

    for (int i = 0; i < 13; ++i)
        bindings_[i] = kBindings[i].setting ? settings()->getIntegerForKey(kBindings[i].setting, kBindings[i].defaultCode)
                                            : kBindings[i].defaultCode;
    s_handler.window = this;
    bootGame();
    return true;
}

void GameWindow::restartGame() {
    // The old board keeps its game-over state (lives, score, the watcher's flags): the game starts
    // again on a new board, booted as at the start, which then waits for the start like the first.
    Emulator::Reset();
    EmulatorBase* old = board_;
    bootGame();
    if (old != board_) delete old;  // Emulator::Boot has shut it down; nothing refers to it now
}

void GameWindow::bootGame() {
    const int tag = settings()->getIntegerForKey("gameTag", 0);
    if (tag < 0 || tag > 3) {
        std::printf("No game has gameTag %d; nothing to run\n", tag);
        return;
    }
    const Game& game = kGames[tag];
    sequelBoard_ = game.sequelBoard;

    // The arcade start of the mode selection, with its stored choices.
    AppConfig::getInstance()->setGameId(game.gameId);
    AppConfig::getInstance()->setPlayMode(0);
    Emulator::SetDifficulty(settings()->getIntegerForKey("difficuly", 0));
    if (game.charactersFirst) Emulator::SetCharacterCount(game.characters);
    Emulator::StageSelect(game.stage);
    if (!game.charactersFirst) Emulator::SetCharacterCount(game.characters);
    EmulatorBase* board = game.sequelBoard ? static_cast<EmulatorBase*>(new KorunSPIEmulator)
                                           : static_cast<EmulatorBase*>(new VyrdanEmulator);
    Emulator::Boot(board, game.romSet);
    board_ = board;
    // The volume setting as the in-game scene applies it (unset plays at the splash screen's 3).
    int v = settings()->getIntegerForKey("volume", -1);
    if (v < 1 || v > 6) v = 3;
    Emulator::SetVolume(v == 6 ? 0 : v * (game.sequelBoard ? 50 : 3));
    Emulator::SetHandler(&s_handler);
    Emulator::setDrawingSuspended(false);

    Emulator* e = Emulator::getInstance();
    boardWidth_ = board->getWidth();
    boardHeight_ = board->getHeight();
    computeScreenRect();
    e->releaseShaders();
    e->initShaders();

    // A power-of-two texture, its top-left board-sized corner replaced by each new frame. A game
    // started again keeps it, so the last picture stays until the new board's first frame.
    const bool keepTexture = gameTexture_ && gameTexture_->getContentSizeInPixels().width == (float)boardWidth_ &&
                             gameTexture_->getContentSizeInPixels().height == (float)boardHeight_;
    if (!keepTexture) createGameTexture();
    if (!board->isReady()) std::printf("The %s ROM set could not be loaded; nothing to run\n", game.romSet);
}

void GameWindow::createGameTexture() {
    if (gameTexture_) gameTexture_->release();
    gameTexture_ = nullptr;
    const int tw = Emulator::nextPowerOfTwo(boardWidth_), th = Emulator::nextPowerOfTwo(boardHeight_);
    std::vector<uint16_t> zero((size_t)tw * th, 0);
    gameTexture_ = new g2d::GxTexture2D();
    if (!gameTexture_->initWithData(zero.data(), g2d::kGxTexture2DPixelFormat_RGB565, tw, th,
                                    g2d::GxSize((float)boardWidth_, (float)boardHeight_))) {
        gameTexture_->release();
        gameTexture_ = nullptr;
    } else if (settings()->getBoolForKey("enableFiltering", true)) {
        gameTexture_->setAntiAliasTexParameters();
    } else {
        gameTexture_->setAliasTexParameters();
    }
}

void GameWindow::computeScreenRect() {
    // The sequels' frame is drawn turned by a quarter, so their picture is as tall as the board is wide.
    const int pw = sequelBoard_ ? boardHeight_ : boardWidth_;
    const int ph = sequelBoard_ ? boardWidth_ : boardHeight_;
    if (pw <= 0 || ph <= 0) return;
    if (windowWidth_ * ph >= windowHeight_ * pw) {
        rectHeight_ = windowHeight_;
        rectWidth_ = pw * windowHeight_ / ph;
    } else {
        rectWidth_ = windowWidth_;
        rectHeight_ = ph * windowWidth_ / pw;
    }
    rectX_ = (windowWidth_ - rectWidth_) / 2;
    rectY_ = (windowHeight_ - rectHeight_) / 2;
    Emulator* e = Emulator::getInstance();
    e->setScreenWidth(rectWidth_);
    e->setScreenHeight(rectHeight_);
    e->setScreenX(rectX_);
    e->setScreenY(rectY_);
}

void GameWindow::handleKey(int sdlKey, bool pressed) {
    const int code = macKeyCode(sdlKey);
    if (code < 0) return;
    Emulator* e = Emulator::getInstance();
    // No pause menu yet: while the player's pause holds, P or Escape goes on with the game.
    if (e->isPaused() && Emulator::isDrawingSuspended()) {
        if (pressed && (code == kEscapeCode || code == kPCode)) {
            std::puts("going on");
            Emulator::setDrawingSuspended(false);
            e->resume();
        }
        return;
    }
    uint32_t bit = 0;
    for (int i = 0; i < 13 && !bit; ++i)
        if (bindings_[i] == code) bit = kBindings[i].bit;
    if (!bit) return;
    if (bit == kPauseBit) {
        if (pressed) e->userPause();
        return;
    }
    if (pressed)
        e->pressButtons(bit, 0);
    else
        e->releaseButtons(bit, 0);
}

void GameWindow::drawFrame() {
    Emulator* e = Emulator::getInstance();
    glViewport(0, 0, windowWidth_, windowHeight_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    EmulatorBase* board = e->getBoard();
    if (!gameTexture_ || !board || !board->isReady()) return;

    if (Emulator::IsWaitingForStart()) {
        if (e->prepareStart())
            e->resume();
        else
            Emulator::MPIdle();
    }
    if (Emulator::hasNewFrame()) {
        if (unsigned short* pixels = e->lockScreenBuffer()) {
            g2d::glStateBindTexture2D(gameTexture_->getName());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, boardWidth_, boardHeight_, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            GLenum error = glGetError();
            if (error != GL_NO_ERROR) std::printf("UpdateGameTexture::GL error %d\n", (int)error);
            e->unlockScreenBuffer();
        }
        Emulator::setNewFrame(false);
    }

    const float x = (float)rectX_, y = (float)rectY_, w = (float)rectWidth_, h = (float)rectHeight_;
    const GLfloat vertices[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    const float s = gameTexture_->getMaxS(), t = gameTexture_->getMaxT();
    // Corners bottom-left, bottom-right, top-left, top-right; the first data row is the top.
    const GLfloat upright[8] = {0, t, s, t, 0, 0, s, 0};
    // The sequels' rows run from the left edge to the right, each from the top down.
    const GLfloat turned[8] = {s, 0, s, t, 0, 0, 0, t};
    if (e->isScreenHidden()) {
        e->countHiddenFrame();
        if (e->getHiddenFrameCount() >= 11) {
            e->resetHiddenFrameCount();
            e->setScreenHidden(false);
        }
    }
    if (!e->isScreenHidden()) {
        glDisable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        g2d::glStateEnableVertexAttribs(g2d::kGxVertexAttribFlag_Position | g2d::kGxVertexAttribFlag_TexCoords);
        e->useScreenProgram();
        g2d::glStateBindTexture2D(gameTexture_->getName());
        glVertexAttribPointer(g2d::kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(g2d::kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, sequelBoard_ ? turned : upright);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    e->useHudProgram();
    e->drawHud();
}

bool GameWindow::writeScreenshot(const std::string& path) {
    std::vector<uint8_t> rgb((size_t)windowWidth_ * windowHeight_ * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, windowWidth_, windowHeight_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)windowWidth_;
    image.height = (png_uint_32)windowHeight_;
    image.format = PNG_FORMAT_RGB;
    // GL's rows run bottom up: a negative stride writes them top down.
    const int stride = -(int)(windowWidth_ * 3);
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), stride, nullptr)) {
        std::printf("Cannot write the screenshot %s\n", path.c_str());
        return false;
    }
    return true;
}

int GameWindow::run() {
    const Uint32 tick = 1000 / 60;
    Uint32 next = SDL_GetTicks();
    int frames = 0;
    for (;;) {
        pushScriptedEvents(frames + 1);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) return 0;
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                const bool pressed = event.type == SDL_KEYDOWN;
                // Ctrl plays the part of Command: Ctrl+Q quits.
                if (pressed && event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) return 0;
                handleKey(event.key.keysym.sym, pressed);
            }
        }
        vy::drainMainThreadQueue();  // the runner's events and the music player's end of play
        drawFrame();
        ++frames;
        if (hooks_.exitAfterFrames > 0 && frames >= hooks_.exitAfterFrames) {
            bool written = hooks_.screenshotPath.empty() || writeScreenshot(hooks_.screenshotPath);
            SDL_GL_SwapBuffers();
            return written ? 0 : 1;
        }
        SDL_GL_SwapBuffers();

        // The 60 Hz frame tick; a late frame starts the next one at once instead of catching up.
        next += tick;
        const Uint32 now = SDL_GetTicks();
        if ((int32_t)(next - now) > 0)
            SDL_Delay(next - now);
        else
            next = now;
    }
}

void GameWindow::close() {
    if (!opened_) return;
    opened_ = false;
    // The emulation thread is joined before anything it uses goes away.
    Emulator* e = Emulator::getInstance();
    e->pause();
    Emulator::RemoveHandler(&s_handler);
    s_handler.window = nullptr;
    e->releaseShaders();
    if (gameTexture_) gameTexture_->release();
    gameTexture_ = nullptr;
    settings()->flush();
    SDL_Quit();
}
