// Both scenes slide together, the in-scene coming in from the right; the in-scene draws on top.
#pragma once

#include "engine/scene/GxTransitionSlideInL.h"

namespace g2d {

class GxTransitionSlideInR : public GxTransitionSlideInL {
public:
    GxTransitionSlideInR();
    ~GxTransitionSlideInR() override;

    static GxTransitionSlideInR* create(float duration, GxScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    GxActionInterval* action() override;
};

}  // namespace g2d
