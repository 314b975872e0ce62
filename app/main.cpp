// Program entry: the shell's application main, running the game's front end.
#include "app/AppController.h"
#include "app/PlatformBridge.h"
#include "app/ZelmekApp.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GxGameLayer.h"
#include "platform/LargeBlocks.h"

namespace {
// The game's application object, made before main runs: it is the engine's shared application,
// whose launch hook the shell calls once the game window exists.
AppDelegate s_appDelegate;
}  // namespace

int main(int argc, char** argv) {
    // Blocks of 1 MB and more (pictures, their GL copies, ROM buffers) get pages of their own,
    // given back when freed.
    vy::pinLargeBlockBound();
    // The quit key and the window's stop operation end the run the game's way.
    ZelmekApp::setStopApplication([] { s_appDelegate.stopApplication(); });
    // The game library cannot reach the platform: the rating prompt is handed to it here.
    AchievementsScreen::setRatingPromptRequest(&PlatformBridgeShowRatingPrompt);
    // Going to the background and back pauses and resumes the game.
    AppController::setGamePausedFunction(&setGamePaused);
    return ZelmekApp::applicationMain(argc, argv);
}
