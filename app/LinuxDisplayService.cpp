#include "app/LinuxDisplayService.h"

#include <SDL/SDL.h>

#include <algorithm>

#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxWindow.h"
#include "app/X11Window.h"

#ifdef VY_HAVE_XRANDR
#include "app/XRandRRotation.h"
#endif

namespace {
// SDL 1.2 reports no refresh rate; the desktop's is taken as the usual one.
constexpr uint64_t kAssumedRefresh = 60;
}  // namespace

LinuxDisplayService* LinuxDisplayService::sharedService() {
    static LinuxDisplayService service;
    return &service;
}

const char* LinuxDisplayService::encodingOfDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 32:
        case 24:
            return "--------RRRRRRRRGGGGGGGGBBBBBBBB";
        case 16:
        case 15:
            return "-RRRRRGGGGGBBBBB";
        case 8:
            return "PPPPPPPP";
        default:
            return "";
    }
}

DisplayService::Mode LinuxDisplayService::desktopMode() {
    const g2d::GxSize size = g2d::GxWindow::desktopSize();
    const SDL_VideoInfo* info = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoInfo() : nullptr;
    const int depth = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
    return {encodingOfDepth(depth), uint64_t(size.width), uint64_t(size.height), kAssumedRefresh};
}

g2d::GxSize LinuxDisplayService::mainScreenSize() { return g2d::GxWindow::desktopSize(); }

bool LinuxDisplayService::currentMode(uint32_t, Mode* out) {
    *out = modeApplied_ ? applied_ : desktopMode();
    return out->width > 0 && out->height > 0;
}

std::vector<DisplayService::Mode> LinuxDisplayService::allModes(uint32_t) {
    std::vector<Mode> modes;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return modes;
    const Mode desktop = desktopMode();
    SDL_Rect** rects = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL);
    if (rects == reinterpret_cast<SDL_Rect**>(-1) || rects == nullptr) {
        // Any size (or none listed): the desktop's own mode is the one that is sure to work.
        modes.push_back(desktop);
        return modes;
    }
    for (int i = 0; rects[i]; ++i)
        modes.push_back({desktop.encoding, rects[i]->w, rects[i]->h, kAssumedRefresh});
    return modes;
}

bool LinuxDisplayService::applyMode(uint32_t, const Mode& mode) {
    // SDL switches the display's mode when the full-screen surface of that size is made (see
    // setGLViewFrame); leaving full screen gives the desktop mode back.
    modeApplied_ = true;
    applied_ = mode;
    return true;
}

int LinuxDisplayService::rotation(uint32_t) {
#ifdef VY_HAVE_XRANDR
    int degrees = 0;
    XRandRRotation::currentRotation(nullptr, &degrees);
    return degrees;
#else
    return 0;
#endif
}

int LinuxDisplayService::requestRotation(uint32_t, uint32_t optionWord) {
#ifdef VY_HAVE_XRANDR
    return XRandRRotation::requestRotation(nullptr, optionWord);
#else
    // Built without RandR: every request is refused, so nothing is turned (and nothing needs
    // turning back).
    (void)optionWord;
    return -1;
#endif
}

bool LinuxDisplayService::canRotate(uint32_t, uint32_t optionWord) {
#ifdef VY_HAVE_XRANDR
    return XRandRRotation::offersRotation(nullptr, optionWord);
#else
    (void)optionWord;
    return false;
#endif
}

LinuxDisplayService::Placement LinuxDisplayService::placeWindow(const g2d::GxRect& frame, const g2d::GxSize& view,
                                                                int screenHeight, const g2d::GxRect& area) {
    // The frame's room around the view (the title bar's) keeps its size; the view alone shrinks,
    // by one factor for both sides.
    const float roomW = std::max(0.0f, frame.size.width - view.width);
    const float roomH = std::max(0.0f, frame.size.height - view.height);
    Placement p;
    if (view.width > 0 && view.height > 0) {
        const float fit = std::min((area.size.width - roomW) / view.width, (area.size.height - roomH) / view.height);
        // An area without room for any view leaves the window as asked.
        if (fit > 0 && fit < 1) p.zoom = fit;
    }
    p.width = g2d::EAGLView::pixelsOf(view.width, p.zoom);
    p.height = g2d::EAGLView::pixelsOf(view.height, p.zoom);
    const float w = float(p.width) + roomW, h = float(p.height) + roomH;
    // Shrunk about the frame's centre, then moved in.
    const float left = frame.origin.x + (frame.size.width - w) * 0.5f;
    const float bottom = frame.origin.y + (frame.size.height - h) * 0.5f;
    const auto inside = [](float at, float size, float areaAt, float areaSize) {
        if (at + size > areaAt + areaSize) at = areaAt + areaSize - size;
        return at < areaAt ? areaAt : at;
    };
    const float top = float(screenHeight) - (bottom + h);
    p.topLeft = g2d::GxPoint(float(int(inside(left, w, area.origin.x, area.size.width))),
                             float(int(inside(top, h, area.origin.y, area.size.height))));
    return p;
}

bool LinuxDisplayService::placeOnScreen(const g2d::GxRect& frame, const g2d::GxSize& view, Placement* out) {
    int sw = 0, sh = 0;
    if (!X11Window::screenSize(&sw, &sh)) return false;
    int ax = 0, ay = 0, aw = 0, ah = 0;
    g2d::GxRect area(0, 0, float(sw), float(sh));
    if (X11Window::workArea(&ax, &ay, &aw, &ah)) area = g2d::GxRect(float(ax), float(ay), float(aw), float(ah));
    *out = placeWindow(frame, view, sh, area);
    return true;
}

void LinuxDisplayService::setWindowFrame(const g2d::GxRect& frame) {
    // Placed once the view's size in it is known (setGLViewFrame).
    windowFrame_ = frame;
    windowFrameSet_ = true;
}

void LinuxDisplayService::setGLViewFrame(const g2d::GxRect& frame) {
    g2d::EAGLView* view = g2d::EAGLView::sharedEGLView();
    g2d::GxWindow* window = g2d::GxWindow::sharedWindow();
    const int w = int(frame.size.width), h = int(frame.size.height);
    const bool frameSet = windowFrameSet_;
    windowFrameSet_ = false;
    if (!view || !window || w <= 0 || h <= 0) return;
    // The game's display modes are the window's own state, never the view's full-screen switch:
    // Escape, which leaves that switch, reaches the scenes and changes no display mode.
    if (view->isFullScreen()) view->setFullScreen(false);
    const bool fullScreen = styleMask_ == 0;
    // In a window the frame is placed as asked inside the work area, the view drawn smaller when
    // the frame does not fit there (the game's resolution stays the one chosen); full screen
    // covers the screen by itself.
    Placement at;
    const bool place = !fullScreen && frameSet && placeOnScreen(windowFrame_, frame.size, &at);
    const float zoom = place ? at.zoom : 1.0f;
    window->setFrame(g2d::EAGLView::pixelsOf(float(w), zoom), g2d::EAGLView::pixelsOf(float(h), zoom), fullScreen);
    if (!fullScreen) modeApplied_ = false;
    if (place) X11Window::moveWindow(int(at.topLeft.x), int(at.topLeft.y));
    // The view's frame follows; the frame is drawn again.
    view->setFrameSize(float(w), float(h), zoom);
}
