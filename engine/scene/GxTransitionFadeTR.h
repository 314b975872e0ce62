// The out-scene's tiles shrink away in a wave from the bottom-left corner to the top right,
// uncovering the in-scene under it. The subclasses sweep the other ways.
#pragma once

#include "engine/scene/GxTransitionEaseScene.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionFadeTR : public GxTransitionScene, public GxTransitionEaseScene {
public:
    GxTransitionFadeTR();
    ~GxTransitionFadeTR() override;

    static GxTransitionFadeTR* create(float duration, GxScene* scene);
    void onEnter() override;
    // The out-scene on top.
    void sceneOrder() override;

    // The tile effect over the whole duration.
    virtual GxActionInterval* actionWithSize(const GxSize& size);
    // No ease: the action itself.
    GxActionInterval* easeActionWithAction(GxActionInterval* action) override;
};

}  // namespace g2d
