// The out-scene shrinks and jumps away to the left; the in-scene, half size, jumps in from the
// right and grows.
#pragma once

#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionJumpZoom : public GxTransitionScene {
public:
    GxTransitionJumpZoom();
    ~GxTransitionJumpZoom() override;

    static GxTransitionJumpZoom* create(float duration, GxScene* scene);
    void onEnter() override;
};

}  // namespace g2d
