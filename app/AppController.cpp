#include "app/AppController.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "app/InputGrab.h"
#include "app/LinuxDisplayService.h"
#include "app/ModalDialog.h"
#include "app/PlatformBridge.h"
#include "app/PlatformServices.h"
#include "app/RootViewController.h"
#include "app/X11Window.h"
#include "app/ZM_EAGLView.h"
#include "app/ZelmekApp.h"
#include "app/ZelmekWindowController.h"
#include "engine/base/GxUserDefault.h"
#include "engine/input/GxTouch.h"
#include "engine/platform/GxEGLViewProtocol.h"
#include "engine/platform/linux/GxApplication.h"
#include "engine/platform/linux/GxDirectorCaller.h"
#include "engine/platform/linux/GxWindow.h"
#include "game/services/DisplayManager.h"
#include "game/services/UserAlert.h"
#include "log/Log.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace {
void (*s_gamePaused)(bool) = nullptr;

// The engine's touch objects, made by the view adapter for each new contact.
g2d::GxObject* createTouch() { return new g2d::GxTouch(); }
void setTouchInfo(g2d::GxObject* touch, int id, float x, float y) {
    static_cast<g2d::GxTouch*>(touch)->setTouchInfo(id, x, y);
}
}  // namespace

AppController* AppController::sharedController() {
    static AppController* controller = new AppController();
    return controller;
}

bool AppController::fitsDesktop(int dw, int dh, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    const int longSide = w > h ? w : h, shortSide = w > h ? h : w;
    // Below the smallest size the video options offer the menus do not fit the window.
    if (longSide < DisplayManager::kSmallestLongSide || shortSide < DisplayManager::kSmallestShortSide) return false;
    return longSide <= (dw > dh ? dw : dh) && shortSide <= (dw > dh ? dh : dw);
}

AppController::LaunchLayout AppController::launchLayout(int dw, int dh, int storedW, int storedH) {
    LaunchLayout l{};
    const bool unset = storedW == -1 || storedH == -1;
    l.storedSizeRejected = !unset && !fitsDesktop(dw, dh, storedW, storedH);
    l.storeDesktopSize = unset || l.storedSizeRejected;
    l.width = l.storeDesktopSize ? dw : storedW;
    l.height = l.storeDesktopSize ? dh : storedH;
    l.landscapeScreen = !(l.height > l.width);
    const int longSide = l.landscapeScreen ? l.width : l.height;
    const int shortSide = l.landscapeScreen ? l.height : l.width;
    l.landscapeWidth = longSide;
    l.landscapeHeight = shortSide;
    l.portraitWidth = shortSide;
    l.portraitHeight = longSide;
    // Integer halves, truncated toward zero.
    l.originX = (dw - l.width) / 2;
    l.originY = (dh - l.height) / 2;
    return l;
}

void AppController::SingleInstanceLimit() {
    // The settings, the progress files and the caches are each guarded, whatever the environment:
    // copies started with different settings folders may share a Documents folder, and a runtime
    // folder differs between logins (su, ssh, cron, a terminal multiplexer that outlives the login).
    std::vector<std::string> unguarded;
    if (instanceLock_.take(vy::programFolders(), &unguarded) == vy::InstanceLock::Result::Held) {
        for (const std::string& line : unguarded)
            vy::log::warning("Cannot take the instance lock of %s; running anyway\n", line.c_str());
        return;
    }
    // While the running copy is in full screen it holds the keyboard and the pointer: an alert
    // could never be answered, and this copy would wait for the other to end. It ends at once.
    std::string why;
    if (inputHeldByAnotherProgram(&why)) {
        vy::log::warning("Single instance only: the alert cannot be answered, %s\n", why.c_str());
        SingleInstanceLimitEnd(ModalDialog::kFirstButton);
    }
    // The game window does not exist yet: the alert gets a small window of its own.
    const g2d::GxSize desktop = g2d::GxWindow::desktopSize();
    const int w = 480, h = 200;
    window_ = g2d::GxWindow::initWithFrame(
        g2d::GxRect(float((int(desktop.width) - w) / 2), float((int(desktop.height) - h) / 2), float(w), float(h)), false);
    if (window_) window_->setTitle("Vyrdan Annals");
    ModalDialog alert("Single instance only", "You are not allowed to run multiple instances of this application.",
                      {"OK"});
    SingleInstanceLimitEnd(alert.runModal());
}

void AppController::removeStaleTemporaryFiles() {
    // Only the temporary files of the program's own files: a user's "notes.txt.tmpZZZZZZ" stays.
    for (const vy::OwnFiles& f : vy::filesWrittenWhole())
        // A temporary file may be one that another copy is writing right now: only the holder of
        // the folder's instance lock may take them, and it holds it from before its own first write.
        if (instanceLock_.guards(f.folder))
            for (const std::string& name :
                 vy::removeStaleTemporaryFiles(f.folder, [&f](const std::string& name) { return f.writes(name); }))
                vy::log::warning("Removed %s, left by a write that was cut short\n",
                                 vy::joinPath(f.folder, name).c_str());
}

void AppController::SingleInstanceLimitEnd(int returnCode) {
    if (returnCode != ModalDialog::kFirstButton) return;
    std::printf("Error: You are not allowed to run multiple instances of this application.\n");
    ZelmekApp::terminate(255);
}

void AppController::applicationDidFinishLaunching() {
    // Without a home the settings and progress files have no folder of the player's own, and one
    // shared with other users would let them read or replace those files: the run ends at once,
    // as it does without a display. Not through the usual last step: it would make the settings
    // stores, which would look for their files in the current folder.
    std::string noHome;
    if (!vy::programFoldersKnown(&noHome)) {
        vy::log::error("%s\n", noHome.c_str());
        std::exit(1);
    }
    AppConfig::getInstance();
    SingleInstanceLimit();
    removeStaleTemporaryFiles();
    AppConfig::getInstance()->setEdition(7);
    AppConfig::getInstance()->setLandscapeLayout(0);
    AppConfig::getInstance()->setLandscapeScreen(1);

    // Without a display there is no window to open (the reason is printed).
    if (!g2d::GxWindow::initVideo()) ZelmekApp::terminate(1);
    PlatformDisplayManager* display = PlatformDisplayManager::getInstance();
    const g2d::GxSize desktop = display->getDesktopSize();
    const int dw = int(desktop.width), dh = int(desktop.height);
    g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
    const int storedW = settings->getIntegerForKey("resolutionWidth", -1);
    const int storedH = settings->getIntegerForKey("resolutionHeight", -1);
    const LaunchLayout layout = launchLayout(dw, dh, storedW, storedH);
    if (layout.storedSizeRejected)
        vy::log::warning("The stored window size %dx%d does not fit the %dx%d desktop: using %dx%d\n", storedW,
                         storedH, dw, dh, dw, dh);
    if (layout.storeDesktopSize) {
        settings->setIntegerForKey("resolutionWidth", dw);
        settings->setIntegerForKey("resolutionHeight", dh);
        // The correction is written at once, so that the next start is clean even after a crash.
        if (layout.storedSizeRejected) settings->flush();
    }
    if (!layout.landscapeScreen) AppConfig::getInstance()->setLandscapeScreen(0);
    ScreenInfo::getInstance()->init(layout.landscapeWidth, layout.landscapeHeight, layout.portraitWidth,
                                    layout.portraitHeight);

    // The window is placed as the display manager places a window (centred, its title bar's
    // room above), inside the desktop's work area, its view drawn smaller when it does not fit
    // there; without an X screen to ask, where the layout's origin puts it.
    LinuxDisplayService::Placement at;
    at.topLeft = g2d::GxPoint(float(layout.originX), float(topOfWindow(layout, dh)));
    at.width = layout.width;
    at.height = layout.height;
    LinuxDisplayService::placeOnScreen(
        DisplayManager::windowFrameOnDesktop(layout.width, layout.height, g2d::GxSize(float(dw), float(dh)), false),
        g2d::GxSize(float(layout.width), float(layout.height)), &at);
    window_ = g2d::GxWindow::initWithFrame(
        g2d::GxRect(at.topLeft.x, at.topLeft.y, float(at.width), float(at.height)), false);
    if (!window_) {
        vy::log::warning("Cannot open the game window\n");
        ZelmekApp::terminate(1);
    }
    // A window destroyed under the program ends the run as a close does.
    X11Window::watchForWindowGone();
    g2d::GxEGLViewProtocol::setTouchMaker({&createTouch, &setTouchInfo});
    viewController_ = RootViewController::sharedInstance();
    window_->setTitle("Vyrdan Annals");
    // The views are built now, after the screen record is filled, with the window's size.
    viewController_->awakeFromNib();
    glView_ = viewController_->glView();
    // The view keeps the game's resolution in its points, drawn at the window's scale.
    glView_->setFrameZoomFactor(at.zoom);
    window_->setContentView(glView_);
    window_->makeKeyAndOrderFront();
    windowController_ = new ZelmekWindowController();

    // The engine reaches the frame timer through its seam: the timer is there before the launch
    // hook first sets the animation interval.
    g2d::GxDirectorCaller::sharedDirectorCaller();
    // The game's display manager, made by the launch hook, works on this platform's display.
    DisplayManager::setPlatform(LinuxDisplayService::sharedService());
    setUserAlertFunction([](const std::string& m, const std::string& i) { ModalDialog(m, i, {"OK"}).runModal(); });
    if (g2d::GxApplication* app = g2d::GxApplication::sharedApplication()) app->run();
}

void AppController::toggleFullScreen() {
    if (glView_) glView_->setFullScreen(!glView_->isFullScreen());
}

void AppController::exitFullScreen() {
    if (glView_) glView_->setFullScreen(false);
}

void AppController::setGamePausedFunction(void (*gamePaused)(bool)) { s_gamePaused = gamePaused; }

void AppController::applicationDidEnterBackground() {
    if (PlatformBridgeIsInBackground()) return;
    if (g2d::GxApplication* app = g2d::GxApplication::sharedApplication()) app->applicationDidEnterBackground();
    PlatformBridgeSetInBackground(true);
    if (s_gamePaused) s_gamePaused(true);
}

void AppController::applicationWillEnterForeground() {
    if (!PlatformBridgeIsInBackground()) return;
    if (g2d::GxApplication* app = g2d::GxApplication::sharedApplication()) app->applicationWillEnterForeground();
    PlatformBridgeSetInBackground(false);
    if (s_gamePaused) s_gamePaused(false);
}
