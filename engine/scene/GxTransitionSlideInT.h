// Both scenes slide together, the in-scene coming in from the top; the out-scene draws on top.
#pragma once

#include "engine/scene/GxTransitionSlideInL.h"

namespace g2d {

class GxTransitionSlideInT : public GxTransitionSlideInL {
public:
    GxTransitionSlideInT();
    ~GxTransitionSlideInT() override;

    static GxTransitionSlideInT* create(float duration, GxScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    GxActionInterval* action() override;
};

}  // namespace g2d
