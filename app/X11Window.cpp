#include "app/X11Window.h"

#ifdef VY_HAVE_X11
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

XErrorHandler s_previous = nullptr;
bool s_gone = false;

bool windowInfo(SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetWMInfo(info) > 0 && info->subsystem == SDL_SYSWM_X11 &&
           info->info.x11.display;
}

// Called by Xlib while it reads replies: the window's ids are read afresh (SDL makes new windows
// at some mode changes; reading them makes no X request), and the close is handed to the main
// loop through SDL's queue, which makes no X call either.
int onXError(Display* display, XErrorEvent* error) {
    SDL_SysWMinfo info;
    const Window id = error->resourceid;
    const bool ours = id != 0 && windowInfo(&info) &&
                      (id == info.info.x11.window || id == info.info.x11.wmwindow || id == info.info.x11.fswindow);
    if (ours && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        if (!s_gone) {
            s_gone = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return 0;
    }
    return s_previous ? s_previous(display, error) : 0;
}

}  // namespace

namespace X11Window {

void watchForWindowGone() {
    SDL_SysWMinfo info;
    if (!windowInfo(&info)) return;
    XErrorHandler previous = XSetErrorHandler(&onXError);
    if (previous != &onXError) s_previous = previous;
    // The X events SDL does not handle itself (its window's destruction among them) are passed on.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool isWindowGoneEvent(const void* event) {
    const SDL_Event* e = static_cast<const SDL_Event*>(event);
    if (e->type != SDL_SYSWMEVENT || !e->syswm.msg || e->syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e->syswm.msg->event.xevent;
    if (x.type != DestroyNotify) return false;
    SDL_SysWMinfo info;
    if (!windowInfo(&info)) return true;  // nothing of ours is left
    const Window gone = x.xdestroywindow.window;
    return gone == info.info.x11.window || gone == info.info.x11.wmwindow;
}

bool workArea(int* x, int* y, int* width, int* height) {
    SDL_SysWMinfo info;
    if (!windowInfo(&info)) return false;
    Display* d = info.info.x11.display;
    info.info.x11.lock_func();
    const Atom property = XInternAtom(d, "_NET_WORKAREA", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (property != None &&
        XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count >= 4 && data) {
        // Format 32 comes back as longs, whatever their size.
        const long* v = reinterpret_cast<const long*>(data);
        if (v[2] > 0 && v[3] > 0) {
            *x = int(v[0]);
            *y = int(v[1]);
            *width = int(v[2]);
            *height = int(v[3]);
            found = true;
        }
    }
    if (data) XFree(data);
    info.info.x11.unlock_func();
    return found;
}

bool screenSize(int* width, int* height) {
    SDL_SysWMinfo info;
    if (!windowInfo(&info)) return false;
    info.info.x11.lock_func();
    Display* d = info.info.x11.display;
    // The root window's geometry follows a turn of the screen (the screen's cached size may not).
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const bool known = XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &w, &h, &border, &depth) && w && h;
    info.info.x11.unlock_func();
    if (!known) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

bool moveWindow(int x, int y) {
    SDL_SysWMinfo info;
    if (!windowInfo(&info) || !info.info.x11.wmwindow) return false;
    info.info.x11.lock_func();
    XMoveWindow(info.info.x11.display, info.info.x11.wmwindow, x, y);
    XSync(info.info.x11.display, False);
    info.info.x11.unlock_func();
    return true;
}

}  // namespace X11Window

#else

namespace X11Window {
void watchForWindowGone() {}
bool isWindowGoneEvent(const void*) { return false; }
bool workArea(int*, int*, int*, int*) { return false; }
bool screenSize(int*, int*) { return false; }
bool moveWindow(int, int) { return false; }
}  // namespace X11Window

#endif
