// The game's hold on the screen: full screen in a mode of the game's resolution and back, the
// list of display modes the video options offer, portrait ("tate") play by turning the display a
// quarter, the window, GL view and design resolution kept in step with each change, and the
// display's start rotation put back at exit. Works through a DisplayService. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/GxGeometry.h"
#include "game/services/DisplayService.h"

namespace g2d {
class GxEGLViewProtocol;
}

struct DisplayModeInfo {
    uint64_t bitsPerPixel, width, height, refresh, rotation;
};

class DisplayManager {
public:
    // The process's manager over the installed service, made and initialised on first use; it
    // lives to the end of the process, whose exits turn the display back (restoreRotation).
    static DisplayManager* getInstance();
    // The service and view the process's manager is made with (before its first use); without a
    // view the engine's view adapter is used.
    static void setPlatform(DisplayService* service, g2d::GxEGLViewProtocol* view = nullptr);
    // Whether the process's manager exists (exit paths restore its rotation only then).
    static DisplayManager* existingInstance();

    // A manager of its own over a service and a view adapter (neither owned; without one, the
    // engine's current adapter); init() is called.
    DisplayManager(DisplayService* service, g2d::GxEGLViewProtocol* view);
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    void init();

    // The smallest mode the video options offer, by its long and short side (turned for
    // portrait); a window smaller than this shows only a corner of the menus.
    static constexpr int kSmallestLongSide = 640;
    static constexpr int kSmallestShortSide = 480;

    static int getBitsPerPixel(const DisplayService::Mode& mode);
    static bool isUsableMode(const DisplayModeInfo& info);
    // The option word for a quarter-turn count (taken modulo 4).
    static uint32_t rotationOptionWord(int quarterTurns);

    bool getDisplayModeInfo(uint32_t display, DisplayModeInfo* out);
    int getDisplayRotation(uint32_t display);
    int isPortraitDisplay(uint32_t display);
    g2d::GxSize getWindowSize(uint32_t display);
    std::vector<DisplayModeInfo> listDisplayModes(bool rebuild);
    bool setTateMode(int quarterTurns);
    // Whether a portrait request of that many quarter turns can be met: nothing needs turning, or
    // the display offers the turn.
    bool canTurnTo(int quarterTurns);
    bool enterFullScreen();
    bool leaveFullScreen();
    void toggleFullScreen();
    void setResolution(int width, int height);
    void setWindowFrame(int width, int height);
    // The window's frame (title bar room included, origin bottom-left) for a view of w x h on a
    // desktop already oriented: at (0, 0) in full screen, otherwise centred and 22 lower.
    static g2d::GxRect windowFrameOnDesktop(int width, int height, g2d::GxSize desktop, bool fullScreen);
    void rescaleRunningScene();
    void restoreRotation();

    bool isPortrait() const { return portrait_; }
    bool isFullScreenActive() const { return fullScreenActive_; }
    uint32_t display() const { return display_; }
    const g2d::GxSize& desktopSize() const { return desktopSize_; }
    int startRotation() const { return startRotation_; }

    // Seconds the display is given to settle after a successful rotation (10 in the program).
    void setSettleSeconds(unsigned seconds) { settleSeconds_ = seconds; }
    // Called where the emulation must follow a new screen size (the runner's screen-resized).
    void setScreenResizedHandler(std::function<void()> handler) { onScreenResized_ = std::move(handler); }

private:
    bool applyModeOfSize(float width, float height);
    g2d::GxEGLViewProtocol* view() const;
    void screenResized();

    DisplayService* service_;
    g2d::GxEGLViewProtocol* glView_;
    bool portrait_ = false;
    bool fullScreenActive_ = false;
    bool fullScreenWanted_ = false;
    uint32_t display_ = 0;
    g2d::GxSize desktopSize_;
    int32_t startRotation_ = 0;
    unsigned settleSeconds_ = 10;
    std::function<void()> onScreenResized_;
    std::vector<DisplayModeInfo> modes_;
    bool modesBuilt_ = false;
};
