// The application: our own main loop on the main thread (run loop passes that pump SDL events and
// fire the frame timer), the one SDL event pump that routes every window event, the quit key
// (Ctrl, playing Command, as the only modifier, with Q) and the orderly exit. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <functional>

#include "engine/platform/linux/GxKeyCodes.h"

class ZelmekApp {
public:
    // The platform's application main: launches (AppController), then runs the loop until the
    // program ends. Returns the exit status.
    static int applicationMain(int argc, char** argv);

    // Every window event passes here: the quit rule, then the normal dispatch to the window
    // delegate, the GL view or the event queue.
    static void sendEvent(const SDL_Event& event);
    // Reads and sends every pending event; joystick events stay queued for the gamepad layer.
    static void pumpEvents();
    // Brings new events into SDL's queue, for every loop that reads it (this pump and a modal
    // dialog's): a hang-up becomes a close request, and gamepad events that nothing read through
    // a frame are dropped first, so that a queue full of them cannot refuse a key or a click. A
    // pass of a modal loop counts as a frame: nothing reads the pads while it runs.
    static void fillEventQueue();

    // Ctrl (Command) as the only modifier flag, with the Q key.
    static bool isQuitKey(const g2d::GxKeyEvent& key);

    // The game window loses key status (focus gone, a modal dialog open): the emulation pauses for
    // the user and the held press and keys are released towards the game, whose releases would
    // never arrive. It gets key status back: the modifiers held now are read afresh.
    static void resignKeyWindow();
    static void becomeKeyWindow();

    // The shared application's stop operation: by default the director ends, the settings are
    // written and the process exits with 0. The audio library is shut down first, also before a
    // game's own stop operation. Does not return.
    [[noreturn]] static void StopApplication();
    // The game's stop operation, when it brings its own (it must end the process).
    static void setStopApplication(std::function<void()> stop);

    // The last step of every exit path: the audio library shut down (its music thread stopped, its
    // contexts and device closed), settings written through, SDL quit, process ended.
    [[noreturn]] static void terminate(int status);

    static g2d::GxKeyTranslator& keyTranslator();
};
