// Plays a game's own attract intro through the runner: on the first play of a sequel and when
// the player asks for it from the social menu. It hosts the game layer, starts the intro when the
// runner reports the start, and leaves when the runner reports the intro's end: to tap to start
// when the board had none to play, else to the social menu (when it came from there) or to the
// mode selection.
#pragma once

#include "game/scenes/GameHostLayer.h"

class IntroScene : public GameHostLayer {
public:
    static g2d::GxScene* createScene();
    static IntroScene* create();

    bool init() override;

    virtual const char* getName() { return "IntroScene"; }
    const char* getHandlerName() override { return "IntroScene"; }
    void emuStart() override;
    void emuEndIntro(bool cancelled) override;

    // ---- Work run on the main thread ----
    void start(float delta = 0);
    void finishIntro(float delta = 0);
    void goToTapToStart(float delta = 0);
};
