// What the display manager asks of the operating system: the main display's modes and rotation,
// switching its mode, turning it, and the game window and GL view it keeps in step. The program
// installs the platform's service; tests install a fake. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/GxGeometry.h"

class DisplayService {
public:
    struct Mode {
        std::string encoding;  // pixel encoding, e.g. "--------RRRRRRRRGGGGGGGGBBBBBBBB"
        uint64_t width = 0, height = 0;
        uint64_t refresh = 0;  // whole hertz
    };

    virtual ~DisplayService() {}

    virtual uint32_t mainDisplay() = 0;
    // The main screen's frame size; zero without a screen.
    virtual g2d::GxSize mainScreenSize() = 0;
    // False when the display has no current mode.
    virtual bool currentMode(uint32_t display, Mode* out) = 0;
    virtual std::vector<Mode> allModes(uint32_t display) = 0;
    virtual int rotation(uint32_t display) = 0;  // degrees
    // Begins a configuration, sets the mode and completes it for this application only; false when
    // the configuration could not begin.
    virtual bool applyMode(uint32_t display, const Mode& mode) = 0;
    // The rotation request with its option word; 0 on success.
    virtual int requestRotation(uint32_t display, uint32_t optionWord) = 0;
    // Whether the display offers the rotation of an option word at all (a request may still fail).
    virtual bool canRotate(uint32_t display, uint32_t optionWord) {
        (void)display;
        (void)optionWord;
        return true;
    }

    // Window style bits: 0 borderless, 1 titled, 2 closable.
    virtual void setWindowStyle(int styleMask) = 0;
    // The window's frame, title bar included, origin bottom-left on the desktop.
    virtual void setWindowFrame(const g2d::GxRect& frame) = 0;
    // The GL view's frame inside the window: the surface the scene is drawn on.
    virtual void setGLViewFrame(const g2d::GxRect& frame) = 0;
    virtual void makeGLViewFirstResponder() = 0;
    // False when the options are refused.
    virtual bool setPresentationOptions(unsigned options) = 0;
};
