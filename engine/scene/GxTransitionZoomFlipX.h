// The out-scene turns away about a vertical axis while shrinking to half size; the in-scene
// then turns in while growing back. Orientation 0 and 1 turn opposite ways; the default is 1.
#pragma once

#include "engine/scene/GxTransitionSceneOriented.h"

namespace g2d {

class GxTransitionZoomFlipX : public GxTransitionSceneOriented {
public:
    GxTransitionZoomFlipX();
    ~GxTransitionZoomFlipX() override;

    static GxTransitionZoomFlipX* create(float duration, GxScene* scene, int orientation);
    static GxTransitionZoomFlipX* create(float duration, GxScene* scene);
    void onEnter() override;
};

}  // namespace g2d
