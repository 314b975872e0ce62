// The out-scene's tiles shrink away from the bottom row up, uncovering the in-scene.
#pragma once

#include "engine/scene/GxTransitionFadeTR.h"

namespace g2d {

class GxTransitionFadeUp : public GxTransitionFadeTR {
public:
    GxTransitionFadeUp();
    ~GxTransitionFadeUp() override;

    static GxTransitionFadeUp* create(float duration, GxScene* scene);
    GxActionInterval* actionWithSize(const GxSize& size) override;
};

}  // namespace g2d
