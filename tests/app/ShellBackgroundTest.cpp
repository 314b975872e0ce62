// The window iconified and restored: the shell sends the application to the background and back,
// each followed by the game's pause, once per change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/PlatformBridge.h"
#include "app/ZelmekApp.h"
#include "engine/platform/linux/GxApplication.h"

namespace {

using Log = std::vector<std::string>;
// One list shared by the recording overrides and the pause callback, so it shows the order in
// which they fire.
Log g_log;

class RecordingApplication : public g2d::GxApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { g_log.push_back("background"); }
    void applicationWillEnterForeground() override { g_log.push_back("foreground"); }
};

// Stands in as the game-pause callback and notes whether the bridge already reports the background
// when the pause arrives.
void gamePaused(bool paused) {
    g_log.push_back(std::string("paused ") + (paused ? "true" : "false") +
                    (PlatformBridgeIsInBackground() ? " (in background)" : ""));
}

// gain tells whether the SDL_APP flags in state were gained or lost.
SDL_Event active(bool gain, int state) {
    SDL_Event e{};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = e.type;
    e.active.gain = gain;
    e.active.state = Uint8(state);
    return e;
}

TEST(ShellBackgroundTest, IconifyingGoesToTheBackgroundAndRestoringComesBack) {
    RecordingApplication app;
    AppController::setGamePausedFunction(&gamePaused);
    // Iconifying loses all three flags at once, as the third step sends.
    const int all = SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS;
    const struct {
        const char* name;
        SDL_Event event;
        Log expected;
    } steps[] = {
        {"focus lost, still shown", active(false, SDL_APPINPUTFOCUS), {}},
        {"focus back", active(true, SDL_APPINPUTFOCUS), {}},
        {"iconified", active(false, all), {"background", "paused true (in background)"}},
        {"iconified again", active(false, SDL_APPACTIVE), {}},
        {"restored", active(true, SDL_APPACTIVE), {"foreground", "paused false"}},
        {"restored again", active(true, all), {}},
    };
    // The log is emptied before each step, so an empty expectation proves that a focus-only change
    // or a repeated change sends nothing.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        g_log.clear();
        ZelmekApp::sendEvent(s.event);
        EXPECT_EQ(g_log, s.expected);
    }
    EXPECT_FALSE(PlatformBridgeIsInBackground());
    // Clears the callback so that later tests do not write into g_log.
    AppController::setGamePausedFunction(nullptr);
}

}  // namespace
