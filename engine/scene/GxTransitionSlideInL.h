// Both scenes slide right by the same vector, the in-scene coming in from the left, half a point
// short of a whole window away so that the two overlap; the out-scene draws on top. The
// subclasses slide the other ways.
#pragma once

#include "engine/scene/GxTransitionEaseScene.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxActionInterval;

class GxTransitionSlideInL : public GxTransitionScene, public GxTransitionEaseScene {
public:
    GxTransitionSlideInL();
    ~GxTransitionSlideInL() override;

    static GxTransitionSlideInL* create(float duration, GxScene* scene);
    void onEnter() override;
    void sceneOrder() override;

    // Places the in-scene next to the window.
    virtual void initScenes();
    // The movement of one scene; called once for each.
    virtual GxActionInterval* action();
    // Ease out, rate 2.
    GxActionInterval* easeActionWithAction(GxActionInterval* action) override;

protected:
    // The slide's length: half a point short of the window, so that the scenes overlap.
    static constexpr float kOverlap = 0.5f;
};

}  // namespace g2d
