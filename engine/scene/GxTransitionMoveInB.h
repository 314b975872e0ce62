// The in-scene moves in from the bottom over the still out-scene.
#pragma once

#include "engine/scene/GxTransitionMoveInL.h"

namespace g2d {

class GxTransitionMoveInB : public GxTransitionMoveInL {
public:
    GxTransitionMoveInB();
    ~GxTransitionMoveInB() override;

    static GxTransitionMoveInB* create(float duration, GxScene* scene);
    void initScenes() override;
};

}  // namespace g2d
