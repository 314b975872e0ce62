// The in-scene moves in from the top over the still out-scene.
#pragma once

#include "engine/scene/GxTransitionMoveInL.h"

namespace g2d {

class GxTransitionMoveInT : public GxTransitionMoveInL {
public:
    GxTransitionMoveInT();
    ~GxTransitionMoveInT() override;

    static GxTransitionMoveInT* create(float duration, GxScene* scene);
    void initScenes() override;
};

}  // namespace g2d
