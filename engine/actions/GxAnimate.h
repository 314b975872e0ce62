// Plays a sprite-frame animation on a sprite: each frame shows from its share of the loop on, for
// the animation's number of loops; with the animation's restore flag the sprite gets its former
// frame back when the action stops.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxAnimation;
class GxSpriteFrame;

class GxAnimate : public GxActionInterval {
public:
    GxAnimate();
    ~GxAnimate() override;

    // Null for a null animation.
    static GxAnimate* create(GxAnimation* animation);
    // Lasts the animation's duration times its loops; each frame's split is the delay units of the
    // frames before it over the total.
    bool initWithAnimation(GxAnimation* animation);

    // With a copy of the animation.
    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    // Shows, in order, every frame of the current loop not yet shown whose split has been reached.
    void update(float t) override;
    // The frames from the last to the first, with the same timing weights, loops and restore flag.
    GxFiniteTimeAction* reverse() override;

    virtual GxAnimation* getAnimation();
    virtual void setAnimation(GxAnimation* animation);

private:
    friend struct GxAnimateTestAccess;

    GxAnimation* m_pAnimation;
    std::vector<float> m_splitTimes;
    int32_t m_nNextFrame;
    GxSpriteFrame* m_pOrigFrame;
    uint32_t m_uExecutedLoops;
};

}  // namespace g2d
