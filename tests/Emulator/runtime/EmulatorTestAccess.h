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
};
