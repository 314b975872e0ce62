// The runner's screen programs, scanline texture and overlay pass. The GL calls are not wired in
// yet: these keep the runner's flags and sizes consistent and build no program (0, which draws
// nothing) until the renderer is in.
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"

namespace {
// 8 x 8 luminance-alpha texels, rows of 16 bytes; the patterns differ in rows 0 and 3 only.
const unsigned char kScanlineRows[4][6] = {
    {0xFF, 0x00, 0xFF, 0x00, 0xE6, 0x20},  // row 1
    {0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x10},  // row 2
    {0xE6, 0x20, 0xFF, 0x00, 0xFF, 0x00},  // row 4
    {0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x08},  // row 5
};
}  // namespace

void Emulator::takeScreenSize() {
    int landscape = AppConfig::getInstance()->isLandscapeScreen();
    if (landscape == 1)
        ScreenInfo::getInstance()->getLandscapeSize(&uniformScreenWidth_, &uniformScreenHeight_);
    else if (landscape == 0)
        ScreenInfo::getInstance()->getPortraitSize(&uniformScreenWidth_, &uniformScreenHeight_);
}

unsigned Emulator::buildProgram(const char* name) { return 0; }

bool Emulator::loadShader(const char* fileName, unsigned shaderType, unsigned* shader) {
    if (shader) *shader = 0;
    return false;
}

void Emulator::setUniforms(unsigned program) {}

void Emulator::uploadScanlineTexture() {
    unsigned char texels[8 * 16] = {};
    unsigned char edge = scanlinePattern_ == 0 ? 0x80 : 0xFF;
    for (int row : {0, 3})
        for (int i = 0; i < 3; ++i) texels[row * 16 + 2 * i + 1] = edge;
    const int rows[4] = {1, 2, 4, 5};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 6; ++i) texels[rows[r] * 16 + i] = kScanlineRows[r][i];
    (void)texels;  // uploaded to texture unit 1 once the renderer is in
}

void Emulator::initShaders() {
    if (shadersReady_) return;
    takeScreenSize();
    static const char* const names[3] = {"default", "scanline", "scanline"};
    int index = screenProgramIndex_ >= 0 && screenProgramIndex_ < 3 ? screenProgramIndex_ : 0;
    screenProgram_ = buildProgram(names[index]);
    hudProgram_ = buildProgram("hud");
    uploadScanlineTexture();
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

void Emulator::useScreenProgram() {
    if (screenUniformsDirty_) {
        setUniforms(screenProgram_);
        screenUniformsDirty_ = false;
    }
}

void Emulator::useHudProgram() {
    if (hudUniformsDirty_) {
        setUniforms(hudProgram_);
        hudUniformsDirty_ = false;
    }
}

void Emulator::onScreenResized() {
    hudUniformsDirty_ = true;
    screenUniformsDirty_ = true;
    takeScreenSize();
}

void Emulator::drawHud() {
    if (controlsHidden_.load()) return;
    std::lock_guard<std::mutex> lock(layoutMutex_);
    if (board_) board_->drawOverlay();
}
