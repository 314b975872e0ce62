#include "engine/platform/linux/GxWindow.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/linux/EAGLView.h"
#include "log/Log.h"

namespace g2d {

namespace {
GxWindow* s_window = nullptr;
bool s_videoStarted = false;
GxSize s_desktop(0, 0);
}  // namespace

bool GxWindow::initVideo() {
    if (s_videoStarted) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        const Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
        const int status = SDL_WasInit(SDL_INIT_EVERYTHING) ? SDL_InitSubSystem(flags) : SDL_Init(flags);
        if (status != 0) {
            vy::log::warning("Cannot start SDL video: %s\n", SDL_GetError());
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
