// The runner: one object for the process that owns the booted board, the frame buffer, the
// emulation thread, the screen programs and controls layouts and the replay record. The front end
// drives it through the static commands (upper camel case) and hears from it through one
// registered EmulatorHandler; the boards call the same facade for settings and game events.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Emulator/runtime/EmulatorBase.h"
#include "Emulator/runtime/FrameBuffer.h"
#include "Emulator/runtime/ScreenPresenter.h"
#include "game/services/ControlsLayout.h"

class EmulatorHandler;
class NetplaySession;
class ReplayRecord;

class Emulator {
public:
    using FrameCallback = void (Emulator::*)();

    static Emulator* getInstance();
    // The runner when it has been made, else null (nothing is made).
    static Emulator* existingInstance();
    ~Emulator();
    // Before the process exits: a running emulation thread is paused and joined, and one that
    // ended on its own (a pause raised on it, joined only by a later resume) is joined, so that
    // no thread's last steps race the objects exit destroys. Does nothing before first use.
    static void EndThread();

    // ---- Commands of the facade (main thread) ----
    static void Boot(EmulatorBase* board, const char* gameName);
    static void RunIntro();
    static void RunHowToPlay();
    static void RunLevel();
    static void RunGameOver();
    static void RunReplay(const char* fileName);
    static void SaveReplay();
    static void StartSingleplayer();
    static void StartMultiplayer();
    static void MPIdle();
    static void MPPause();
    static void MPResume();
    static void MPDisconnect(bool notify);
    static bool CharacterSelect(int character, bool force);
    static void StageSelect(int stage);
    static void SetDifficulty(int difficulty);
    static int GetDifficulty();
    static void Reset();
    static bool IsWaitingForStart();

    // ---- Settings of the facade ----
    static void SetHandler(EmulatorHandler* handler);
    static void RemoveHandler(EmulatorHandler* handler);
    static void SetVolume(int volume);
    static int GetVolume();
    static void SetAspectRatio(int mode);
    static void SetFiltering(bool filtering);
    static void SetScanlines(int id);
    static void SetAutofire(bool autofire);
    static void SetFastTouch(bool fastTouch);
    static bool IsFastTouch();
    static void SetTouchMoveBlocked(bool blocked);
    static bool IsTouchMoveBlocked();
    static void SetCharacterCount(int count);
    static int GetCharacterCount();
    static void SetGameCompleted(bool completed);
    static bool IsGameCompleted();
    static void SetIntroMode(bool introMode);
    static bool IsIntroMode();
    static int GetStage();       // the stage, or 1 while it is negative
    static int GetStageIndex();  // the stage index, or 0 while it is negative

    // ---- Events (each checks the registered handler at the moment of the call) ----
    static void onStart();
    static void onEndIntro(bool cancelled);
    static void onEndHowToPlay(bool cancelled);
    static void onExit();
    static void onGameOver();
    static void onHighScore(int score, int player);
    static void onPause();
    static void onConnect(const char* peerName, int player);
    static void onMP();
    static void onMPSetupFailed();
    static void onAchievement(int code);

    // ---- Used by the boards ----
    EmulatorBase* getBoard() const { return board_; }
    FrameBuffer<unsigned short>* getFrameBuffer() { return &frameBuffer_; }
    // While an input record is applied: whether that record's frame has autofire (its
    // kInputAutofire bit); otherwise the setting.
    bool isAutofire() const {
        int frame = frameAutofire_.load();
        return frame >= 0 ? frame != 0 : autofire_.load();
    }
    // Set in a player's input word when the setting was on as the input was taken: a frame that
    // a rollback runs again (or a replay, or the peer) applies autofire as the frame first did.
    static constexpr uint32_t kInputAutofire = 0x80000000u;
    int getAutofirePhase() const { return autofirePhase_.load(); }
    void setAutofirePhase(int phase) { autofirePhase_.store(phase); }
    bool loadStateFile(const char* name, void* record);
    bool saveStateFile(const char* name, void* record);
    void scheduleEndIntro(int frames);
    void scheduleEndHowToPlay(int frames);
    void scheduleGameOver(int frames);

    // ---- Emulation thread ----
    void resume();
    void pause();
    void stop();
    void userPause();
    bool isPaused() const { return paused_.load(); }
    bool isStopped() const { return stopped_.load(); }
    void pressButtons(uint32_t mask, int player);
    void releaseButtons(uint32_t mask, int player);
    void clearButtons(int player);
    bool prepareStart();
    void setDelayFrames(int count) { delayFrames_.store(count); }
    void advanceFrame();
    // What a frame run again by a rollback reads from the runner (the autofire phase, the
    // touch-move block the watcher set, whether the frame is drawn): kRollbackRecordSize bytes.
    static constexpr int kRollbackRecordSize = 12;
    void saveRollbackRecord(unsigned char* out) const;
    void loadRollbackRecord(const unsigned char* in);
    int getInputSize() const { return inputSize_; }
    bool isScreenHidden() const { return screenHidden_.load(); }
    void setScreenHidden(bool hidden) { screenHidden_.store(hidden); }
    void resetHiddenFrameCount() { hiddenFrameCount_.store(0); }
    void countHiddenFrame() { hiddenFrameCount_.fetch_add(1); }
    int getHiddenFrameCount() const { return hiddenFrameCount_.load(); }
    int getStepState() const { return stepState_.load(); }
    int getFrameCount() const { return frameCount_.load(); }
    bool isCancelled() const { return cancelled_.load(); }
    bool areControlsHidden() const { return controlsHidden_.load(); }

    // The process-wide new-frame flag: set when a frame is published, cleared by the reader.
    static bool hasNewFrame();
    static void setNewFrame(bool value);

    // ---- Frame buffer (game layer, main thread) ----
    unsigned short* lockScreenBuffer();
    void unlockScreenBuffer();

    // ---- Presentation (main thread) ----
    void initShaders();
    void releaseShaders();
    void useScreenProgram();
    void useHudProgram();
    void onScreenResized();
    void drawHud();
    void resetControlsLayout();
    void touchBegan(const void* touch, uint64_t packedPosition);
    void touchMoved(const void* touch, uint64_t packedPosition);
    void touchEnded(const void* touch);
    void clearTouches();
    size_t touchCount();
    void setScreenWidth(int v) { screenWidth_ = v; }
    void setScreenHeight(int v) { screenHeight_ = v; }
    void setScreenX(int v) { screenX_ = v; }
    void setScreenY(int v) { screenY_ = v; }
    int getPortraitHeight() const { return portraitHeight_; }
    int getLandscapeHeight() const { return landscapeHeight_; }
    static bool isPowerOfTwo(int n);
    static int nextPowerOfTwo(int n);
    ControlsLayout* getControlsLayout() { return overlayLayout_; }
    ControlsLayout* getDefaultControlsLayout() { return &defaultLayout_; }
    ControlsLayout* getCharacterSelectLayout() { return characterSelectLayoutInUse_; }
    int getScreenProgramIndex() const { return presenter_.getScreenProgramIndex(); }
    // The scanline pattern in use: 0 pattern A, 1 pattern B.
    int getScanlinePattern() const { return presenter_.getScanlinePattern(); }
    ScreenPresenter& getPresenter() { return presenter_; }
    bool getVideoSettingsChanged() const { return videoSettingsChanged_; }
    void setVideoSettingsChanged(bool changed) { videoSettingsChanged_ = changed; }

    // ---- Replays ----
    static void listReplayFiles(std::vector<std::string>* names);
    ReplayRecord* getReplayRecord() { return replay_; }

    // The front end's menu-music call (installed by the front end; runs on the main thread).
    using ResumeMenuMusicFunction = void (*)(bool flag, bool unused);
    static void setResumeMenuMusicFunction(ResumeMenuMusicFunction function);
    // The game layer's drawing-suspended flag, which a user pause sets.
    static bool isDrawingSuspended();
    static void setDrawingSuspended(bool suspended);

private:
    Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Phase starts.
    void startIntro();
    void startHowToPlay();
    void startLevel(int stage, int character1, int character2, int difficulty);
    void startGameOver();
    void startReplay(const char* fileName);
    void saveReplay();
    void close();
    void bootBoard(EmulatorBase* board, const char* gameName);

    void loadControlsLayouts();
    void skipIntroOrHowToPlay();

    // Thread and frame.
    static void* threadMain(void* self);
    void threadBody();
    bool step();
    void latchInput();
    void applyPlayerInput(int player, const unsigned char* record);
    void joinEndedThread();
    bool onEmulationThread() const;
    void registerCallback(int frame, FrameCallback callback);
    void clearCallbacks();
    void endIntroCallback();
    void endHowToPlayCallback();
    void gameOverCallback();
    void endReplayCallback();

    // Controls and touches.
    ControlsLayout defaultLayout_;
    ControlsLayout customLayout_;
    ControlsLayout* overlayLayout_ = nullptr;
    ControlsLayout characterSelectLayout_;
    ControlsLayout* characterSelectLayoutInUse_ = nullptr;
    std::mutex touchMutex_;
    std::map<const void*, uint64_t> touches_;
    std::atomic<bool> controlsHidden_{false};
    int landscapeWidth_ = 0;
    int landscapeHeight_ = 0;

    // Input.
    int inputSize_ = 8;
    std::atomic<uint32_t> latched_[2] = {{0}, {0}};
    std::atomic<uint32_t> held_[2] = {{0}, {0}};
    uint16_t pointerX_[2] = {0, 0};
    uint16_t pointerY_[2] = {0, 0};
    std::atomic<bool> autofire_{false};
    std::atomic<int> autofirePhase_{0};
    std::atomic<int> frameAutofire_{-1};  // -1 outside applyPlayerInput
    std::vector<uint16_t> resimulatedPicture_;  // what frames run again by a rollback draw into
    std::atomic<bool> fastTouch_{false};

    // Thread and frame.
    pthread_t thread_{};
    std::atomic<bool> threadStarted_{false};
    std::atomic<bool> threadLive_{false};  // started and not joined yet
    std::atomic<bool> paused_{true};
    std::atomic<bool> stopped_{true};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> stepState_{1};
    std::atomic<int> frameCount_{0};
    std::map<int, FrameCallback> callbacks_;
    std::mutex callbackMutex_;
    std::atomic<int> delayFrames_{0};
    std::atomic<int> silentFrames_{0};

    // Presentation.
    std::mutex layoutMutex_;
    bool filtering_ = false;
    bool videoSettingsChanged_ = false;
    int aspectRatio_ = 0;
    // Screen and hud programs, scanline texture and their uniforms (GL work, main thread).
    ScreenPresenter presenter_;
    std::atomic<int> hiddenFrameCount_{0};
    std::atomic<bool> screenHidden_{false};
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int screenX_ = 0;
    int screenY_ = 0;
    int portraitHeight_ = 0;

    // Netplay and board.
    NetplaySession* netplay_ = nullptr;
    ReplayRecord* replay_ = nullptr;
    FrameBuffer<unsigned short> frameBuffer_;
    EmulatorBase* board_ = nullptr;
    std::string gameName_;
    std::atomic<int> stage_{-1};
    std::atomic<int> stageIndex_{-1};
    int selectedCharacter_ = 0;
    int edition_ = 0;

    friend struct EmulatorTestAccess;
};
