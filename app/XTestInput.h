// The test script hook's keys and clicks sent through the X server (the XTEST extension), so that
// they reach the program as a user's do: as X key codes that SDL and the shell translate, to the
// window that has the focus, at pointer positions of the screen. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <memory>

class XTestInput {
public:
    // A connection to the display SDL's window is on, when SDL runs on X and the server has XTEST;
    // null otherwise.
    static std::unique_ptr<XTestInput> open();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // The X key symbol of an SDL key, 0 for a key X has no symbol for here.
    static unsigned long keySymOf(SDLKey sym);

    // Presses or releases the key; false when the server's keyboard has no key for it.
    bool key(SDLKey sym, bool down);
    // The pointer moved to the window pixel (x, y) and the left button pressed there, or released.
    void button(int x, int y, bool down);
    // Sends what was asked to the server and waits until it has been carried out.
    void sync();

private:
    struct Connection;
    explicit XTestInput(std::unique_ptr<Connection> connection);
    // SDL's window takes the keyboard focus when it does not hold it.
    void focus();

    std::unique_ptr<Connection> connection_;
};
