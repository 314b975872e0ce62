// The out-scene's snapshot fades away over the in-scene's. Both snapshots are taken once, when
// the transition enters: what the scenes do meanwhile is not shown.
#pragma once

#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionCrossFade : public GxTransitionScene {
public:
    GxTransitionCrossFade();
    ~GxTransitionCrossFade() override;

    static GxTransitionCrossFade* create(float duration, GxScene* scene);

    // Without its render textures the transition finishes at once.
    void onEnter() override;
    void onExit() override;
    // The snapshots are the picture; only when they could not be made are the scenes drawn.
    void draw() override;

private:
    bool m_bSnapshots;
};

}  // namespace g2d
