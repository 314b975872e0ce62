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

    // Where a window goes on the screen and how large its view is drawn there.
    struct Placement {
        g2d::GxPoint topLeft;  // the frame's top-left corner from the screen's top-left
        float zoom = 1;        // window pixels per view point: below 1 when the view is shrunk to fit
        int width = 0, height = 0;  // the view in window pixels
    };
    // Where a window frame (origin bottom-left, as the display manager gives it) around a view of
    // that size goes on a screen of that height. A frame larger than the work area (top-left
    // origin) is shrunk about its centre, the view keeping its aspect ratio and the title bar
    // its room, until it fits; the frame is then moved into the area so that no edge lies
    // outside it.
    static Placement placeWindow(const g2d::GxRect& frame, const g2d::GxSize& view, int screenHeight,
                                 const g2d::GxRect& workArea);
    // The placement of a frame on the X screen now (its work area, else the whole screen); false
    // without an X screen.
    static bool placeOnScreen(const g2d::GxRect& frame, const g2d::GxSize& view, Placement* out);

private:
    Mode desktopMode();

    int styleMask_ = 3;
    // The window frame last asked for; placed once the view's size inside it is known.
    g2d::GxRect windowFrame_;
    bool windowFrameSet_ = false;
    bool modeApplied_ = false;
    Mode applied_;
};
