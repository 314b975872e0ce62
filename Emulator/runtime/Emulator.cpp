/*
 * Holds the process-wide flags and the runner's setup, boot and phase control. The front end calls
 * the static commands; each fetches the one runner through getInstance and calls a private member.
 * A phase start sets stepState_ and asks the board to begin. If the board refuses, the matching
 * end event fires at once. Otherwise the stop flags are cleared and resume() restarts the
 * emulation thread. Settings sit in atomics, so the emulation thread can read them while the main
 * thread writes. Boot must stop, join and close a board that is already booted before it boots the
 * next one.
 */
#include "Emulator/runtime/Emulator.h"

#include <atomic>
#include <cstdio>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/EmulatorSettings.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/EmulatorGlobals.h"
#include "platform/Folders.h"
#include "platform/MainThreadQueue.h"
#include "Emulator/runtime/NetplaySession.h"
#include "Emulator/runtime/ReplayRecord.h"
#include "engine/base/GxTime.h"
#include "engine/base/GxUserDefault.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

namespace emu_globals {
// Read by AudioSystem through GetVolume, which the constructor registers as its volume source.
std::atomic<int> volume{0};
std::atomic<bool> booted{false};
std::atomic<bool> gameOverRequested{false};
std::atomic<bool> multiplayer{false};
std::atomic<bool> started{false};
std::atomic<bool> touchMoveBlocked{false};
std::atomic<int> characterCount{0};
std::atomic<bool> gameCompleted{false};
std::atomic<bool> introMode{false};
std::atomic<bool> newFrame{false};
std::atomic<bool> drawingSuspended{false};
std::atomic<Emulator::ResumeMenuMusicFunction> resumeMenuMusic{nullptr};
// -1 until the first boot; bootBoard stores that boot's time here and compares every later boot
// against it.
double firstBootTime = -1.0;
}  // namespace emu_globals

using namespace emu_globals;

namespace {
// Set only after the runner exists, so existingInstance and EndThread can test for it without
// constructing one.
std::atomic<bool> g_emulatorMade{false};
}

Emulator* Emulator::getInstance() {
    // Constructed on first use; the destructor runs at exit and joins a running thread.
    static Emulator instance;
    // The flag is stored after the static is built, so a construction still in progress never
    // shows as made.
    g_emulatorMade.store(true);
    return &instance;
}

// Never constructs: getInstance is reached only when the flag says the static already exists.
Emulator* Emulator::existingInstance() { return g_emulatorMade.load() ? getInstance() : nullptr; }

void Emulator::EndThread() {
    if (!g_emulatorMade.load()) return;
    // getInstance cannot construct here: the flag was checked first.
    Emulator* e = getInstance();
    // Paused before the join, so a running thread is told to stop before this call waits for it.
    e->pause();
    e->joinEndedThread();
}

Emulator::Emulator()
    : presenter_(g2d::GxUserDefault::sharedUserDefault()->getIntegerForKey("scanlinesID", 0)),
      frameBuffer_(AppConfig::getInstance()->getEdition() == 0 ? 2 : 1) {
    // Screen sizes are set before the settings and layouts that read them; loadControlsLayouts
    // picks its file from these sizes.
    vy::isMainThread();  // the thread that builds the runner is the main thread
    edition_ = AppConfig::getInstance()->getEdition();
    ScreenInfo::getInstance()->init(1024, 768, 768, 1024);
    EmulatorSettings::getInstance()->init(ScreenInfo::getInstance());
    loadControlsLayouts();
    // The overlay points at the custom layout, so the copy that resetControlsLayout makes is what
    // the overlay shows.
    overlayLayout_ = &customLayout_;
    netplay_ = NetplaySession::getInstance();
    inputSize_ = 8;
    stepState_ = 1;
    AudioSystem<short>::setVolumeSource(&Emulator::GetVolume);
    // Layout items are drawn in this runner's view.
    ControlsLayout::setViewHeightSource([](bool landscapeLayout) {
        Emulator* e = Emulator::getInstance();
        return landscapeLayout ? e->getLandscapeHeight() : e->getPortraitHeight();
    });
}

Emulator::~Emulator() {
    {
        std::lock_guard<std::mutex> lock(touchMutex_);
        touches_.clear();
    }
    // Frame callbacks go first, then the thread is paused and joined; replay_ is deleted only
    // after the join.
    clearCallbacks();
    pause();
    joinEndedThread();
    delete replay_;
    replay_ = nullptr;
}

void Emulator::loadControlsLayouts() {
    AppConfig* config = AppConfig::getInstance();
    ScreenInfo* screen = ScreenInfo::getInstance();
    bool landscape = config->isLandscapeLayout() != 0;
    int w = 0, h = 0;
    if (landscape)
        screen->getLandscapeSize(&w, &h);
    else
        screen->getPortraitSize(&w, &h);
    char name[64];
    // For example, a 1280x800 landscape screen asks for "layout_1280x800.xml".
    std::snprintf(name, sizeof name, "layout_%ix%i.xml", w, h);
    if (!defaultLayout_.load(name, false)) {
        g2d::debugLog("failed to load controls layout %s\n", name);
        // With no file for this size, the reference layout for the orientation is scaled from its
        // 1024x768 or 768x1024 size to w by h.
        const char* fallback = landscape ? "layout_1024x768.xml" : "layout_768x1024.xml";
        if (defaultLayout_.load(fallback, false)) {
            // The screen DPI is truncated to an integer before the division. For example, 240.7
            // becomes 240 / 160 = 1.5 and 320 becomes 2.0.
            float density = float(int(g2d::getScreenDPI()) / 160.0);
            g2d::debugLog("DEVICE DENSITY = %f\n", density);
            if (screen->getDeviceKind() == 12) density = 1.0f;
            defaultLayout_.scale(landscape ? 1024 : 768, landscape ? 768 : 1024, w, h, density);
        } else {
            vy::log::warning("%s", "failed to load default controls layout");
        }
    }
    // The custom layout is the player's own file; if it cannot load, resetControlsLayout copies
    // the default layout into it.
    if (!customLayout_.load(vy::kCustomLayoutFileName, true)) {
        g2d::debugLog("Failed to load custom XML from doc, using default from bundle ...");
        resetControlsLayout();
    }
}

void Emulator::resetControlsLayout() {
    std::lock_guard<std::mutex> lock(layoutMutex_);
    // Under layoutMutex_, as the character-select layout is replaced in bootBoard.
    customLayout_ = defaultLayout_;
}

// ---- Boot ----

void Emulator::Boot(EmulatorBase* board, const char* gameName) {
    Emulator* e = getInstance();
    // A second boot first stops and joins the running thread and closes the old board, so two
    // boards never run at once.
    if (booted.load()) {
        e->stop();
        e->joinEndedThread();
        e->close();
    }
    g2d::debugLog("Emulator::Boot %s\n", gameName ? gameName : "");
    // A null game name is passed on as an empty string.
    e->bootBoard(board, gameName ? gameName : "");
    booted.store(true);
}

void Emulator::close() {
    g2d::debugLog("Emulator::close");
    if (board_) board_->shutdown();
    frameBuffer_.close();
}

void Emulator::bootBoard(EmulatorBase* board, const char* gameName) {
    board_ = board;
    int lw = 0, lh = 0;
    ScreenInfo::getInstance()->getLandscapeSize(&lw, &lh);
    landscapeWidth_ = lw;
    landscapeHeight_ = lh;
    if (board_) board_->init(gameName, EmulatorSettings::getInstance()->getSampleRate());
    gameName_ = gameName;
    selectedCharacter_ = 0;
    // Portrait height is taken from the landscape width, as the same screen turned on its side.
    portraitHeight_ = landscapeWidth_;
    landscapeHeight_ = lh;
    if (edition_ == 7 || edition_ == 9) {
        std::lock_guard<std::mutex> lock(layoutMutex_);
        // Reset first, so a file that fails to load leaves an empty layout rather than the
        // previous game's.
        characterSelectLayout_ = ControlsLayout();
        std::string file = gameName_ + "_characterSelectLayout.xml";
        characterSelectLayout_.load(file.c_str(), false);
        characterSelectLayoutInUse_ = &characterSelectLayout_;
    }
    double now = EmulatorBase::monotonicSeconds();
    if (firstBootTime < 0) firstBootTime = now;
    // Boots within 5 s of the first keep the ROM mapping. For example, a first boot at 100.0 s and
    // a second at 103.0 s skip the remap; a boot at 106.0 s remaps.
    if (now - firstBootTime >= 5.0) {
        if (board_) board_->remapRoms();
        g2d::debugLog("remapped ROMs");
    }
}

// ---- Phase commands ----

void Emulator::RunIntro() {
    g2d::debugLog("Emulator::RunIntro");
    getInstance()->startIntro();
}

void Emulator::RunHowToPlay() {
    g2d::debugLog("Emulator::RunHowToPlay");
    getInstance()->startHowToPlay();
}

void Emulator::RunLevel() {
    g2d::debugLog("Emulator::RunLevel");
    NetplaySession* n = NetplaySession::getInstance();
    getInstance()->startLevel(n->getStage(), n->getCharacter(1), n->getCharacter(2), n->getDifficulty());
}

void Emulator::RunGameOver() {
    g2d::debugLog("Emulator::RunGameOver");
    // Set before startGameOver, so it is already true if a refusing board makes onGameOver fire at
    // once.
    gameOverRequested.store(true);
    getInstance()->startGameOver();
}

void Emulator::RunReplay(const char* fileName) {
    g2d::debugLog("Emulator::RunReplay %s\n", fileName ? fileName : "");
    getInstance()->startReplay(fileName);
}

void Emulator::SaveReplay() {
    g2d::debugLog("Emulator::SaveReplay");
    getInstance()->saveReplay();
}

void Emulator::startIntro() {
    stepState_ = 0;
    // A board that refused its ROM set has nothing to run: the intro ends at once.
    if (!board_ || !board_->isReady() || !board_->startIntro()) {
        onEndIntro(false);
        return;
    }
    g2d::debugLog("start intro");
    // A skip of an earlier phase must not mark this one as cancelled.
    cancelled_.store(false);
    stopped_.store(false);
    resume();
}

void Emulator::startHowToPlay() {
    // Unlike startIntro, this path does not check isReady before asking the board to start.
    stepState_ = 3;
    if (!board_ || !board_->startHowToPlay()) {
        onEndHowToPlay(false);
        return;
    }
    g2d::debugLog("start howtoplay");
    cancelled_.store(false);
    stopped_.store(false);
    resume();
}

void Emulator::startLevel(int stage, int character1, int character2, int difficulty) {
    g2d::debugLog("start level (%i, %i, %i, %i)\n", stage, character1, character2, difficulty);
    stepState_ = 1;
    if (board_) board_->startLevel(stage, character1, character2, difficulty);
    stopped_.store(false);
    // The record is sized for two players' input (2 × 8 = 16 bytes per frame). Its last argument
    // is true only when a second character was chosen (character2 is not -1).
    if (edition_ != 7 && edition_ != 8 && board_) {
        delete replay_;
        replay_ = new ReplayRecord();
        replay_->create(2 * inputSize_, stage, difficulty, character2 != -1);
    }
    if (netplay_->isConnected()) silentFrames_.store(180);
    resume();
}

void Emulator::startGameOver() {
    stepState_ = 1;
    // Unlike the intro and how-to-play starts, cancelled_ is left as it is.
    if (!board_ || !board_->startGameOver()) {
        onGameOver();
        return;
    }
    g2d::debugLog("start game over");
    stopped_.store(false);
    resume();
}

// ---- Netplay commands ----

void Emulator::StartSingleplayer() {
    g2d::debugLog("Emulator::StartSingleplayer");
    NetplaySession::getInstance()->startSingleplayer();
    multiplayer.store(false);
}

void Emulator::StartMultiplayer() {
    g2d::debugLog("Emulator::StartMultiplayer");
    NetplaySession::getInstance()->startMultiplayer();
    multiplayer.store(true);
}

void Emulator::MPIdle() { NetplaySession::getInstance()->idle(); }

void Emulator::MPPause() {
    g2d::debugLog("Emulator::MPPause");
    NetplaySession::getInstance()->sendPause();
}

void Emulator::MPResume() {
    g2d::debugLog("Emulator::MPResume");
    NetplaySession::getInstance()->sendResume();
}

void Emulator::MPDisconnect(bool notify) {
    g2d::debugLog("Emulator::MPDisconnect");
    NetplaySession::getInstance()->disconnect(notify);
}

bool Emulator::CharacterSelect(int character, bool force) {
    g2d::debugLog("Emulator::CharacterSelect %i\n", character);
    return NetplaySession::getInstance()->selectCharacter(character, force);
}

void Emulator::StageSelect(int stage) {
    g2d::debugLog("Emulator::StageSelect %i\n", stage);
    Emulator* e = getInstance();
    e->stage_.store(stage);
    // Only edition 7 derives an index. Games 8 and 9 swap their first two stages (stage 1 → 1,
    // stage 2 → 0); other games use stage − 1. For example, stage 3 gives 2, and stage 0 gives −1,
    // which is clamped to 0.
    if (e->edition_ == 7) {
        int id = AppConfig::getInstance()->getGameId();
        int index;
        if ((id == 8 || id == 9) && stage == 1)
            index = 1;
        else if ((id == 8 || id == 9) && stage == 2)
            index = 0;
        else
            index = stage - 1;
        if (index < 0) index = 0;
        e->stageIndex_.store(index);
    }
    NetplaySession::getInstance()->setStage(stage);
}

void Emulator::SetDifficulty(int difficulty) {
    g2d::debugLog("Emulator::SetDifficulty %i\n", difficulty);
    NetplaySession::getInstance()->setDifficulty(difficulty);
}

int Emulator::GetDifficulty() { return NetplaySession::getInstance()->getDifficulty(); }

int Emulator::GetStage() {
    int s = getInstance()->stage_.load();
    // stage_ starts at -1, so the result is 1 until StageSelect is called.
    return s < 0 ? 1 : s;
}

int Emulator::GetStageIndex() {
    int s = getInstance()->stageIndex_.load();
    return s < 0 ? 0 : s;
}

void Emulator::Reset() {
    g2d::debugLog("Emulator::Reset");
    // The thread is stopped only if a start was seen, but started is cleared either way, so
    // IsWaitingForStart is true afterwards.
    if (started.load()) getInstance()->stop();
    started.store(false);
}

bool Emulator::IsWaitingForStart() { return !started.load(); }

// ---- Settings ----

void Emulator::SetVolume(int v) { volume.store(v); }
int Emulator::GetVolume() { return volume.load(); }

void Emulator::SetAspectRatio(int mode) {
    Emulator* e = getInstance();
    e->aspectRatio_ = mode;
    // Always flagged, even when the mode is unchanged, whereas SetFiltering flags only a real
    // change.
    e->videoSettingsChanged_ = true;
}

void Emulator::SetFiltering(bool filtering) {
    Emulator* e = getInstance();
    if (filtering != e->filtering_) e->videoSettingsChanged_ = true;
    e->filtering_ = filtering;
}

void Emulator::SetScanlines(int id) { getInstance()->presenter_.SetScanlines(id); }

void Emulator::SetAutofire(bool v) { getInstance()->autofire_.store(v); }
void Emulator::SetFastTouch(bool v) { getInstance()->fastTouch_.store(v); }
bool Emulator::IsFastTouch() { return getInstance()->fastTouch_.load(); }
void Emulator::SetTouchMoveBlocked(bool v) { touchMoveBlocked.store(v); }
bool Emulator::IsTouchMoveBlocked() { return touchMoveBlocked.load(); }
void Emulator::SetCharacterCount(int n) { characterCount.store(n); }
int Emulator::GetCharacterCount() { return characterCount.load(); }
void Emulator::SetGameCompleted(bool v) { gameCompleted.store(v); }
bool Emulator::IsGameCompleted() { return gameCompleted.load(); }
void Emulator::SetIntroMode(bool v) { introMode.store(v); }
bool Emulator::IsIntroMode() { return introMode.load(); }

bool Emulator::hasNewFrame() { return newFrame.load(); }
void Emulator::setNewFrame(bool value) { newFrame.store(value); }
bool Emulator::isDrawingSuspended() { return drawingSuspended.load(); }
void Emulator::setDrawingSuspended(bool suspended) { drawingSuspended.store(suspended); }
void Emulator::setResumeMenuMusicFunction(ResumeMenuMusicFunction function) { resumeMenuMusic.store(function); }

// ---- Frame buffer ----

unsigned short* Emulator::lockScreenBuffer() { return frameBuffer_.lockReadBuffer(); }
// Pairs with lockScreenBuffer; each lock must be followed by this call before the buffer is locked
// again.
void Emulator::unlockScreenBuffer() { frameBuffer_.unlockReadBuffer(); }
