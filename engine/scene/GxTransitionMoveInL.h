// The in-scene moves in from the left over the still out-scene; the subclasses start it from
// the other sides.
#pragma once

#include "engine/scene/GxTransitionEaseScene.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxActionInterval;

class GxTransitionMoveInL : public GxTransitionScene, public GxTransitionEaseScene {
public:
    GxTransitionMoveInL();
    ~GxTransitionMoveInL() override;

    static GxTransitionMoveInL* create(float duration, GxScene* scene);
    void onEnter() override;

    // Places the in-scene one window away.
    virtual void initScenes();
    // The movement to (0, 0).
    virtual GxActionInterval* action();
    // Ease out, rate 2.
    GxActionInterval* easeActionWithAction(GxActionInterval* action) override;
};

}  // namespace g2d
