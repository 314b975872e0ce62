// The emulation thread: one pass per emulated frame (inputs through the netplay glue, the board's
// frame, the picture into the frame buffer, the frame callbacks), paced to the board's rate.
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Emulator/common/StateStream.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/EmulatorSettings.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorGlobals.h"
#include "Emulator/runtime/FrameRateReport.h"
#include "Emulator/runtime/NetplaySession.h"
#include "Emulator/runtime/NetplayTransport.h"
#include "Emulator/runtime/ReplayRecord.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

using namespace emu_globals;

namespace {
thread_local bool onEmuThread = false;
// Only the emulation thread touches these (one such thread at a time).
FrameRateReport fpsReport;
int renderFlag = 1;
}  // namespace

// ---- Pacing ----

double EmulatorBase::monotonicSeconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void EmulatorBase::paceFrame(float frameRate, double startTime) {
    if (!(frameRate > 0.0f)) return;
    double deadline = startTime + double(1.0f / frameRate);
    if (deadline <= monotonicSeconds()) return;  // overran its period: no sleep, no catching up
    struct timespec until;
    until.tv_sec = time_t(deadline);
    until.tv_nsec = long((deadline - double(until.tv_sec)) * 1e9);
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// ---- Start and end ----

bool Emulator::onEmulationThread() const { return onEmuThread; }

void Emulator::joinEndedThread() {
    if (!threadLive_.load() || onEmuThread) return;
    pthread_join(thread_, nullptr);
    threadLive_.store(false);
}

void Emulator::resume() {
    if (!paused_.load()) return;
    g2d::debugLog("resume");
    if (stopped_.load()) return;
    if (!board_) return;
    joinEndedThread();
    paused_.store(false);
    if (frameBuffer_.isInitialised())
        frameBuffer_.reset();
    else
        frameBuffer_.init(board_->getWidth(), board_->getHeight());
    g2d::debugLog("running emulation");
    // Set before the thread exists: the thread may pause itself at once and reads them.
    bool wasStarted = threadStarted_.exchange(true);
    threadLive_.store(true);
    if (pthread_create(&thread_, nullptr, &Emulator::threadMain, this) != 0) {
        vy::log::warning("%s", "failed to start the emulation thread");
        threadLive_.store(false);
        threadStarted_.store(wasStarted);
        paused_.store(true);
    }
}

void Emulator::pause() {
    if (paused_.exchange(true)) return;
    g2d::debugLog("pause");
    if (!threadStarted_.load()) return;
    // Raised on the emulation thread itself: the loop ends at its next check and the thread is
    // joined by the next resume or boot.
    if (onEmuThread) return;
    joinEndedThread();
    held_[0].store(0);
    held_[1].store(0);
    clearTouches();
    if (board_) board_->onStop();
    g2d::debugLog("emu thread joined");
}

void Emulator::stop() {
    if (stopped_.exchange(true)) return;
    g2d::debugLog("stop");
    held_[0].store(0);
    held_[1].store(0);
    delayFrames_.store(0);
    clearTouches();
    if (board_) {
        board_->onStop();
        board_->resetAudio();
    }
    if (!paused_.load()) pause();
}

void Emulator::userPause() {
    if (paused_.load()) return;
    int state = stepState_.load();
    if (state == 1 || state == 2) {
        g2d::debugLog("USER PAUSED");
        drawingSuspended.store(true);
        pause();
        MPPause();
        onPause();
    } else if (state == 3) {
        cancelled_.store(true);
        scheduleEndHowToPlay(10);
    } else if (state == 0) {
        cancelled_.store(true);
        scheduleEndIntro(10);
    }
}

// ---- Input ----

void Emulator::pressButtons(uint32_t mask, int player) {
    if (player == 0 || player == 1) held_[player].fetch_or(mask);
}

void Emulator::releaseButtons(uint32_t mask, int player) {
    if (player == 0 || player == 1) held_[player].fetch_and(~mask);
}

void Emulator::clearButtons(int player) {
    if (player == -1) {
        held_[0].store(0);
        held_[1].store(0);
    } else if (player == 0 || player == 1) {
        held_[player].store(0);
    }
}

void Emulator::latchInput() {
    bool any = false;
    for (int p = 0; p < 2; ++p) {
        uint32_t v = held_[p].load();
        latched_[p].store(v);
        if (v) any = true;
        if (edition_ != 7) {
            pointerX_[p] = 0;
            pointerY_[p] = 0;
        }
    }
    if (!any) return;
    controlsHidden_.store(true);
    skipIntroOrHowToPlay();
}

namespace {
// One player's 8-byte input record: buttons, then the pointer's x and y.
constexpr size_t kPlayerRecordSize = 8;

void putRecord(unsigned char* out, uint32_t buttons, uint16_t x, uint16_t y) {
    StateWriter w(out, kPlayerRecordSize);
    w.u32(buttons);
    w.u16(x);
    w.u16(y);
}
}  // namespace

void Emulator::applyPlayerInput(int player, const unsigned char* record) {
    uint32_t buttons = StateReader(record, kPlayerRecordSize).u32();
    frameAutofire_.store((buttons & kInputAutofire) ? 1 : 0);
    board_->setPlayerInput(player, buttons & ~kInputAutofire);
    frameAutofire_.store(-1);
}

// ---- Frame callbacks ----

void Emulator::registerCallback(int frame, FrameCallback callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_[frame] = callback;
}

void Emulator::clearCallbacks() {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_.clear();
}

void Emulator::scheduleEndIntro(int frames) {
    if (stepState_.load() == 0) registerCallback(frameCount_.load() + frames, &Emulator::endIntroCallback);
}

void Emulator::scheduleEndHowToPlay(int frames) {
    if (stepState_.load() == 3) registerCallback(frameCount_.load() + frames, &Emulator::endHowToPlayCallback);
}

void Emulator::scheduleGameOver(int frames) {
    if (edition_ == 7) {
        stop();
        onGameOver();
        return;
    }
    if (stepState_.load() == 2)
        registerCallback(frameCount_.load() + frames / 2, &Emulator::endReplayCallback);
    else
        registerCallback(frameCount_.load() + frames, &Emulator::gameOverCallback);
}

void Emulator::endIntroCallback() {
    stop();
    if (edition_ != 7) {
        onEndIntro(cancelled_.load());
    } else {
        SetIntroMode(false);
        onEndIntro(true);
    }
}

void Emulator::endHowToPlayCallback() {
    stop();
    onEndHowToPlay(cancelled_.load());
}

void Emulator::gameOverCallback() {
    stop();
    onGameOver();
}

void Emulator::endReplayCallback() {
    stop();
    onExit();
}

// ---- The thread ----

void* Emulator::threadMain(void* self) {
    onEmuThread = true;
    static_cast<Emulator*>(self)->threadBody();
    return nullptr;
}

void Emulator::threadBody() {
    // Frame sleeps end within microseconds of their deadline rather than the default slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    float frameRate = board_->getFrameRate();
    int intFrameRate = int(frameRate);
    NetplayTransport::getInstance()->onThreadStart();
    board_->playAudio();
    double period = frameRate > 0.0f ? double(1.0f / frameRate) : 0.0;
    int pass = 1;
    double t0 = EmulatorBase::monotonicSeconds();
    while (!paused_.load()) {
        if (step())
            fpsReport.onFrame(EmulatorBase::monotonicSeconds(), intFrameRate);
        else
            board_->pauseAudio();
        double deadline = t0 + period;
        bool overran = EmulatorBase::monotonicSeconds() > deadline;
        board_->waitFrame(intFrameRate, pass, t0);
        ++pass;
        // The next pass starts at this one's deadline when the sleep merely woke late, so the
        // scheduler's wake-up latency does not slow the game; after a frame that overran its
        // period the next pass starts now and nothing is caught up.
        double now = EmulatorBase::monotonicSeconds();
        t0 = (!overran && now >= deadline) ? deadline : now;
    }
    board_->onThreadEnd();
    NetplayTransport::getInstance()->onThreadEnd();
    board_->pauseAudio();
}

bool Emulator::step() {
    int state = stepState_.load();
    unsigned char inputs[16];
    std::memset(inputs, 0, sizeof inputs);
    if (state == 1) {
        netplay_->idle();
        if (!netplay_->isRunning()) return false;
        if (delayFrames_.load() > 0) {
            delayFrames_.fetch_sub(1);
            return false;
        }
        // A frame whose board step is skipped is no rollback frame: a rollback re-simulating it
        // would run the board where the original did not.
        if (silentFrames_.load() == 0) {
            latchInput();
            unsigned char local[2][8];
            const uint32_t autofire = autofire_.load() ? kInputAutofire : 0;
            for (int p = 0; p < 2; ++p)
                putRecord(local[p], latched_[p].load() | autofire, pointerX_[p], pointerY_[p]);
            for (int p = 0; p < 2; ++p)
                if (!netplay_->addLocalInput(local[p], p)) return false;
            if (!netplay_->synchronizeInput(inputs)) return false;
        }
        if (AppConfig::getInstance()->getRecordMode() == 1 && replay_) replay_->appendFrame(frameCount_.load(), inputs);
        applyPlayerInput(1, inputs);
        applyPlayerInput(2, inputs + 8);
    } else if (state == 2) {
        latchInput();
        if (replay_) replay_->readFrame(frameCount_.load(), inputs);
        applyPlayerInput(1, inputs);
        applyPlayerInput(2, inputs + 8);
    } else {
        latchInput();
    }

    if (EmulatorSettings::getInstance()->getFrameSkip()) renderFlag ^= 1;
    int silent = silentFrames_.load();
    if (silent == 0) board_->runFrame(renderFlag, 1, 1);
    if (renderFlag) {
        unsigned short* pixels = frameBuffer_.lockWriteBuffer();
        if (pixels) {
            if (silent > 0) {
                size_t w = size_t(frameBuffer_.getWidth()), h = size_t(frameBuffer_.getHeight());
                size_t bytes = w * h * size_t(board_->getBytesPerPixel());
                size_t capacity = w * h * size_t(frameBuffer_.getScale()) * 2;
                std::memset(pixels, 0, bytes < capacity ? bytes : capacity);
            } else {
                board_->render(pixels, frameBuffer_.getWidth());
            }
        }
        frameBuffer_.unlockWriteBuffer();
        frameBuffer_.publish();
        newFrame.store(true);
    }
    if (silent > 0) silentFrames_.fetch_sub(1);
    int count = frameCount_.fetch_add(1) + 1;
    if (state == 1) {
        if (silent == 0) netplay_->advanceFrame();
        netplay_->idle();
    }
    FrameCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        auto it = callbacks_.find(count);
        if (it != callbacks_.end()) callback = it->second;
    }
    if (callback) (this->*callback)();
    return true;
}

// ---- Start preparation and rollback ----

bool Emulator::prepareStart() {
    if (!netplay_->isReadyToStart()) return false;
    if (edition_ == 9) selectedCharacter_ = 4;
    frameCount_.store(0);
    clearCallbacks();
    if (edition_ == 7 && AppConfig::getInstance()->getGameId() == 7 && board_) {
        for (int i = 0; i < 60; ++i) board_->runFrame(0, 0, 0);
    }
    onStart();
    return true;
}

// A frame run again by a rollback: it is run as the step first ran it, drawn where that frame
// was drawn (drawing moves board state such as the sprite buffer), into a picture of its own
// that nobody sees; its sound is generated and dropped.
void Emulator::advanceFrame() {
    unsigned char inputs[16];
    std::memset(inputs, 0, sizeof inputs);
    netplay_->synchronizeInput(inputs);
    if (board_) {
        applyPlayerInput(1, inputs);
        applyPlayerInput(2, inputs + 8);
        if (EmulatorSettings::getInstance()->getFrameSkip()) renderFlag ^= 1;
        board_->runFrame(renderFlag, 1, 0);
        if (renderFlag) {
            const size_t pixels = size_t(board_->getWidth()) * size_t(board_->getHeight());
            if (resimulatedPicture_.size() < pixels) resimulatedPicture_.assign(pixels, 0);
            board_->render(resimulatedPicture_.data(), board_->getWidth());
        }
    }
    netplay_->advanceFrame();
}

namespace {
// The runner's rollback record as plain fields; one walk writes it and reads it back.
struct RunnerRollbackRecord {
    int32_t autofirePhase;
    uint32_t touchMoveBlocked;
    uint32_t render;
};
template <typename Stream>
void walkRollbackRecord(Stream& s, RunnerRollbackRecord& r) {
    s.u32(r.autofirePhase);
    s.u32(r.touchMoveBlocked);
    s.u32(r.render);
}
}  // namespace

void Emulator::saveRollbackRecord(unsigned char* out) const {
    RunnerRollbackRecord r{autofirePhase_.load(), IsTouchMoveBlocked() ? 1u : 0u, uint32_t(renderFlag)};
    StateWriter w(out, kRollbackRecordSize);
    walkRollbackRecord(w, r);
}

void Emulator::loadRollbackRecord(const unsigned char* in) {
    RunnerRollbackRecord r{};
    StateReader rd(in, kRollbackRecordSize);
    walkRollbackRecord(rd, r);
    autofirePhase_.store(r.autofirePhase);
    SetTouchMoveBlocked(r.touchMoveBlocked != 0);
    renderFlag = r.render ? 1 : 0;
}
