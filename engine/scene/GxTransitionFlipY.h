// The out-scene turns away about a horizontal axis in the first half; the in-scene turns in in
// the second. Orientation 0 and 1 turn opposite ways; the default is 0.
#pragma once

#include "engine/scene/GxTransitionSceneOriented.h"

namespace g2d {

class GxTransitionFlipY : public GxTransitionSceneOriented {
public:
    GxTransitionFlipY();
    ~GxTransitionFlipY() override;

    static GxTransitionFlipY* create(float duration, GxScene* scene, int orientation);
    static GxTransitionFlipY* create(float duration, GxScene* scene);
    void onEnter() override;
};

}  // namespace g2d
