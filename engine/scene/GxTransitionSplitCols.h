// The picture breaks into three columns that slide apart, the scenes swap, and the in-scene's
// columns slide back together. The effect runs on the transition itself, over its drawing of
// both scenes.
#pragma once

#include "engine/scene/GxTransitionEaseScene.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionSplitCols : public GxTransitionScene, public GxTransitionEaseScene {
public:
    GxTransitionSplitCols();
    ~GxTransitionSplitCols() override;

    static GxTransitionSplitCols* create(float duration, GxScene* scene);
    void onEnter() override;

    // The split of one half: three columns over d/2.
    virtual GxActionInterval* action();
    // Ease in and out, rate 3.
    GxActionInterval* easeActionWithAction(GxActionInterval* action) override;
};

}  // namespace g2d
