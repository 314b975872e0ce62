#include "app/ZelmekWindowController.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/platform/linux/GxShellDirector.h"

void ZelmekWindowController::windowDidBecomeKey() {
    isKey_ = true;
    oldHotKeyMode_ = 1;  // the hot-key mode push: a no-op here
}

void ZelmekWindowController::windowDidResignKey() {
    isKey_ = false;
    Emulator::getInstance()->userPause();
    oldHotKeyMode_ = 0;  // the pop
}

void ZelmekWindowController::windowWillClose() { g2d::GxShellDirector::end(); }
