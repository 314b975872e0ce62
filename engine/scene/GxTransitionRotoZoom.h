// The out-scene shrinks and spins away in the first half; the in-scene grows and spins in the
// second half.
#pragma once

#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionRotoZoom : public GxTransitionScene {
public:
    GxTransitionRotoZoom();
    ~GxTransitionRotoZoom() override;

    static GxTransitionRotoZoom* create(float duration, GxScene* scene);
    void onEnter() override;
};

}  // namespace g2d
