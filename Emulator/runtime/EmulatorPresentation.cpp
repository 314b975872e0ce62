// The runner's screen programs, scanline texture and overlay pass. The GL work is not wired up
// yet: these keep the runner's flags consistent and draw nothing until the renderer is in.
#include "Emulator/runtime/Emulator.h"

void Emulator::initShaders() {
    if (shadersReady_) return;
    hudUniformsDirty_ = true;
    screenUniformsDirty_ = true;
    shadersReady_ = true;
}

void Emulator::releaseShaders() {
    if (!shadersReady_) return;
    hudProgram_ = 0;
    screenProgram_ = 0;
    scanlineTexture_ = 0;
    shadersReady_ = false;
}

void Emulator::useScreenProgram() { screenUniformsDirty_ = false; }

void Emulator::useHudProgram() { hudUniformsDirty_ = false; }

void Emulator::onScreenResized() {
    hudUniformsDirty_ = true;
    screenUniformsDirty_ = true;
}

void Emulator::drawHud() {
    if (controlsHidden_.load()) return;
    std::lock_guard<std::mutex> lock(layoutMutex_);
    if (board_) board_->drawOverlay();
}
