// Touches (mouse presses) recorded by the game layer, and the small geometry helpers.
#include "Emulator/runtime/Emulator.h"

void Emulator::touchBegan(const void* touch, uint64_t packedPosition) {
    {
        std::lock_guard<std::mutex> lock(touchMutex_);
        touches_[touch] = packedPosition;
    }
    controlsHidden_.store(false);
    skipIntroOrHowToPlay();
}

void Emulator::touchMoved(const void* touch, uint64_t packedPosition) {
    std::lock_guard<std::mutex> lock(touchMutex_);
    touches_[touch] = packedPosition;
}

void Emulator::touchEnded(const void* touch) {
    std::lock_guard<std::mutex> lock(touchMutex_);
    touches_.erase(touch);
}

void Emulator::clearTouches() {
    std::lock_guard<std::mutex> lock(touchMutex_);
    touches_.clear();
}

size_t Emulator::touchCount() {
    std::lock_guard<std::mutex> lock(touchMutex_);
    return touches_.size();
}

bool Emulator::isPowerOfTwo(int n) { return ScreenPresenter::isPowerOfTwo(n); }

int Emulator::nextPowerOfTwo(int n) { return ScreenPresenter::nextPowerOfTwo(n); }

// A touch or a button during an intro or a how-to-play ends it, cancelled, ten frames later.
void Emulator::skipIntroOrHowToPlay() {
    int state = stepState_.load();
    if (state == 0) {
        cancelled_.store(true);
        scheduleEndIntro(10);
    } else if (state == 3) {
        cancelled_.store(true);
        scheduleEndHowToPlay(10);
    }
}
