// The runner's screen programs, scanline texture and overlay pass: the presenter does the GL work;
// the runner supplies the board's picture size, the controls-hidden flag and the layout mutex.
#include "Emulator/runtime/Emulator.h"

void Emulator::initShaders() {
    presenter_.initShaders(board_ ? board_->getWidth() : 0, board_ ? board_->getHeight() : 0);
}

void Emulator::releaseShaders() { presenter_.releaseShaders(); }

void Emulator::useScreenProgram() { presenter_.useScreenProgram(); }

void Emulator::useHudProgram() { presenter_.useHudProgram(); }

void Emulator::onScreenResized() { presenter_.onScreenResized(); }

void Emulator::drawHud() { presenter_.drawHud(controlsHidden_.load(), layoutMutex_, board_); }
