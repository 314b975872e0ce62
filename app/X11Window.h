// The X side of the game window, for what SDL 1.2 does not offer: noticing that the window was
// destroyed by another client, the desktop's work area, and moving the window. Without an X
// display (or in a build without Xlib) each answers that it could do nothing. Main thread only.
#pragma once

namespace X11Window {

// From now on an X error about the game window (another client destroyed it) ends the run as a
// closed window does, through the event queue, instead of Xlib's default handler printing the
// error and ending the process with status 1. Errors about anything else go to the handler
// that was there before.
void watchForWindowGone();
// Whether an event of the window system (SDL's system event) says the game window was destroyed:
// in full screen the drawing goes on in the full-screen window, so no X error tells of it.
bool isWindowGoneEvent(const void* sdlSysWMEvent);

// The desktop's work area (the screen without panels and docks) as the window manager
// publishes it, top-left origin; false when none is published.
bool workArea(int* x, int* y, int* width, int* height);

// The X screen's size now (after any turn); false without an X display.
bool screenSize(int* width, int* height);

// Moves the game window's top-level (its frame, with a window manager) to (x, y) from the
// screen's top-left corner; false without an X window.
bool moveWindow(int x, int y);

}  // namespace X11Window
