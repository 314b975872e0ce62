// What the front end's scenes implement to hear the runner's events. One handler is registered at
// a time. Events raised on the emulation thread reach it there: an implementer records the event
// and hands its work to the main thread.
#pragma once

#include <atomic>

// Set by the sequels' board in mission mode when a level that is not the last ends, just before
// it pauses the game from the emulation thread; consumed by the handler's pause event.
extern std::atomic<bool> missionEndPending;
// Set by the stage select when the player picks the next stage after such a mission, instead of a
// new boot; the sequels' board takes it on its next frame and moves the running game to the stage
// the runner holds (Emulator::StageSelect).
extern std::atomic<bool> nextStageRequested;

class EmulatorHandler {
public:
    virtual ~EmulatorHandler() {}

    // The implementer's name for messages.
    virtual const char* getHandlerName() = 0;
    virtual void emuStart();
    virtual void emuEndIntro(bool cancelled);
    virtual void emuEndHowToPlay(bool cancelled);
    virtual void emuExit();
    virtual void emuGameOver();
    virtual void emuHighScore(int score, int player) {}
    virtual void emuPause();
    virtual void emuConnect(const char* peerName, int player);
    virtual void emuOnMP();
    virtual void emuMPSetupFailed();
    virtual void emuAchievement(int code);
};
