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

    // Where a window frame (origin bottom-left, as the display manager gives it) goes on a screen
    // of that height: its top-left corner from the screen's top-left, moved into the work area
    // (top-left origin) so that no edge, the title bar first, lies outside it; a frame larger
    // than the area keeps its top-left edges in it.
    static g2d::GxPoint placeWindow(const g2d::GxRect& frame, int screenHeight, const g2d::GxRect& workArea);
    // The placement of a frame on the X screen now (its work area, else the whole screen); false
    // without an X screen.
    static bool placeOnScreen(const g2d::GxRect& frame, g2d::GxPoint* topLeft);

private:
    Mode desktopMode();

    int styleMask_ = 3;
    // Where the window goes once its new windowed size is set.
    bool moveWanted_ = false;
    g2d::GxPoint moveTo_;
    bool modeApplied_ = false;
    Mode applied_;
};
