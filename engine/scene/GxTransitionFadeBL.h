// The out-scene's tiles shrink away from the top-right corner to the bottom left, uncovering the in-scene.
#pragma once

#include "engine/scene/GxTransitionFadeTR.h"

namespace g2d {

class GxTransitionFadeBL : public GxTransitionFadeTR {
public:
    GxTransitionFadeBL();
    ~GxTransitionFadeBL() override;

    static GxTransitionFadeBL* create(float duration, GxScene* scene);
    GxActionInterval* actionWithSize(const GxSize& size) override;
};

}  // namespace g2d
