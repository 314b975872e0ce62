// The program's one window: SDL 1.2 has a single video surface, so the titled game window, the
// single-instance alert's small window and the GL view's full-screen window are all this surface
// in turn. It owns the GL context (compatibility profile, double buffer, depth 24, swap interval
// 1), which survives every size and full-screen change. The shell initialises SDL video once and
// is the only code that quits SDL. Main thread only.
#pragma once

#include <string>

#include "engine/base/GxGeometry.h"

namespace g2d {

class EAGLView;

class GxWindow {
public:
    // Style bits of the original platform's windows.
    enum Style { kBorderless = 0, kTitled = 1, kClosable = 2 };

    // Opens the window with a content rectangle (origin: top-left of the screen, in pixels) in
    // full-screen mode or titled and closable; null (with the reason printed) when no GL window
    // can be made. Opening again re-uses the one window and its context.
    static GxWindow* initWithFrame(const GxRect& rect, bool fullscreen);
    // The window while it is open, else null.
    static GxWindow* sharedWindow();
    // SDL video once, without SDL's signal handlers, on the X display only (the one driver that
    // draws GL); false when there is no video, the display named on standard error once.
    static bool initVideo();
    // The desktop size before the first window; 0 x 0 without video.
    static GxSize desktopSize();
    // Closes the window and quits SDL: the last step of every exit.
    static void quitVideo();

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
    // Escape (53) while the shared GL view is in full screen turns full screen off and answers
    // true; other keys are not held back (answers false).
    bool keyDown(int keyCode);

    void setTitle(const std::string& title);
    const std::string& title() const { return title_; }
    void setContentView(EAGLView* view);
    EAGLView* contentView() const { return contentView_; }
    void makeKeyAndOrderFront() {}
    bool isFullScreen() const { return fullscreen_; }
    bool isResizable() const;
    bool hasGLContext() const { return hasContext_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // A new size or mode for the same window and context; false (nothing changed) when refused.
    bool setFrame(int width, int height, bool fullscreen);
    void present();

private:
    GxWindow() {}
    bool setMode(int width, int height, bool fullscreen);

    std::string title_;
    EAGLView* contentView_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;
    bool hasContext_ = false;
};

}  // namespace g2d
