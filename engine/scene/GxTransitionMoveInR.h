// The in-scene moves in from the right over the still out-scene.
#pragma once

#include "engine/scene/GxTransitionMoveInL.h"

namespace g2d {

class GxTransitionMoveInR : public GxTransitionMoveInL {
public:
    GxTransitionMoveInR();
    ~GxTransitionMoveInR() override;

    static GxTransitionMoveInR* create(float duration, GxScene* scene);
    void initScenes() override;
};

}  // namespace g2d
