// The out-scene's tiles shrink away from the top row down, uncovering the in-scene.
#pragma once

#include "engine/scene/GxTransitionFadeTR.h"

namespace g2d {

class GxTransitionFadeDown : public GxTransitionFadeTR {
public:
    GxTransitionFadeDown();
    ~GxTransitionFadeDown() override;

    static GxTransitionFadeDown* create(float duration, GxScene* scene);
    GxActionInterval* actionWithSize(const GxSize& size) override;
};

}  // namespace g2d
