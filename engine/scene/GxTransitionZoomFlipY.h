// The out-scene turns away about a horizontal axis while shrinking to half size; the in-scene
// then turns in while growing back. Orientation 0 and 1 turn opposite ways; the default is 0.
#pragma once

#include "engine/scene/GxTransitionSceneOriented.h"

namespace g2d {

class GxTransitionZoomFlipY : public GxTransitionSceneOriented {
public:
    GxTransitionZoomFlipY();
    ~GxTransitionZoomFlipY() override;

    static GxTransitionZoomFlipY* create(float duration, GxScene* scene, int orientation);
    static GxTransitionZoomFlipY* create(float duration, GxScene* scene);
    void onEnter() override;
};

}  // namespace g2d
