// What the front end's scenes implement to hear the runner's events. One handler is registered at
// a time. Events raised on the emulation thread reach it there: an implementer records the event
// and hands its work to the main thread.
#pragma once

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
