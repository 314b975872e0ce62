#include "app/XTestInput.h"

#include <SDL/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

struct SymPair {
    SDLKey sdl;
    KeySym x;
};

// SDL's named keys and their X symbols (the printable ones are their own Latin-1 symbol).
const SymPair kNamedKeys[] = {
    {SDLK_UP, XK_Up},
    {SDLK_DOWN, XK_Down},
    {SDLK_LEFT, XK_Left},
    {SDLK_RIGHT, XK_Right},
    {SDLK_RETURN, XK_Return},
    {SDLK_ESCAPE, XK_Escape},
    {SDLK_TAB, XK_Tab},
    {SDLK_BACKSPACE, XK_BackSpace},
    {SDLK_DELETE, XK_Delete},
    {SDLK_INSERT, XK_Insert},
    {SDLK_HOME, XK_Home},
    {SDLK_END, XK_End},
    {SDLK_PAGEUP, XK_Page_Up},
    {SDLK_PAGEDOWN, XK_Page_Down},
    {SDLK_KP_ENTER, XK_KP_Enter},
    {SDLK_LSHIFT, XK_Shift_L},
    {SDLK_RSHIFT, XK_Shift_R},
    {SDLK_LCTRL, XK_Control_L},
    {SDLK_RCTRL, XK_Control_R},
    {SDLK_LALT, XK_Alt_L},
    {SDLK_RALT, XK_Alt_R},
    {SDLK_LSUPER, XK_Super_L},
    {SDLK_RSUPER, XK_Super_R},
    {SDLK_F1, XK_F1},
    {SDLK_F2, XK_F2},
    {SDLK_F3, XK_F3},
    {SDLK_F4, XK_F4},
    {SDLK_F5, XK_F5},
    {SDLK_F6, XK_F6},
    {SDLK_F7, XK_F7},
    {SDLK_F8, XK_F8},
    {SDLK_F9, XK_F9},
    {SDLK_F10, XK_F10},
    {SDLK_F11, XK_F11},
    {SDLK_F12, XK_F12},
    {SDLK_F13, XK_F13},
    {SDLK_F14, XK_F14},
    {SDLK_F15, XK_F15},
};

// A request the server refuses (a focus on a window not viewable yet, a window SDL has just
// replaced) is not the end of the program, as it would be with Xlib's default handler. Set only
// around this connection's requests, which are synced before it is put back.
int ignoreError(Display*, XErrorEvent*) { return 0; }

class ErrorsIgnored {
public:
    ErrorsIgnored() : previous_(XSetErrorHandler(&ignoreError)) {}
    ~ErrorsIgnored() { XSetErrorHandler(previous_); }

private:
    XErrorHandler previous_;
};

// SDL's windows now (a new video mode may have made new ones): the drawing window, whose pixels
// pointer positions are given in, and the top-level window that takes the keyboard focus.
bool sdlWindows(Display** display, Window* window, Window* wmWindow) {
    SDL_SysWMinfo info;
    std::memset(&info, 0, sizeof info);
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
    if (display) *display = info.info.x11.display;
    if (window) *window = info.info.x11.window;
    if (wmWindow) *wmWindow = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    return true;
}

}  // namespace

struct XTestInput::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

std::unique_ptr<XTestInput> XTestInput::open() {
    Display* sdlDisplay = nullptr;
    if (!sdlWindows(&sdlDisplay, nullptr, nullptr)) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(DisplayString(sdlDisplay));
    if (!connection->display) return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection->display, &eventBase, &errorBase, &major, &minor)) return nullptr;
    return std::unique_ptr<XTestInput>(new XTestInput(std::move(connection)));
}

XTestInput::XTestInput(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

XTestInput::~XTestInput() = default;

unsigned long XTestInput::keySymOf(SDLKey sym) {
    for (const SymPair& p : kNamedKeys)
        if (p.sdl == sym) return p.x;
    // SDL's printable keys are their (lower-case) ASCII character, which is also its X symbol.
    if (sym > SDLK_SPACE - 1 && sym < SDLK_DELETE) return KeySym(sym);
    return 0;
}

void XTestInput::focus() {
    Window window = 0, wmWindow = 0;
    if (!sdlWindows(nullptr, &window, &wmWindow)) return;
    Display* d = connection_->display;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(d, &focused, &revert);
    if (focused == wmWindow || focused == window) return;
    ErrorsIgnored ignored;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, wmWindow, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(d, wmWindow, RevertToParent, CurrentTime);
    XSync(d, False);
}

bool XTestInput::key(SDLKey sym, bool down) {
    focus();
    Display* d = connection_->display;
    const KeySym x = keySymOf(sym);
    const KeyCode code = x ? XKeysymToKeycode(d, x) : 0;
    if (!code) return false;
    // A symbol that only the shifted key gives ('+' on a US keyboard) is typed with Shift held.
    const KeyCode shift = XkbKeycodeToKeysym(d, code, 0, 0) == x ? 0 : XKeysymToKeycode(d, XK_Shift_L);
    if (down && shift) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    if (!down && shift) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    return true;
}

void XTestInput::button(int x, int y, bool down) {
    Display* d = connection_->display;
    Window window = 0;
    int rootX = x, rootY = y;
    Window child = 0;
    if (sdlWindows(nullptr, &window, nullptr)) {
        ErrorsIgnored ignored;
        XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
        XSync(d, False);
    }
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(d, Button1, down ? True : False, CurrentTime);
}

void XTestInput::sync() { XSync(connection_->display, False); }
