/*
 * Asks the X server whether another client holds the keyboard or pointer by briefly grabbing each
 * on the root window over a private connection, releasing any grab that succeeds; builds without
 * X11 always answer false.
 */
#include "app/InputGrab.h"

#ifdef VY_HAVE_X11
#include <X11/Xlib.h>

bool inputHeldByAnotherProgram(std::string* why) {
    Display* display = XOpenDisplay(nullptr);
    // No display to ask counts as input being free.
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    // A grab of our own succeeds only while nobody else holds the device; it is let go at once.
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    const int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    // Makes the server handle both ungrabs before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    // Only AlreadyGrabbed or GrabFrozen count as held; any other failed grab reads as free.
    const bool keyboardHeld = keyboard == AlreadyGrabbed || keyboard == GrabFrozen;
    const bool pointerHeld = pointer == AlreadyGrabbed || pointer == GrabFrozen;
    if (!keyboardHeld && !pointerHeld) return false;
    if (why) {
        *why = std::string("another program holds the ") +
               (keyboardHeld && pointerHeld ? "keyboard and the pointer" : keyboardHeld ? "keyboard" : "pointer") +
               " (a program in full screen)";
    }
    return true;
}
#else
bool inputHeldByAnotherProgram(std::string*) { return false; }
#endif
