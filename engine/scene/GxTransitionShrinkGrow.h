// The out-scene shrinks towards a point left of centre while the in-scene grows from one right
// of centre.
#pragma once

#include "engine/scene/GxTransitionEaseScene.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxActionInterval;

class GxTransitionShrinkGrow : public GxTransitionScene, public GxTransitionEaseScene {
public:
    GxTransitionShrinkGrow();
    ~GxTransitionShrinkGrow() override;

    static GxTransitionShrinkGrow* create(float duration, GxScene* scene);
    void onEnter() override;
    // Ease out, rate 2.
    GxActionInterval* easeActionWithAction(GxActionInterval* action) override;
};

}  // namespace g2d
