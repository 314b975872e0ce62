// Hosts the board's how-to-play demonstration the way the intro scene hosts its intro. No path of
// the front end opens it.
#pragma once

#include "game/scenes/GameHostLayer.h"

class HowToPlay : public GameHostLayer {
public:
    static g2d::GxScene* createScene();
    static HowToPlay* create();

    bool init() override;

    virtual const char* getName() { return "HowToPlay"; }
    const char* getHandlerName() override { return "HowToPlay"; }
    void emuStart() override;
    void emuPause() override;
    void emuEndHowToPlay(bool cancelled) override;

    // ---- Work run on the main thread ----
    void start(float delta = 0);
    void ignorePause(float delta = 0);
    void finish(float delta = 0);
};
