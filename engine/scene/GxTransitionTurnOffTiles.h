// The out-scene's tiles switch off one by one, always in the same order, uncovering the
// in-scene under it.
#pragma once

#include "engine/scene/GxTransitionEaseScene.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionTurnOffTiles : public GxTransitionScene, public GxTransitionEaseScene {
public:
    GxTransitionTurnOffTiles();
    ~GxTransitionTurnOffTiles() override;

    static GxTransitionTurnOffTiles* create(float duration, GxScene* scene);
    void onEnter() override;
    // The out-scene on top.
    void sceneOrder() override;
    // No ease: the action itself.
    GxActionInterval* easeActionWithAction(GxActionInterval* action) override;
};

}  // namespace g2d
