// Both scenes slide together, the in-scene coming in from the bottom; the in-scene draws on top.
#pragma once

#include "engine/scene/GxTransitionSlideInL.h"

namespace g2d {

class GxTransitionSlideInB : public GxTransitionSlideInL {
public:
    GxTransitionSlideInB();
    ~GxTransitionSlideInB() override;

    static GxTransitionSlideInB* create(float duration, GxScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    GxActionInterval* action() override;
};

}  // namespace g2d
