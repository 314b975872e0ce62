// The director operations the shell calls: the main loop (the frame timer), one scene drawn at a
// reshape, the end when the window closes, the view adapter that takes touches and the keyboard
// dispatcher. By default they are the shared director's own; tests install stand-ins.
#pragma once

namespace g2d {

class GxEGLViewProtocol;
class GxKeyboardDispatcher;

struct GxShellDirector {
    struct Calls {
        void (*mainLoop)();
        void (*drawScene)();
        void (*end)();
        GxEGLViewProtocol* (*openGLView)();
        GxKeyboardDispatcher* (*keyboardDispatcher)();
    };

    static void mainLoop() { s_calls.mainLoop(); }
    static void drawScene() { s_calls.drawScene(); }
    static void end() { s_calls.end(); }
    static GxEGLViewProtocol* openGLView() { return s_calls.openGLView(); }
    static GxKeyboardDispatcher* keyboardDispatcher() { return s_calls.keyboardDispatcher(); }

    static Calls defaults();
    static void setCalls(const Calls& calls) { s_calls = calls; }

private:
    static Calls s_calls;
};

}  // namespace g2d
