// The out-scene turns away about a vertical axis in the first half; the in-scene turns in in
// the second. Orientation 0 and 1 turn opposite ways; the default is 1.
#pragma once

#include "engine/scene/GxTransitionSceneOriented.h"

namespace g2d {

class GxTransitionFlipX : public GxTransitionSceneOriented {
public:
    GxTransitionFlipX();
    ~GxTransitionFlipX() override;

    static GxTransitionFlipX* create(float duration, GxScene* scene, int orientation);
    static GxTransitionFlipX* create(float duration, GxScene* scene);
    void onEnter() override;
};

}  // namespace g2d
