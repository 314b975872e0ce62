#include "engine/platform/linux/GxWindow.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "engine/platform/linux/EAGLView.h"
#include "log/Log.h"

namespace g2d {

namespace {
GxWindow* s_window = nullptr;
bool s_videoStarted = false;
GxSize s_desktop(0, 0);

// SDL 1.2's one video driver that makes GL contexts. Left to itself, SDL tries the others in turn
// when there is no X display: the frame buffer ones draw nothing the program can use, and the
// text-mode one takes the terminal over (its alternate screen, title and mouse reporting) and
// hides the program's lines in it, or ends the process when the terminal is unknown.
constexpr char kGLVideoDriver[] = "x11";

void chooseVideoDriver() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && strcasecmp(asked, kGLVideoDriver) == 0) return;
    if (asked && *asked && vy::log::claimOnce("SDL_VIDEODRIVER"))
        vy::log::warning("SDL_VIDEODRIVER=%s cannot draw with OpenGL: using %s\n", asked, kGLVideoDriver);
    setenv("SDL_VIDEODRIVER", kGLVideoDriver, 1);
}

// The x11 driver starts only when it can open the display: SDL's own reason ("No available video
// device") does not say which display that was. Once, however often video is asked for.
void reportNoDisplay() {
    if (!vy::log::claimOnce("no display")) return;
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        vy::log::error("No display: cannot open the X display DISPLAY=%s\n", display);
    else
        vy::log::error("No display: cannot open the X display (DISPLAY is %s)\n", display ? "empty" : "not set");
    vy::log::debug("SDL video: %s\n", SDL_GetError());
}
}  // namespace

bool GxWindow::initVideo() {
    if (s_videoStarted) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        chooseVideoDriver();
        const Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
        const int status = SDL_WasInit(SDL_INIT_EVERYTHING) ? SDL_InitSubSystem(flags) : SDL_Init(flags);
        if (status != 0) {
            reportNoDisplay();
            return false;
        }
    }
    s_videoStarted = true;
    // Read before a mode is set: afterwards SDL reports the window's size.
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) s_desktop = GxSize(float(info->current_w), float(info->current_h));
    if (s_desktop.width <= 0 || s_desktop.height <= 0) {
        // Some servers report no current mode: the largest full-screen mode, else a usual size.
        SDL_Rect** modes = SDL_ListModes(nullptr, SDL_OPENGL | SDL_FULLSCREEN);
        if (modes && modes != (SDL_Rect**)-1 && modes[0])
            s_desktop = GxSize(float(modes[0]->w), float(modes[0]->h));
        else
            s_desktop = GxSize(1024, 768);
        vy::log::warning("The desktop size is unknown: taking %dx%d\n", int(s_desktop.width), int(s_desktop.height));
    }
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    // Key events carry the character they type, for text fields.
    SDL_EnableUNICODE(1);
    return true;
}

GxSize GxWindow::desktopSize() {
    initVideo();
    return s_desktop;
}

void GxWindow::quitVideo() {
    delete s_window;
    s_window = nullptr;
    if (s_videoStarted || SDL_WasInit(SDL_INIT_EVERYTHING)) SDL_Quit();
    s_videoStarted = false;
}

GxWindow* GxWindow::sharedWindow() { return s_window; }

GxWindow* GxWindow::initWithFrame(const GxRect& rect, bool fullscreen) {
    if (!initVideo()) return nullptr;
    GxWindow* window = s_window ? s_window : new GxWindow();
    if (!window->hasContext_) {
        // Where the window opens; read by SDL when the first mode is set.
        const std::string at = std::to_string(int(rect.origin.x)) + "," + std::to_string(int(rect.origin.y));
        setenv("SDL_VIDEO_WINDOW_POS", at.c_str(), 1);
    }
    if (!window->setMode(int(rect.size.width), int(rect.size.height), fullscreen)) {
        if (window != s_window) delete window;
        return nullptr;
    }
    s_window = window;
    return window;
}

bool GxWindow::setMode(int width, int height, bool fullscreen) {
    const Uint32 flags = SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : 0);
    SDL_Surface* surface = nullptr;
    if (!hasContext_) {
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
        surface = SDL_SetVideoMode(width, height, 0, flags);
        if (!surface) {
            // The exact format is not offered: whatever GL format the server has.
            vy::log::warning("No OpenGL pixel format\n");
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
            surface = SDL_SetVideoMode(width, height, 0, flags);
        }
    } else {
        // The same depth and GL flag: SDL resizes the window and keeps its GL context.
        surface = SDL_SetVideoMode(width, height, SDL_GetVideoSurface()->format->BitsPerPixel, flags);
    }
    if (!surface) {
        vy::log::warning("Cannot open a %dx%d GL window: %s\n", width, height, SDL_GetError());
        return false;
    }
    hasContext_ = true;
    width_ = surface->w;
    height_ = surface->h;
    fullscreen_ = (surface->flags & SDL_FULLSCREEN) != 0;
    return true;
}

bool GxWindow::setFrame(int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0) return false;
    if (hasContext_ && width == width_ && height == height_ && fullscreen == fullscreen_) return true;
    return setMode(width, height, fullscreen);
}

bool GxWindow::isResizable() const {
    const SDL_Surface* surface = SDL_GetVideoSurface();
    return surface && (surface->flags & SDL_RESIZABLE) != 0;
}

void GxWindow::setTitle(const std::string& title) {
    title_ = title;
    SDL_WM_SetCaption(title.c_str(), title.c_str());
}

void GxWindow::setContentView(EAGLView* view) {
    contentView_ = view;
    if (view) view->setWindow(this);
}

bool GxWindow::keyDown(int keyCode) {
    EAGLView* view = EAGLView::sharedEGLView();
    if (keyCode == 53 && view && view->isFullScreen()) {
        view->setFullScreen(false);
        return true;
    }
    return false;
}

void GxWindow::present() {
    if (hasContext_) SDL_GL_SwapBuffers();
}

}  // namespace g2d
