// The display service of this platform: SDL's full-screen video modes for the mode list and the
// switches, the one SDL window (its GL context survives every change) for the window and GL view
// frames. The display is turned through RandR on the X display SDL's window is on ($DISPLAY); without
// an X display, without RandR on the server, or in a build without RandR, rotation requests are
// answered as unsupported and the rotation is 0. Main thread only.
#pragma once

#include "game/services/DisplayService.h"

class LinuxDisplayService : public DisplayService {
public:
    static LinuxDisplayService* sharedService();

    uint32_t mainDisplay() override { return 0; }
    g2d::GxSize mainScreenSize() override;
    bool currentMode(uint32_t display, Mode* out) override;
    std::vector<Mode> allModes(uint32_t display) override;
    int rotation(uint32_t display) override;
    bool applyMode(uint32_t display, const Mode& mode) override;
    int requestRotation(uint32_t display, uint32_t optionWord) override;
    bool canRotate(uint32_t display, uint32_t optionWord) override;
    void setWindowStyle(int styleMask) override { styleMask_ = styleMask; }
    void setWindowFrame(const g2d::GxRect& frame) override;
    void setGLViewFrame(const g2d::GxRect& frame) override;
    void makeGLViewFirstResponder() override {}
    bool setPresentationOptions(unsigned) override { return true; }

    // The pixel encoding of a depth in bits (24 and 32 are both 8 bits a channel).
    static const char* encodingOfDepth(int bitsPerPixel);

private:
    Mode desktopMode();

    int styleMask_ = 3;
    bool modeApplied_ = false;
    Mode applied_;
};
