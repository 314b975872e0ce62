// A test's own connection to a virtual X server: finds the program's windows, sends them key,
// pointer and close events as the server would, and reads back what the screen shows. Events are
// sent to the client that made the window (no event mask), so they arrive whatever the window
// selects; SDL takes a synthetic event like a real one.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vytest {

class XClient {
public:
    // Screen pixels, top row first, 3 bytes a pixel.
    struct Shot {
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    };
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;  // on the screen
    };

    // display: ":<n>"
    explicit XClient(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~XClient() {
        if (d_) XCloseDisplay(d_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return d_ != nullptr; }

    // The top-level window with that title, or 0.
    Window titled(const char* title) { return findTitled(DefaultRootWindow(d_), title); }

    // The largest viewable window that is not a child of the root: where the GL surface of the
    // program (the only client) is drawn, in a window or full screen. 0 when none is viewable.
    Window surface() {
        Window best = 0;
        long bestArea = 0;
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n; ++i) largestViewable(children[i], &best, &bestArea);
        if (children) XFree(children);
        return best;
    }

    Geometry geometry(Window w) {
        Geometry g;
        XWindowAttributes a;
        if (!w || !XGetWindowAttributes(d_, w, &a)) return g;
        Window child;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &g.x, &g.y, &child);
        g.width = a.width;
        g.height = a.height;
        return g;
    }

    // A key press and release; with ctrl, Control_L is held around it.
    void key(Window w, KeySym sym, bool ctrl) {
        if (ctrl) sendKey(w, XK_Control_L, 0, true);
        sendKey(w, sym, ctrl ? ControlMask : 0, true);
        sendKey(w, sym, ctrl ? ControlMask : 0, false);
        if (ctrl) sendKey(w, XK_Control_L, ControlMask, false);
        XFlush(d_);
    }

    // The pointer moved to (x, y) of the window, then the left button pressed and released there.
    void click(Window w, int x, int y) {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xmotion.type = MotionNotify;
        e.xmotion.display = d_;
        e.xmotion.window = w;
        e.xmotion.root = DefaultRootWindow(d_);
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.same_screen = True;
        XSendEvent(d_, w, False, 0, &e);
        for (int type : {ButtonPress, ButtonRelease}) {
            std::memset(&e, 0, sizeof e);
            e.xbutton.type = type;
            e.xbutton.display = d_;
            e.xbutton.window = w;
            e.xbutton.root = DefaultRootWindow(d_);
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.button = Button1;
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            e.xbutton.same_screen = True;
            XSendEvent(d_, w, False, 0, &e);
        }
        XFlush(d_);
    }

    // What a window manager sends when the user closes the window.
    void close(Window w) {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, w, False, 0, &e);
        XFlush(d_);
    }

    // The window destroyed by this client, as another program can do behind the owner's back.
    void destroy(Window w) {
        XDestroyWindow(d_, w);
        XFlush(d_);
    }

    // The screen's pixels over a rectangle (what the user sees there).
    Shot grab(const Geometry& g) {
        Shot s;
        if (g.width <= 0 || g.height <= 0) return s;
        XImage* image = XGetImage(d_, DefaultRootWindow(d_), g.x, g.y, unsigned(g.width), unsigned(g.height),
                                  AllPlanes, ZPixmap);
        if (!image) return s;
        s.width = g.width;
        s.height = g.height;
        s.rgb.resize(size_t(g.width) * g.height * 3);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                uint8_t* out = &s.rgb[(size_t(y) * g.width + x) * 3];
                out[0] = uint8_t(channel(p, image->red_mask));
                out[1] = uint8_t(channel(p, image->green_mask));
                out[2] = uint8_t(channel(p, image->blue_mask));
            }
        XDestroyImage(image);
        return s;
    }

private:
    static unsigned long channel(unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        unsigned shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return ((pixel & mask) >> shift) * 255 / (mask >> shift);
    }

    Window findTitled(Window w, const char* title) {
        char* name = nullptr;
        if (XFetchName(d_, w, &name) && name) {
            const bool same = std::strcmp(name, title) == 0;
            XFree(name);
            if (same) return w;
        }
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(d_, w, &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !found; ++i) found = findTitled(children[i], title);
            if (children) XFree(children);
        }
        return found;
    }

    // Below a top-level window: its viewable descendants.
    void largestViewable(Window top, Window* best, long* bestArea) {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, top, &root, &parent, &children, &n)) return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d_, children[i], &a) && a.map_state == IsViewable) {
                const long area = long(a.width) * a.height;
                if (area > *bestArea) {
                    *best = children[i];
                    *bestArea = area;
                }
            }
            largestViewable(children[i], best, bestArea);
        }
        if (children) XFree(children);
    }

    void sendKey(Window w, KeySym sym, unsigned state, bool press) {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xkey.type = press ? KeyPress : KeyRelease;
        e.xkey.display = d_;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d_);
        e.xkey.state = state;
        e.xkey.keycode = XKeysymToKeycode(d_, sym);
        e.xkey.same_screen = True;
        XSendEvent(d_, w, False, 0, &e);
    }

    Display* d_;
};

}  // namespace vytest
