/*
 * Keeps one settings object, filled by its first init call only; later calls return at once.
 */
#include "Emulator/config/EmulatorSettings.h"

#include "Emulator/config/ScreenInfo.h"

EmulatorSettings* EmulatorSettings::getInstance() {
    static EmulatorSettings instance;
    return &instance;
}

void EmulatorSettings::init(ScreenInfo* screenInfo) {
    if (initialised_) return;
    initialised_ = true;
    screenInfo_ = screenInfo;
    int kind = screenInfo ? screenInfo->getDeviceKind() : 0;
    // Device kinds 3, 4 and 16 get 22050 Hz; any other kind, or a null screen info (kind 0), gets
    // 44100.
    sampleRate_ = (kind == 3 || kind == 4 || kind == 16) ? 22050 : 44100;
    netplayFrameDelay_ = 3;
    frameSkip_ = false;
}
