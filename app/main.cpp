// Program entry: the shell's application main, running the game's front end.
#include <malloc.h>

#include "app/AppController.h"
#include "app/PlatformBridge.h"
#include "app/ZelmekApp.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GxGameLayer.h"

namespace {
// The game's application object, made before main runs: it is the engine's shared application,
// whose launch hook the shell calls once the game window exists.
AppDelegate s_appDelegate;
}  // namespace

int main(int argc, char** argv) {
    // Blocks of 1 MB and more get pages of their own, given back when freed. The C library
    // otherwise raises that bound to the size of each large block freed (up to 32 MB), and from
    // then on keeps the 16 MB blocks that come and go at every game start and menu (the GL
    // driver's copies of full-screen pictures, the sequels' ROM buffers) in its heap, whose holes
    // the next ones do not fit: the resident memory rose by 16 MB steps game after game.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The quit key and the window's stop operation end the run the game's way.
    ZelmekApp::setStopApplication([] { s_appDelegate.stopApplication(); });
    // The game library cannot reach the platform: the rating prompt is handed to it here.
    AchievementsScreen::setRatingPromptRequest(&PlatformBridgeShowRatingPrompt);
    // Going to the background and back pauses and resumes the game.
    AppController::setGamePausedFunction(&setGamePaused);
    return ZelmekApp::applicationMain(argc, argv);
}
