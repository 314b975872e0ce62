// Moves its target by a delta in a number of parabolic jumps of a height, relative to wherever
// the node is moved meanwhile.
#pragma once

#include "engine/actions/GxActionInterval.h"
#include "engine/base/GxGeometry.h"

namespace g2d {

class GxJumpBy : public GxActionInterval {
public:
    GxJumpBy();

    static GxJumpBy* create(float duration, const GxPoint& position, float height, unsigned int jumps);
    bool initWithDuration(float duration, const GxPoint& position, float height, unsigned int jumps);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

protected:
    GxPoint m_startPosition;
    GxPoint m_delta;
    float m_height;
    unsigned int m_nJumps;
    GxPoint m_previousPos;
};

}  // namespace g2d
