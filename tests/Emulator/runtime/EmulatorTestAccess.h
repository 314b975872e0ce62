// Reaches the runner's edition and frame state for tests that need another product's rules.
#pragma once

#include "Emulator/runtime/Emulator.h"

struct EmulatorTestAccess {
    static void setEdition(int edition) { Emulator::getInstance()->edition_ = edition; }
    static int edition() { return Emulator::getInstance()->edition_; }
    static void setStepState(int state) { Emulator::getInstance()->stepState_.store(state); }
    static void setSilentFrames(int n) { Emulator::getInstance()->silentFrames_.store(n); }
    static bool hasCallbackAt(int frame) {
        Emulator* e = Emulator::getInstance();
        std::lock_guard<std::mutex> lock(e->callbackMutex_);
        return e->callbacks_.count(frame) != 0;
    }
    static int selectedCharacter() { return Emulator::getInstance()->selectedCharacter_; }
    // The video settings the renderer takes next.
    static int aspectRatio() { return Emulator::getInstance()->aspectRatio_; }
    static bool filtering() { return Emulator::getInstance()->filtering_; }
    // One pass of the emulation thread's loop, run on the caller's thread (no thread is running).
    static bool step() { return Emulator::getInstance()->step(); }
    // The held-button word of player 0 or 1, as the front end set it.
    static uint32_t held(int player) { return Emulator::getInstance()->held_[player].load(); }
    // The screen rectangle the game layer handed over, as integers.
    static int screenX() { return Emulator::getInstance()->screenX_; }
    static int screenY() { return Emulator::getInstance()->screenY_; }
    static int screenWidth() { return Emulator::getInstance()->screenWidth_; }
    static int screenHeight() { return Emulator::getInstance()->screenHeight_; }
};
