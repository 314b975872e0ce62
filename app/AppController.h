// The application delegate: refuses to run beside a second copy, configures the application,
// opens the game window at the stored resolution, installs the root view controller's GL view and
// runs the engine application. Main thread only.
#pragma once

#include "platform/InstanceLock.h"

class RootViewController;
class ZelmekWindowController;
namespace g2d {
class EAGLView;
class GxWindow;
}  // namespace g2d

class AppController {
public:
    // The window and screen record a launch computes from the desktop and the stored resolution
    // (-1 = unset). Origin in the original platform's screen coordinates (bottom-left).
    struct LaunchLayout {
        bool storeDesktopSize;  // "resolutionWidth" and "resolutionHeight" take the desktop size
        // A stored size that is no window size here (not positive, smaller than the smallest
        // size the video options offer, or larger than the desktop in either orientation): read
        // as absent, so the desktop size replaces it.
        bool storedSizeRejected;
        int width, height;
        int originX, originY;
        bool landscapeScreen;
        int landscapeWidth, landscapeHeight, portraitWidth, portraitHeight;
    };
    static LaunchLayout launchLayout(int desktopWidth, int desktopHeight, int storedWidth, int storedHeight);
    // Whether a stored size can be a window on the desktop: the long side and the short side at
    // least the smallest mode's (640 x 480) and within the desktop's (a portrait size is one the
    // display turns to).
    static bool fitsDesktop(int desktopWidth, int desktopHeight, int width, int height);
    // The origin SDL takes: the top-left corner, from the top of the screen.
    static int topOfWindow(const LaunchLayout& layout, int desktopHeight) {
        return desktopHeight - (layout.originY + layout.height);
    }

    static AppController* sharedController();

    // The launch sequence; a second copy ends in it (status 255).
    void applicationDidFinishLaunching();
    // Takes the single-instance lock (on every folder the program writes); a second copy shows
    // the alert and exits.
    void SingleInstanceLimit();
    // The alert's answer: 1000 ("OK") ends the process with status 255.
    void SingleInstanceLimitEnd(int returnCode);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    void toggleFullScreen();
    void exitFullScreen();
    // The window is iconified / restored: the shared application's background / foreground
    // operation, the shell's in-background flag, then the game's pause (true / false). Each acts
    // only when the flag changes.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // The game's setGamePaused, which the shell cannot reach otherwise.
    static void setGamePausedFunction(void (*gamePaused)(bool paused));

    g2d::GxWindow* window() const { return window_; }
    RootViewController* viewController() const { return viewController_; }
    g2d::EAGLView* glView() const { return glView_; }
    ZelmekWindowController* windowController() const { return windowController_; }

private:
    // The temporary files that writes cut short left in the settings and Documents folders, taken
    // away from each folder this copy holds the instance lock of.
    void removeStaleTemporaryFiles();

    g2d::GxWindow* window_ = nullptr;
    RootViewController* viewController_ = nullptr;
    g2d::EAGLView* glView_ = nullptr;
    ZelmekWindowController* windowController_ = nullptr;
    vy::InstanceLock instanceLock_;
};
