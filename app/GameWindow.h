// The program's window until the application shell and the front end exist: one SDL window with a
// GL context, our own 60 Hz main loop on the main thread, and the game chosen by "gameTag" booted
// straight into arcade play. It shows the runner's frames with the board's proportions and turns
// player 1's keys into the runner's buttons. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace g2d {
class GxTexture2D;
}
class EmulatorBase;

class GameWindow {
public:
    // Test hooks, read from the environment at start:
    //   VY_APP_EXIT_AFTER_FRAMES=N  quit with code 0 after N frame ticks;
    //   VY_APP_SCREENSHOT=<file>    before quitting that way, write the last drawn frame as a PNG;
    //   VY_APP_EVENTS=<list>        events queued at given ticks, as if from the window, comma
    //                               separated: "<tick>:down:<SDL key>", "<tick>:up:<SDL key>",
    //                               "<tick>:ctrl-down:<SDL key>" or "<tick>:quit".
    struct ScriptedEvent {
        int tick;
        int type;  // SDL event type
        int key;
        int mod;
    };
    struct TestHooks {
        int exitAfterFrames = 0;
        std::string screenshotPath;
        std::vector<ScriptedEvent> events;
    };

    GameWindow();
    ~GameWindow();

    // Opens the window and boots the game; false (with the reason printed) when there is no window.
    bool open();
    // Runs until Ctrl+Q, a closed window or the test hook's frame count; returns the exit code.
    int run();

    // After a game over: boots the game chosen by "gameTag" again on a new board.
    void restartGame();

    // The macOS virtual key code of an SDL key (the codes the bindings keep), or -1.
    static int macKeyCode(int sdlKey);

private:
    void pushScriptedEvents(int tick);
    void bootGame();
    void createGameTexture();
    void computeScreenRect();
    void handleKey(int sdlKey, bool pressed);
    void drawFrame();
    bool writeScreenshot(const std::string& path);
    void close();

    int windowWidth_ = 1024;
    int windowHeight_ = 768;
    bool sequelBoard_ = false;
    bool opened_ = false;
    // Where the picture goes, in view points with the origin at the bottom left.
    int rectX_ = 0, rectY_ = 0, rectWidth_ = 0, rectHeight_ = 0;
    int boardWidth_ = 0, boardHeight_ = 0;
    g2d::GxTexture2D* gameTexture_ = nullptr;
    // The board booted last; the runner shuts it down at the next boot, the window deletes it.
    EmulatorBase* board_ = nullptr;
    // Player 1's keyboard codes, in the order the game layer matches them (see handleKey).
    int bindings_[13] = {};
    TestHooks hooks_;
};
